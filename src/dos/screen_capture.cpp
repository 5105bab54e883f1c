// The screen as VISCHECK.COM saves it at every wait for a key: the visible
// screen of the graphics mode as an indexed PNG, 0001.PNG, 0002.PNG, ... in the folder
// that the environment variable VISCHECK names (by default the one that was
// current at start-up). The picture is what the viewer's snapshots hold:
// width x height pixels, row y from video memory at y x bytes per scan line
// (read back through the card's window, bank by bank), black where a row
// lies past video memory, and the 256 DAC entries (read through its ports)
// widened from 6 to 8 bits. In text mode nothing is written.
#include "dos/screen_capture.h"

#include <cstring>

#include "dos/interrupt.h"
#include "dos/png_stream.h"
#include "dos/ports.h"
#include "viewer/seam/dos.h"

namespace dos_runtime {
namespace {

// The folder, with a trailing backslash; set before the program starts.
char folder[80] = {};
uint32_t next_number = 1;

void complain(const char* text) {
  Registers r;
  r.eax = 0x4000;
  r.ebx = 2;  // standard error: the program's own output stays as it is
  r.ecx = static_cast<uint32_t>(std::strlen(text));
  r.ds_dx(text);
  call(Interrupt::dos, r);
}

// VISCHECK=... from the environment (its segment at PSP offset 2Ch).
bool folder_from_environment() {
  const uint16_t environment = *reinterpret_cast<const uint16_t*>(0x2C);
  const char* p = reinterpret_cast<const char*>(pointer_to(environment, 0));
  while (*p != '\0') {
    const size_t length = std::strlen(p);
    if (std::memcmp(p, "VISCHECK=", 9) == 0 && length > 9 && length - 9 < sizeof folder - 2) {
      std::memcpy(folder, p + 9, length - 9 + 1);
      return true;
    }
    p += length + 1;
  }
  return false;
}

void current_folder() {
  Registers r;
  r.eax = 0x1900;
  const uint8_t drive = call(Interrupt::dos, r).al();
  folder[0] = static_cast<char>('A' + drive);
  folder[1] = ':';
  folder[2] = '\\';
  r.eax = 0x4700;
  r.edx = 0;
  r.ds_si(folder + 3);
  if (call(Interrupt::dos, r).carry()) folder[3] = '\0';
}

// A file that the PNG goes to through a 512-byte buffer.
class FileSink final : public ByteSink {
 public:
  explicit FileSink(uint16_t handle) : handle_(handle) {}
  void put(const uint8_t* bytes, size_t count) override {
    for (size_t i = 0; i < count; ++i) {
      if (used_ == sizeof buffer_) flush();
      buffer_[used_++] = bytes[i];
    }
  }
  void flush() {
    if (used_ == 0) return;
    Registers r;
    r.eax = 0x4000;
    r.ebx = handle_;
    r.ecx = used_;
    r.ds_dx(buffer_);
    const Registers out = call(Interrupt::dos, r);
    if (out.carry() || out.ax() != used_) failed_ = true;
    used_ = 0;
  }
  bool failed() const { return failed_; }

