// tmux inside xterm, as people run it: tmux answers no colour read-back of
// its own, but knows that xterm shows 24-bit colour and says so to its user.
// The picture in the pane is then in its own colours (half blocks in 24-bit
// colour), not the 256 colours' dither, and the cursor is hidden over it
// and shown again after.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>

#include "support/needs.h"
#include "support/x_session.h"

namespace {

using namespace frontend_test;
namespace fs = std::filesystem;

// How many pixels of the screen have exactly each of the picture's colours.
std::array<long, 4> exact_colours(const Dump& d) {
  std::array<long, 4> counts{};
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x)
      for (int i = 0; i < 4; ++i)
        if (d.at(x, y) == kShown[i]) ++counts[size_t(i)];
  return counts;
}

TEST(TmuxInXterm, ThePictureIsInTrueColourAndTheCursorIsPutBack) {
  VISTARO_NEEDS(harness::installed("/usr/bin/xterm"), "xterm");
  VISTARO_NEEDS(harness::installed("/usr/bin/tmux"), "tmux");
  VISTARO_NEEDS(harness::installed("/usr/bin/xwd"), "xwd (package x11-apps)");
  XServer x(800, 600);
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  harness::TempDir temp;
  const std::string out = temp.path();
  write_quadrants(out + "/quads.gif");
  const std::string socket = out + "/socket";
  const std::string tmux = "tmux -S " + socket + " -f /dev/null";
  // In the pane: the run, then its status and the pane's cursor flag after it.
  const std::string pane = "sh " + scripts_dir() + "/run_in_pane.sh " + out + " " + vistaro_binary() +
                           " --display=terminal quads.gif; sleep 600";
  Child terminal({"/usr/bin/xterm", "-geometry", "100x40", "-e", "/bin/sh", "-c", tmux + " new-session '" + pane + "'"},
                 {"DISPLAY=" + x.display(), "LC_ALL=C.UTF-8"}, out, out + "/xterm.out", out + "/xterm.err");

  std::array<long, 4> seen{};
  ASSERT_TRUE(eventually(
      [&] {
        const auto shot = x.screenshot();
        if (!shot) return false;
        seen = exact_colours(*shot);
        return std::all_of(seen.begin(), seen.end(), [](long n) { return n > 5000; });
      },
      60))
      << "the picture's own colours are not on the screen: " << seen[0] << " " << seen[1] << " " << seen[2] << " "
      << seen[3] << "\n"
      << shell(tmux + " capture-pane -p 2>&1 | head -5") << "xterm's standard error: " << read_file(out + "/xterm.err");
  EXPECT_EQ(shell(tmux + " display -p '#{cursor_flag}'"), "0\n") << "the cursor shows over the picture";

  shell(tmux + " send-keys Enter");
  ASSERT_TRUE(eventually([&] { return fs::exists(out + "/done"); }, 60)) << "the program did not end";
  EXPECT_EQ(read_file(out + "/status"), "0\n");
  EXPECT_EQ(read_file(out + "/after"), read_file(out + "/before")) << "tmux's mode flags and the tty settings";
  EXPECT_NE(read_file(out + "/after").find("cursor=1"), std::string::npos);
  shell(tmux + " kill-server 2>/dev/null");
}

}  // namespace
