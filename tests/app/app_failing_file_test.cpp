// A run that fails on a file: the program's message stays on standard
// output exactly as it was, and standard error names the file, saying so
// when it is no GIF at all. In a window (under openbox on Xvfb) a last
// screen says both, until it is dismissed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/needs.h"
#include "support/process.h"
#include "support/x_session.h"

namespace {

using namespace frontend_test;
namespace fs = std::filesystem;

constexpr char kEndOfFile[] = "\a*** Unexpected end of file, or disk read error! ***\n";

void write_bytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The first half of a picture of quadrants: its header, and the image
// cut off in its middle.
void write_cut_quadrants(const fs::path& path) {
  const fs::path whole = path.string() + ".whole";
  write_quadrants(whole.string());
  const std::string bytes = read_file(whole.string());
  write_bytes(path, bytes.substr(0, bytes.size() / 2));
  fs::remove(whole);
}

struct Case {
  const char* name;
  std::string bytes;  // the failing file's (empty: a cut picture of quadrants)
  const char* said;   // what standard error adds after the file's name
};

TEST(FailingFile, StandardErrorNamesTheFileAndSaysWhenItIsNoGif) {
  const Case cases[] = {
      {"png.gif", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), ": it is a PNG picture, not a GIF file\n"},
      {"jpeg.gif", "\xff\xd8\xff\xe0\0\x10JFIF", ": it is a JPEG picture, not a GIF file\n"},
      {"empty.gif", "", ": it is empty, not a GIF file\n"},
      {"text.gif", "hello, world\n", ": it is not a GIF file\n"},
      {"cut.gif", "", "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::TempDir temp;
    const fs::path dir = temp.path();
    if (std::string(c.name) == "cut.gif")
      write_cut_quadrants(dir / c.name);
    else
      write_bytes(dir / c.name, c.bytes);
    Child run({vistaro_binary(), "--display=none", c.name}, {}, dir.string(), (dir / "out").string(),
              (dir / "err").string());
    int status = -1;
    ASSERT_TRUE(run.wait(&status, 60));
    EXPECT_EQ(status, 1);
    const std::string out = read_file((dir / "out").string());
    ASSERT_GE(out.size(), sizeof kEndOfFile - 1);
    EXPECT_EQ(out.substr(out.size() - (sizeof kEndOfFile - 1)), kEndOfFile) << "the message as it was";
    EXPECT_EQ(read_file((dir / "err").string()),
              "vistaro: the run stopped while reading " + (fs::canonical(dir) / c.name).string() + c.said);
  }
}

// The second of two files fails: it is the one named, not the first.
TEST(FailingFile, OnlyTheFileBeingReadIsNamed) {
  harness::TempDir temp;
  const fs::path dir = temp.path();
  write_quadrants((dir / "a.gif").string());
  write_cut_quadrants(dir / "b.gif");
  Child run({vistaro_binary(), "--display=none", "*.gif"}, {}, dir.string(), (dir / "out").string(),
            (dir / "err").string(), "/dev/null");
  int status = -1;
  ASSERT_TRUE(run.wait(&status, 60));
  EXPECT_EQ(status, 1);
  EXPECT_EQ(read_file((dir / "err").string()),
            "vistaro: the run stopped while reading " + (fs::canonical(dir) / "b.gif").string() + "\n");
}

// A picture cut short in a window: the window closes with the return to
// text mode, and a last screen (a message box) says what failed and where,
// until it is dismissed; then the run ends with status 1.
TEST_F(WindowFrontEnd, AFailingFileLeavesALastScreenThatNamesIt) {
  need_window_manager();
  VISTARO_NEEDS(harness::installed("/usr/bin/xwininfo"), "xwininfo (package x11-utils)");
  write_cut_quadrants(dir_ / "cut.gif");
  auto child = start({"cut.gif"});
  // The failure is told first, then the last screen shows: a window titled
  // "Vistaro" alone (SDL shows it from a process of its own; the picture's
  // window, gone by then, was "cut.gif - Vistaro").
  const std::string line = "vistaro: the run stopped while reading " + (fs::canonical(dir_) / "cut.gif").string();
  ASSERT_TRUE(eventually([&] { return err().find(line) != std::string::npos; }, 60)) << err();
  auto last_screen = [&] {
    const std::string tree = x("xwininfo -root -tree");
    const size_t at = tree.find(" \"Vistaro\": ");
    if (at == std::string::npos) return std::string();
    const size_t start = tree.rfind(' ', at - 1) + 1;
    return tree.substr(start, at - start);
  };
  ASSERT_TRUE(eventually([&] { return !last_screen().empty(); }, 60)) << err();
  int status = -1;
  EXPECT_FALSE(child->wait(&status, 0.5)) << "the run ended without waiting for the last screen";
  // Return dismisses it; a key that comes before the box reads keys is
  // lost, so it is typed again until the run has ended (the run ends with
  // the box: a later key reaches nothing).
  ASSERT_TRUE(eventually(
      [&] {
        const std::string box = last_screen();
        if (!box.empty()) type_keys(box, "Return");
        return child->wait(&status, 2);
      },
      60))
      << "the last screen did not go";
  EXPECT_EQ(status, 1);
}

}  // namespace