 private:
  uint16_t handle_;
  uint8_t buffer_[512];
  uint32_t used_ = 0;
  bool failed_ = false;
};

struct Screen {
  uint16_t mode = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint32_t bytes_per_line = 0;
  uint32_t video_memory = 0;
  // The window that reads, and how its banks go (VBE modes).
  bool banked = false;
  uint8_t window = 0;
  uint16_t window_segment = 0xA000;
  uint32_t granularity = 0;
  uint32_t window_bytes = 0;
};

uint16_t word_at(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The current graphics mode's screen; false in text mode.
bool find_screen(Screen& screen) {
  Registers r;
  r.eax = 0x4F03;
  Registers out = call(Interrupt::video, r);
  uint16_t mode = 0;
  if (out.ax() == 0x004F && (out.ebx & 0x3FFF) >= 0x100) {
    mode = static_cast<uint16_t>(out.ebx & 0x3FFF);
  } else {
    r.eax = 0x0F00;
    mode = call(Interrupt::video, r).al() & 0x7F;
  }
  screen.mode = mode;
  if (mode == 0x13) {
    screen.width = 320;
    screen.height = 200;
    screen.bytes_per_line = 320;
    screen.video_memory = 65536;
    return true;
  }
  if (mode < 0x100) return false;
  static uint8_t info[256];
  static uint8_t controller[512];
  std::memset(controller, 0, sizeof controller);
  r.eax = 0x4F00;
  RealAddress at = real_address(controller);
  r.es = at.segment;
  r.edi = at.offset;
  if (call(Interrupt::video, r).ax() != 0x004F) return false;
  screen.video_memory = uint32_t{word_at(controller + 0x12)} * 65536;
  std::memset(info, 0, sizeof info);
  r.eax = 0x4F01;
  r.ecx = mode;
  at = real_address(info);
  r.es = at.segment;
  r.edi = at.offset;
  if (call(Interrupt::video, r).ax() != 0x004F) return false;
  if ((info[0] & 0x10) == 0) return false;  // a text mode
  screen.width = word_at(info + 0x12);
  screen.height = word_at(info + 0x14);
  screen.bytes_per_line = word_at(info + 0x10);
  screen.banked = true;
  // Window A where it can be read, else B.
  screen.window = (info[2] & 0x03) == 0x03 ? 0 : 1;
  screen.window_segment = word_at(info + (screen.window == 0 ? 0x08 : 0x0A));
  screen.granularity = uint32_t{word_at(info + 0x04)} * 1024;
  screen.window_bytes = uint32_t{word_at(info + 0x06)} * 1024;
  return screen.granularity != 0 && screen.window_bytes != 0;
}

uint16_t window_position(uint8_t window) {
  Registers r;
  r.eax = 0x4F05;
  r.ebx = 0x0100u | window;
  return static_cast<uint16_t>(call(Interrupt::video, r).edx);
}

void set_window(uint8_t window, uint16_t position) {
  Registers r;
  r.eax = 0x4F05;
  r.ebx = window;
  r.edx = position;
  call(Interrupt::video, r);
}

// Row y of the screen into `row`, through the window.
void read_row(const Screen& screen, uint16_t y, uint8_t* row, uint16_t& mapped) {
  const uint32_t start = uint32_t{y} * screen.bytes_per_line;
  if (start + screen.width > screen.video_memory) {
    std::memset(row, 0, screen.width);
    return;
  }
  if (!screen.banked) {
    std::memcpy(row, pointer_to(0xA000, 0) + start, screen.width);
    return;
  }
  uint32_t done = 0;
  while (done < screen.width) {
    const uint32_t address = start + done;
    const auto position = static_cast<uint16_t>(address / screen.granularity);
    if (position != mapped) {
      set_window(screen.window, position);
      mapped = position;
    }
    const uint32_t in_window = address - uint32_t{position} * screen.granularity;
    uint32_t take = screen.window_bytes - in_window;
    if (take > screen.width - done) take = screen.width - done;
    std::memcpy(row + done, pointer_to(screen.window_segment, 0) + in_window, take);
    done += take;
  }
}

void read_palette(uint8_t* palette) {
  out_byte(0x3C7, 0);
  for (int i = 0; i < 768; ++i) {
    const uint8_t v = in_byte(0x3C9) & 0x3F;
    palette[i] = static_cast<uint8_t>(v << 2 | v >> 4);
  }
}

// Creates the first of NNNN.PNG that does not exist yet (5Bh: never replaces).
int32_t create_next_file() {
  for (; next_number <= 9999; ++next_number) {
    char name[sizeof folder + 12];
    const size_t length = std::strlen(folder);
    std::memcpy(name, folder, length);
    uint32_t n = next_number;
    for (int i = 3; i >= 0; --i) {
      name[length + i] = static_cast<char>('0' + n % 10);
      n /= 10;
    }
    std::memcpy(name + length + 4, ".PNG", 5);
    Registers r;
    r.eax = 0x5B00;
    r.ecx = 0;
    r.ds_dx(name);
    const Registers out = call(Interrupt::dos, r);
    if (!out.carry()) return out.ax();
    if (out.ax() != 0x50 && out.ax() != 0x05) return -1;  // not "file exists" (nor DOSBox's "access denied")
  }
  return -1;
}

}  // namespace

void choose_capture_folder() {
  if (!folder_from_environment()) current_folder();
  const size_t length = std::strlen(folder);
  if (length > 0 && folder[length - 1] != '\\' && folder[length - 1] != ':') {
    folder[length] = '\\';
    folder[length + 1] = '\0';
  }
}

void capture_screen() {
  Screen screen;
  if (!find_screen(screen)) return;
  const int32_t handle = create_next_file();
  if (handle < 0) {
    complain("VISCHECK: cannot create the screen's PNG\r\n");
    return;
  }
  ++next_number;
  static uint8_t palette[768];
  read_palette(palette);
  static uint8_t row[4096];
  if (screen.width > sizeof row) screen.width = sizeof row;
  const uint16_t mapped_before = screen.banked ? window_position(screen.window) : 0;
  uint16_t mapped = mapped_before;
  FileSink file(static_cast<uint16_t>(handle));
  PngStream png(file, screen.width, screen.height, palette);
  for (uint16_t y = 0; y < screen.height; ++y) {
    read_row(screen, y, row, mapped);
    png.add_row(row);
  }
  png.finish();
  file.flush();
  if (screen.banked && mapped != mapped_before) set_window(screen.window, mapped_before);
  Registers r;
  r.eax = 0x3E00;
  r.ebx = static_cast<uint32_t>(handle);
  call(Interrupt::dos, r);
  if (file.failed()) complain("VISCHECK: the screen's PNG could not be written whole\r\n");
}

}  // namespace dos_runtime
