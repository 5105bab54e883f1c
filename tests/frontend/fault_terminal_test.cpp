// The terminal front end under the faults that end a run while a picture is
// on the screen: a file that ends too soon, an allocation refused, Ctrl-C in
// the ten-second pause of a rolling demo. After each stop, tmux's mode flags
// and the tty settings are as they were before the run, the picture is gone
// and the stop's message stands on the normal screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "gifenc/gifenc.h"
#include "support/needs.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

using frontend_test::eventually;
using frontend_test::read_file;
using frontend_test::shell;
namespace fs = std::filesystem;

// Vertical bars in four colours, 320 x 200, and a second file whose image
// data stop in the middle.
gifenc::Bytes bars() {
  gifenc::Bytes pixels(320 * 200);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t((i % 320) / 80);
  gifenc::Builder b;
  b.header().screen(320, 200, 0x81).color_table({0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
  b.image_descriptor(0, 0, 320, 200, 0).image_data(2, gifenc::lzw_encode(pixels, 2));
  return b.trailer().bytes();
}

gifenc::Bytes cut_short(const gifenc::Bytes& whole) { return gifenc::Bytes(whole.begin(), whole.begin() + 60); }

void write(const fs::path& path, const gifenc::Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The helper beside vistaro_tests, which runs the viewer with a fault.
std::string fault_host() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "vistaro_fault_host";
  const std::string path(self, size_t(n));
  return path.substr(0, path.rfind('/')) + "/vistaro_fault_host";
}

enum class Fault { end_of_file, allocation_refused, ctrl_c_in_rolling_pause };
struct Case {
  const char* name;
  Fault fault;
  const char* last_line;
  const char* status;
  bool names_file = false;  // standard error adds the file being read (B.GIF)
};

class TerminalAfterAFault : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    VISTARO_NEEDS(harness::installed("/usr/bin/tmux"), "tmux");
    session_.emplace();
    dir_ = session_->dir();
    const gifenc::Bytes picture = bars();
    write(dir_ / "A.GIF", picture);
    write(dir_ / "B.GIF", GetParam().fault == Fault::end_of_file ? cut_short(picture) : picture);
  }
  void TearDown() override { session_.reset(); }
  std::string tmux(const std::string& args) { return session_->tmux(args); }
  std::string screen() { return session_->screen(); }
  bool picture_shown() { return session_->picture_shown(); }

  std::optional<frontend_test::TmuxSession> session_;
  fs::path dir_;
};

TEST_P(TerminalAfterAFault, LeavesTheTerminalAsItWas) {
  const Case& c = GetParam();
  const std::string out = dir_.string();
  std::string program;
  switch (c.fault) {
    case Fault::end_of_file: program = frontend_test::vistaro_binary() + " --display=terminal '*.GIF'"; break;
    // Heap blocks: 1 saved directory, 2 LZW stack, 3 read buffer, 4 the global
    // table of A.GIF, 5 its DAC table, 6 the global table of B.GIF.
    case Fault::allocation_refused: program = fault_host() + " --fail-allocation=6 '*.GIF'"; break;
    case Fault::ctrl_c_in_rolling_pause:
      program = frontend_test::vistaro_binary() + " --display=terminal A.GIF /r";
      break;
  }
  const std::string command =
      "cd " + out + " && sh " + frontend_test::scripts_dir() + "/run_in_pane.sh " + out + " " + program + "; sleep 600";
  tmux("new-session -d -s t -x 100 -y 30 \"" + command + "\"");

  ASSERT_TRUE(eventually([&] { return picture_shown(); })) << "no picture in the alternate screen:\n" << screen();
  // The fault comes with the picture of A.GIF on the screen: with the next
  // file after Enter, or with Ctrl-C in the pause.
  tmux(c.fault == Fault::ctrl_c_in_rolling_pause ? "send-keys -t t C-c" : "send-keys -t t Enter");
  ASSERT_TRUE(eventually([&] { return fs::exists(out + "/done"); })) << "the program did not end:\n" << screen();
  EXPECT_EQ(read_file(out + "/status"), std::string(c.status) + "\n");
  EXPECT_EQ(read_file(out + "/after"), read_file(out + "/before")) << "tmux's mode flags and the tty settings";

  const std::string text = screen();
  EXPECT_EQ(text.find("\xe2\x96\x80"), std::string::npos) << "the picture is gone:\n" << text;
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  ASSERT_FALSE(lines.empty()) << text;
  const size_t line_count = lines.size();
  if (c.names_file) {
    const std::string named = lines.back();
    EXPECT_EQ(named.rfind("vistaro: the run stopped while reading ", 0), 0u) << text;
    EXPECT_EQ(named.substr(named.size() - 6), "/B.GIF") << text;
    lines.pop_back();
    ASSERT_FALSE(lines.empty()) << text;
  }
  EXPECT_EQ(lines.back(), c.last_line) << text;
  EXPECT_EQ(read_file(out + "/cursor"), "0 " + std::to_string(line_count) + "\n")
      << "the cursor at the start of the line after the message";
}

INSTANTIATE_TEST_SUITE_P(
    Stops, TerminalAfterAFault,
    ::testing::Values(Case{"EndOfFile", Fault::end_of_file, "*** Unexpected end of file, or disk read error! ***", "1",
                           true},
                      Case{"AllocationRefused", Fault::allocation_refused, "**** Out of memory! ****", "1"},
                      Case{"CtrlCInRollingPause", Fault::ctrl_c_in_rolling_pause, "**** User Break! ****", "0"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
