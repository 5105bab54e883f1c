#include "fuzz_run.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "pc/adapter.h"
#include "pc/dos_machine.h"
#include "pc/heap.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "viewer/driver/driver.h"
#include "viewer/lzw/lzw.h"
#include "viewer/video/video.h"

namespace fuzz {
namespace {

std::string input_name = "(fuzz input)";
RunFigures latest;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "vistaro fuzz: %s\n  input: %s\n", what.c_str(), input_name.c_str());
  std::fflush(stderr);
  std::abort();
}

// The folder that holds FUZZ.GIF: one per process, on tmpfs where there is one.
class InputFolder {
 public:
  InputFolder() {
    const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/vistaro-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) fail("cannot create the input folder");
    path_ = pattern;
    file_ = path_ + "/FUZZ.GIF";
  }
  ~InputFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  void write(const uint8_t* data, size_t size) const {
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) fail("cannot write the input file");
    size_t done = 0;
    while (done < size) {
      const ssize_t n = ::write(fd, data + done, size - done);
      if (n <= 0) fail("cannot write the input file");
      done += static_cast<size_t>(n);
    }
    ::close(fd);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_, file_;
};

// The pixels of a run are counted by a hook put in front of the mode's
// plot_pixel whenever the program switches into a graphics mode (init_video
// installs the mode's hooks just before it switches).
PlotPixelFn mode_plot_pixel = nullptr;
uint64_t pixels = 0;
uint64_t pixel_limit = 0;

void counting_plot_pixel(uint8_t colour) {
  if (++pixels > pixel_limit) {
    fail("more than " + std::to_string(pixel_limit) + " pixels: the decoder yields more than its stack per code");
  }
  mode_plot_pixel(colour);
}

// A host without a screen: every key read is the end of input (a carriage
// return), standard output is kept for the checks, and the work of the run
// is watched at every pause and at the machine's progress ticks.
class FuzzHost : public pc::Host {
 public:
  FuzzHost(uint32_t dos_call_limit, bool count_pixels) : dos_call_limit_(dos_call_limit), count_pixels_(count_pixels) {}

  void mode_changed(const pc::Screen& adapter) override {
    if (count_pixels_ && adapter.graphics() && plot_pixel != nullptr && plot_pixel != counting_plot_pixel) {
      mode_plot_pixel = plot_pixel;
      plot_pixel = counting_plot_pixel;
    }
  }
  void refresh(const pc::Screen&) override { watch(); }
  void pause(const pc::Screen& adapter) override {
    // One file, no rolling demo: the program waits once, for Enter.
    if (++pauses_ > 1) fail("the program paused " + std::to_string(pauses_) + " times for one file");
    watch();
    screen_mode_ = adapter.mode();
    screen_ = adapter.visible_screen();
    dac_.clear();
    for (const auto& entry : adapter.dac()) dac_.insert(dac_.end(), entry.begin(), entry.end());
  }
  std::optional<uint8_t> poll_key() override { return std::nullopt; }
  std::optional<uint8_t> wait_key() override { return std::nullopt; }
  void write_stdout(const char* bytes, size_t count) override { output_.append(bytes, count); }
  void sleep_ms(uint32_t) override {}

  const std::string& output() const { return output_; }
  // The picture at the pause: mode, visible screen and DAC.
  uint16_t screen_mode() const { return screen_mode_; }
  const std::vector<uint8_t>& screen() const { return screen_; }
  const std::vector<uint8_t>& dac() const { return dac_; }
  void watch() const {
    const uint32_t calls = pc::Machine::current().dos().dos_calls();
    if (calls > dos_call_limit_) {
      fail(std::to_string(calls) + " DOS calls, more than the " + std::to_string(dos_call_limit_) +
           " this input may take");
    }
  }

 private:
  uint32_t dos_call_limit_;
  bool count_pixels_;
  uint32_t pauses_ = 0;
  std::string output_;
  uint16_t screen_mode_ = 0;
  std::vector<uint8_t> screen_, dac_;
};

// What a run leaves that both decoding paths must agree on: the stop, the
// picture at the pause, and the decoder's and the placement's state at the
// end (after the last whole sub-block, where both paths are in step).
struct RunResult {
  int status = -1;
  std::string output;
  uint16_t screen_mode = 0;
  std::vector<uint8_t> screen, dac;
  std::vector<uint64_t> state;
};

const char* const kStateNames[] = {"decompression", "bitcount", "accumulator",      "ccsize",       "code_limit",
                                   "next_code",     "plot_x",   "plot_y",           "physical_x",   "physical_y",
                                   "plot_pass",     "px",       "frame_buffer_ptr", "bytes_til_eow"};

std::vector<uint64_t> program_state() {
  const uint64_t live_bits = decompression == 1 && bitcount < 32 ? accumulator & ((uint64_t{1} << bitcount) - 1) : 0;
  return {decompression,
          decompression == 1 ? bitcount : 0u,
          live_bits,
          ccsize,
          code_limit,
          next_code,
          plot_x,
          plot_y,
          physical_x,
          physical_y,
          plot_pass,
          static_cast<uint32_t>(px),
          uint64_t{frame_buffer_ptr.segment} << 16 | frame_buffer_ptr.offset,
          bytes_til_eow};
}

const std::string kBanner =
    "Vistaro Version 1.01\n"
    "Copyright (C) 2026 The Vistaro developers.\n"
    "\n";
const std::string kVesaDetected = "VESA BIOS detected.\n";
const std::string kEndOfFile = "\a*** Unexpected end of file, or disk read error! ***\n";
const std::string kOutOfMemory = "\a**** Out of memory! ****\n";

