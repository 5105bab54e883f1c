// The terminal front end inside tmux: the picture appears in the alternate
// screen, and each way out (Enter, Ctrl-C, SIGTERM) leaves the terminal's
// modes, its tty settings and the normal screen as they were, with the
// cursor after the program's last line of text. tmux answers none of the
// mode queries, but tells its user whether the pane's cursor shows: it is
// hidden over the picture and put back as it was, hidden or shown.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "support/needs.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

using frontend_test::eventually;
using frontend_test::read_file;
using frontend_test::shell;
namespace fs = std::filesystem;

void write_picture(const std::string& path) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  ASSERT_NE(gif, nullptr);
  GifColorType colours[4] = {{0xFF, 0, 0}, {0, 0xFF, 0}, {0, 0, 0xFF}, {0xFF, 0xFF, 0xFF}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  ASSERT_EQ(EGifPutScreenDesc(gif, 320, 200, 2, 0, map), GIF_OK);
  ASSERT_EQ(EGifPutImageDesc(gif, 0, 0, 320, 200, false, nullptr), GIF_OK);
  std::vector<GifPixelType> row(320);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) row[size_t(x)] = GifPixelType((x / 80) % 4);
    ASSERT_EQ(EGifPutLine(gif, row.data(), 320), GIF_OK);
  }
  GifFreeMapObject(map);
  ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
}

enum class WayOut { enter, ctrl_c, sigterm };
struct Case {
  const char* name;
  WayOut way;
  bool user_break;
  bool cursor_hidden = false;  // before the run
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A tmux server of the test's own, and a folder with the picture.
class TmuxTest {
 protected:
  bool start() {
    if (access("/usr/bin/tmux", X_OK) != 0) return false;
    session_.emplace();
    dir_ = session_->dir();
    write_picture((dir_ / "bars.gif").string());
    return true;
  }
  void stop() { session_.reset(); }
  std::string tmux(const std::string& args) { return session_->tmux(args); }
  std::string screen() { return session_->screen(); }
  bool picture_shown() { return session_->picture_shown(); }

  std::optional<frontend_test::TmuxSession> session_;
  fs::path dir_;
};

class TerminalFrontEnd : public ::testing::TestWithParam<Case>, protected TmuxTest {
 protected:
  void SetUp() override { VISTARO_NEEDS(start(), "tmux"); }
  void TearDown() override { stop(); }
};

TEST_P(TerminalFrontEnd, LeavesTheTerminalAsItWas) {
  const Case& c = GetParam();
  const std::string out = dir_.string();
  const std::string hide = c.cursor_hidden ? "printf '\\033[?25l' && " : "";
  const std::string command = "cd " + out + " && " + hide + "sh " + frontend_test::scripts_dir() + "/run_in_pane.sh " +
                              out + " " + frontend_test::vistaro_binary() + " --display=terminal bars.gif; sleep 600";
  tmux("new-session -d -s t -x 100 -y 30 \"" + command + "\"");

  // The picture: the alternate screen full of half blocks.
  ASSERT_TRUE(eventually([&] { return picture_shown(); })) << "no picture in the alternate screen:\n" << screen();
  EXPECT_NE(read_file(out + "/before").find(c.cursor_hidden ? "cursor=0" : "cursor=1"), std::string::npos);
  EXPECT_EQ(tmux("display -p -t t '#{cursor_flag}'"), "0\n") << "the cursor shows over the picture";

  switch (c.way) {
    case WayOut::enter: tmux("send-keys -t t Enter"); break;
    case WayOut::ctrl_c: tmux("send-keys -t t C-c"); break;
    case WayOut::sigterm: {
      const pid_t pid = std::stoi(read_file(out + "/pid"));
      ASSERT_EQ(kill(pid, SIGTERM), 0);
      break;
    }
  }
  ASSERT_TRUE(eventually([&] { return fs::exists(out + "/done"); })) << "the program did not end:\n" << screen();
  // SIGTERM ends through the same user break, then with 128 + 15.
  EXPECT_EQ(read_file(out + "/status"), c.way == WayOut::sigterm ? "143\n" : "0\n");
  EXPECT_EQ(read_file(out + "/after"), read_file(out + "/before")) << "tmux's mode flags and the tty settings";

  // The normal screen: the program's text, no picture, the cursor after it.
  const std::string text = screen();
  EXPECT_EQ(text.find("\xe2\x96\x80"), std::string::npos) << text;
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  ASSERT_GE(lines.size(), 3u) << text;
  EXPECT_EQ(lines[0], "Vistaro Version 1.01");
  EXPECT_EQ(lines.back(), c.user_break ? "**** User Break! ****" : "VESA BIOS detected.") << text;
  EXPECT_EQ(read_file(out + "/cursor"), "0 " + std::to_string(lines.size()) + "\n")
      << "the cursor at the start of the line after the last text";
}

INSTANTIATE_TEST_SUITE_P(WaysOut, TerminalFrontEnd,
                         ::testing::Values(Case{"Enter", WayOut::enter, false}, Case{"CtrlC", WayOut::ctrl_c, true},
                                           Case{"Sigterm", WayOut::sigterm, true},
                                           Case{"EnterCursorHidden", WayOut::enter, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ctrl-Z under a shell with job control: the job stops with the terminal
// put back as it was (the normal screen, the cursor, the tty's settings);
// brought back to the foreground it shows the picture again, and Enter ends
// the run as usual.
class TerminalSuspend : public ::testing::Test, protected TmuxTest {
 protected:
  void SetUp() override {
    if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "bash is not installed";
    VISTARO_NEEDS(start(), "tmux");
  }
  void TearDown() override { stop(); }
};

TEST_F(TerminalSuspend, CtrlZStopsAndForegroundShowsThePictureAgain) {
  const std::string out = dir_.string();
  ASSERT_EQ(mkfifo((out + "/go").c_str(), 0600), 0);
  const std::string command = "cd " + out + " && bash " + frontend_test::scripts_dir() + "/suspend_in_pane.sh " + out +
                              " " + frontend_test::vistaro_binary() + " --display=terminal bars.gif; sleep 600";
  tmux("new-session -d -s t -x 100 -y 30 \"" + command + "\"");
  ASSERT_TRUE(eventually([&] { return picture_shown(); })) << "no picture in the alternate screen:\n" << screen();

  tmux("send-keys -t t C-z");
  ASSERT_TRUE(eventually([&] { return fs::exists(out + "/while_stopped"); })) << "no stop:\n" << screen();
  EXPECT_EQ(read_file(out + "/stopped"), "148\n") << "stopped by SIGTSTP (128 + 20)";
  EXPECT_EQ(read_file(out + "/while_stopped"), read_file(out + "/before")) << "the terminal put back while stopped";
  EXPECT_EQ(screen().find("\xe2\x96\x80"), std::string::npos) << screen();

  shell("echo > " + out + "/go");
  ASSERT_TRUE(eventually([&] { return picture_shown(); })) << "no picture after fg:\n" << screen();
  tmux("send-keys -t t Enter");
  ASSERT_TRUE(eventually([&] { return fs::exists(out + "/done"); })) << "the program did not end:\n" << screen();
  EXPECT_EQ(read_file(out + "/status"), "0\n");
  EXPECT_EQ(read_file(out + "/after"), read_file(out + "/before"));
}

}  // namespace
