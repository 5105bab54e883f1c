// A drive whose root holds a given list of host files: the program finds
// them in the order given, under their own names or the usual aliases, and
// opens each host file it names, wherever on the host it lies.
#include <gtest/gtest.h>

#include "support/console_events.h"
#include "support/harness.h"

namespace {

using harness::Outcome;
using harness::Scenario;
using harness::TempDir;

std::vector<std::pair<uint16_t, uint16_t>> frame_sizes(const Outcome& o) {
  std::vector<std::pair<uint16_t, uint16_t>> sizes;
  for (const auto& f : o.frames) sizes.emplace_back(f.width, f.height);
  return sizes;
}

TEST(FileDrive, ShowsTheFilesInTheOrderGivenUnderTheirDosNames) {
  TempDir dir;
  // Three folders, one name twice, a name that is not 8.3 and a dot-file:
  // each picture has a size of its own, so the frames tell which was shown.
  const std::string big = dir.write("one/Big Picture.gif", harness::empty_gif(800, 600));
  const std::string small = dir.write("two/a.gif", harness::empty_gif(320, 200));
  const std::string again = dir.write("three/a.gif", harness::empty_gif(640, 480));
  const std::string hidden = dir.write("three/.dot.gif", harness::empty_gif(1024, 768));
  Scenario s = harness::in_folder(dir.path(), {"D:\\*.*"});
  s.config.file_drives['D'] = {big, small, again, hidden};
  const Outcome o = harness::run(s);
  ASSERT_TRUE(o.exited) << o.crash;
  EXPECT_EQ(o.status, 0) << o.output;
  // Valid 8.3 names first, then the aliases in the order of the files.
  EXPECT_EQ(o.opened(), (std::vector<std::string>{"BIGPIC~1.GIF", "A.GIF", "A~1.GIF", "DOT~1.GIF"}));
  EXPECT_EQ(frame_sizes(o),
            (std::vector<std::pair<uint16_t, uint16_t>>{{800, 600}, {320, 200}, {640, 480}, {1024, 768}}));
  EXPECT_EQ(o.drive, 2) << "the starting drive C: is current again";
  EXPECT_EQ(o.open_handles, 0);
}

TEST(FileDrive, HoldsNothingButTheFiles) {
  TempDir dir;
  const std::string a = dir.write("pics/A.GIF", harness::empty_gif());
  dir.write("pics/B.GIF", harness::empty_gif());  // beside A.GIF on the host, not on the drive
  dir.mkdir("pics/SUB");
  const std::string folder = dir.path() + "/pics/SUB";
  const struct {
    const char* filespec;
    int status;
    std::vector<std::string> opened;
  } cases[] = {
      {"D:\\*.*", 0, {"A.GIF"}},
      {"D:\\B.GIF", 1, {}},
      {"D:\\SUB\\*.*", 1, {}},
      {"D:*.GIF", 0, {"A.GIF"}},
  };
  for (const auto& c : cases) {
    Scenario s = harness::in_folder(dir.path(), {c.filespec});
    s.config.file_drives['D'] = {a, folder};  // a folder among the files is never entered nor shown
    const Outcome o = harness::run(s);
    ASSERT_TRUE(o.exited) << o.crash;
    EXPECT_EQ(o.status, c.status) << c.filespec << "\n" << o.output;
    EXPECT_EQ(o.opened(), c.opened) << c.filespec;
  }
}

TEST(FileDrive, AFileGoneSinceTheStartIsPassedOver) {
  TempDir dir;
  const std::string a = dir.write("A.GIF", harness::empty_gif(320, 200));
  const std::string b = dir.write("B.GIF", harness::empty_gif(640, 480));
  const std::string c = dir.write("C.GIF", harness::empty_gif(800, 600));
  Scenario s = harness::in_folder(dir.path(), {"D:\\*.*"});
  s.config.file_drives['D'] = {a, b, c};
  s.at_pause = [b](uint32_t pause) {
    if (pause == 1) std::remove(b.c_str());
  };
  const Outcome o = harness::run(s);
  ASSERT_TRUE(o.exited) << o.crash;
  EXPECT_EQ(o.status, 0) << o.output;
  EXPECT_EQ(o.opened(), (std::vector<std::string>{"A.GIF", "C.GIF"}));
}

}  // namespace