// Blocks held for the whole run: the saved directory, the LZW output stack
// and the read buffer. A stop in the middle of a picture may leave the
// stream's global table, an image's local table and the DAC table held too.
constexpr uint32_t kRunBlocks = 3;
constexpr uint32_t kPictureBlocks = 3;

void check_run(const Target& target, const FuzzHost& host, pc::Machine& machine, int status, uint8_t drive_at_start,
               const std::string& directory_at_start, uint8_t break_at_start) {
  std::string expected_start = kBanner;
  if (target.card.has_vbe) expected_start += kVesaDetected;
  const std::string& out = host.output();
  if (out.compare(0, expected_start.size(), expected_start) != 0) fail("the output does not begin with the banner");
  const std::string message = out.substr(expected_start.size());

  auto& dos = machine.dos();
  const uint32_t blocks = machine.heap().blocks_in_use();
  if (status == 0) {
    if (!message.empty()) fail("a normal end with a message: " + message);
    if (blocks != kRunBlocks) fail("a normal end holding " + std::to_string(blocks) + " heap blocks");
  } else if (status == 1) {
    if (message != kEndOfFile && message != kOutOfMemory) fail("status 1 with the message: " + message);
    if (blocks > kRunBlocks + kPictureBlocks) fail("a stop holding " + std::to_string(blocks) + " heap blocks");
  } else {
    fail("exit status " + std::to_string(status) + " with the message: " + message);
  }
  if (machine.adapter().graphics() || machine.adapter().mode() != 3) {
    fail("the display is left in mode " + std::to_string(machine.adapter().mode()));
  }
  if (dos.break_check() != break_at_start) fail("Ctrl-Break checking is not put back");
  if (dos.current_drive() != drive_at_start) fail("the drive is not put back");
  if (dos.current_directory('C') != directory_at_start) fail("the directory is not put back");
}

}  // namespace

Target default_target() { return {"default", pc::default_vesa_card(), pc::MachineConfig{}.heap_bytes}; }

// Held at the first read: the saved directory (128 bytes) and the LZW stack
// (4,100, 4,112 as paragraphs). 2,812 bytes stay free, so the buffer is the
// smallest size, 1,792, and 1,020 bytes remain for the colour tables.
Target vga_target() { return {"vga", pc::vga_card(), 128 + 4112 + 1792 + 1020}; }

uint32_t dos_call_budget(size_t size) { return static_cast<uint32_t>(64 + size / 256); }

// Each code yields at most the output stack's 4,100 bytes and a root, and
// takes at least one bit.
uint64_t pixel_budget(size_t size) { return uint64_t{4101} * 8 * size; }

void set_input_name(const std::string& name) { input_name = name; }

const RunFigures& last_figures() { return latest; }

namespace {

// One run of the input; `count_pixels` puts the counting hook in front of
// the mode's plotter, which also makes the decoder go byte by byte.
RunResult run_once(const Target& target, const pc::MachineConfig& config, size_t size, bool count_pixels,
                   RunFigures* figures) {
  pixels = 0;
  pixel_limit = pixel_budget(size);
  mode_plot_pixel = nullptr;
  FuzzHost host(dos_call_budget(size), count_pixels);
  RunResult result;
  {
    pc::Machine machine(config, host);
    reset_program_state();
    const uint8_t drive = machine.dos().current_drive();
    const std::string directory = machine.dos().current_directory('C');
    const uint8_t break_check = machine.dos().break_check();
    result.status = machine.run(vistaro_main, {"VISTARO", "FUZZ.GIF"});
    host.watch();
    figures->dos_calls = machine.dos().dos_calls();
    check_run(target, host, machine, result.status, drive, directory, break_check);
  }
  result.output = host.output();
  result.screen_mode = host.screen_mode();
  result.screen = host.screen();
  result.dac = host.dac();
  result.state = program_state();
  return result;
}

void compare(const RunResult& whole_blocks, const RunResult& byte_by_byte) {
  const std::string differ = "decoding by whole sub-blocks and byte by byte differ: ";
  if (whole_blocks.status != byte_by_byte.status) fail(differ + "exit status");
  if (whole_blocks.output != byte_by_byte.output) fail(differ + "output");
  if (whole_blocks.screen_mode != byte_by_byte.screen_mode) fail(differ + "mode at the pause");
  if (whole_blocks.screen != byte_by_byte.screen) fail(differ + "the picture at the pause");
  if (whole_blocks.dac != byte_by_byte.dac) fail(differ + "the DAC at the pause");
  for (size_t i = 0; i < whole_blocks.state.size(); ++i) {
    if (whole_blocks.state[i] != byte_by_byte.state[i]) {
      fail(differ + kStateNames[i] + " at the end: " + std::to_string(whole_blocks.state[i]) + " and " +
           std::to_string(byte_by_byte.state[i]));
    }
  }
}

}  // namespace

RunFigures run_input(const Target& target, const uint8_t* data, size_t size) {
  static InputFolder folder;
  folder.write(data, size);

  pc::MachineConfig config;
  config.card = target.card;
  config.heap_bytes = target.heap_bytes;
  config.virtual_clock = true;
  config.log_calls = false;
  config.drives['C'] = folder.path();
  config.start_directory = folder.path();
  // Both states of Ctrl-Break checking at start, chosen by the input.
  config.break_check_at_start = static_cast<uint8_t>(size & 1);

  // The program as it runs (whole sub-blocks into the mode's plotter), then
  // byte by byte with every pixel counted; both must show the same.
  RunFigures figures;
  const RunResult whole_blocks = run_once(target, config, size, false, &figures);
  const RunResult byte_by_byte = run_once(target, config, size, true, &figures);
  compare(whole_blocks, byte_by_byte);
  figures.status = byte_by_byte.status;
  figures.pixels = pixels;
  latest = figures;
  return figures;
}

}  // namespace fuzz
