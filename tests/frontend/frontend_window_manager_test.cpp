// The window as a desktop user finds it under a real window manager
// (openbox): screenshots saved beside the picture or a word why not, a
// picture always fitted and centred in the window it has, a window size
// that fits the screen, full screen and back, and a window that keeps what
// the user did to it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "support/x_session.h"

namespace {

using namespace frontend_test;

// The width and height in a PNG's IHDR (big-endian, after the signature).
std::pair<uint32_t, uint32_t> png_size(const std::string& bytes) {
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  auto u32 = [&](size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  };
  return {u32(16), u32(20)};
}

// Where a picture of `shape_w`:`shape_h` lands, fitted and centred, in a
// window of the dump's size: the point at fractions (fx, fy) of it.
std::pair<int, int> fitted_point(const Dump& d, double shape_w, double shape_h, double fx, double fy) {
  double w = d.width, h = d.width * shape_h / shape_w;
  if (h > d.height) {
    h = d.height;
    w = h * shape_w / shape_h;
  }
  return {int((d.width - w) / 2 + fx * w), int((d.height - h) / 2 + fy * h)};
}

// The four quadrants at their centres, and black beside the picture where
// the window is wider than it.
bool shows_quadrants(const Dump& d, double shape_w, double shape_h) {
  for (int q = 0; q < 4; ++q) {
    auto [x, y] = fitted_point(d, shape_w, shape_h, q % 2 == 0 ? 0.25 : 0.75, q < 2 ? 0.25 : 0.75);
    if (d.at(x, y) != kShown[q]) return false;
  }
  return true;
}

class WindowManager : public WindowFrontEnd {
 protected:
  void SetUp() override {
    WindowFrontEnd::SetUp();
    if (!IsSkipped() && !HasFatalFailure()) need_window_manager();
  }
  // Waits until the run pauses after its n-th picture: the snapshot that
  // --snapshot writes there comes after the window followed the mode.
  bool paused_at(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d.png", n);
    return eventually([&] { return fs::exists(dir_ / "shots" / name); }, 60);
  }
  // seq/1.gif, 2.gif, ...: four quadrants in each size, shown in that order.
  void sequence(const std::vector<std::pair<int, int>>& sizes) {
    fs::create_directories(dir_ / "seq");
    for (size_t i = 0; i < sizes.size(); ++i)
      write_quadrants((dir_ / "seq" / (std::to_string(i + 1) + ".gif")).string(), sizes[i].first, sizes[i].second);
  }
  // Return at the run's last pause ends it: the child exits, with status 0,
  // within a minute.
  void end_with_return(const std::string& window, Child& child) {
    focus_and_type(window, "Return");
    int status = -1;
    ASSERT_TRUE(child.wait(&status, 60)) << "Return did not end the run; stderr: " << err();
    EXPECT_EQ(status, 0) << "stdout: " << read_file((dir_ / "out.txt").string()) << "stderr: " << err();
  }
  static bool same_place(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
    return number(a, "x") == number(b, "x") && number(a, "y") == number(b, "y") && number(a, "w") == number(b, "w") &&
           number(a, "h") == number(b, "h");
  }
};

// Ctrl+F5 saves beside the host file DOS opened (not in the current folder),
// whatever spelling reached it, says where, and a second one takes the next
// number.
TEST_F(WindowManager, AScreenshotIsSavedBesideThePictureAndSaysWhere) {
  const struct {
    const char* spelling;
    std::vector<std::string> (*args)(const fs::path& dir);
  } cases[] = {
      {"the short alias of a long folder name and an upper-case file name",
       [](const fs::path&) { return std::vector<std::string>{"MYPICT~1/QUADS.GIF"}; }},
      {"a DOS name from the root, with forward slashes and a lower-case drive",
       [](const fs::path& dir) {
         return std::vector<std::string>{"c:" + (dir / "My Pictures" / "quads.gif").string()};
       }},
      {"the DOS command line given as it is",
       [](const fs::path&) { return std::vector<std::string>{"--command-line=MYPICT~1\\QUADS.GIF"}; }},
  };
  fs::create_directories(dir_ / "My Pictures");
  write_quadrants((dir_ / "My Pictures" / "quads.gif").string());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spelling);
    auto child = start(c.args(dir_));
    const std::string window = window_of(child->pid());
    ASSERT_FALSE(window.empty()) << err();
    ASSERT_TRUE(grab_until(window, [](const Dump& d) { return shows_quadrants(d, 4, 3); }));
    type_keys(window, "ctrl+F5");
    const fs::path saved = dir_ / "My Pictures" / "vistaro-0001.png";
    ASSERT_TRUE(eventually([&] { return fs::exists(saved); }, 60)) << err();
    EXPECT_EQ(png_size(read_file(saved.string())), std::make_pair(320u, 200u));
    EXPECT_FALSE(fs::exists(dir_ / "vistaro-0001.png")) << "not in the current folder";
    EXPECT_TRUE(eventually([&] { return err().find("screenshot saved as " + saved.string()) != std::string::npos; }))
        << err();
    const auto titled = wait_for(window, [&](const auto& f) {
      return field(f, "title").find("Screenshot saved as " + saved.string()) != std::string::npos;
    });
    EXPECT_NE(field(titled, "title").find("Screenshot saved"), std::string::npos) << field(titled, "title");
    type_keys(window, "ctrl+F5");
    EXPECT_TRUE(eventually([&] { return fs::exists(dir_ / "My Pictures" / "vistaro-0002.png"); }, 60)) << err();
    end_with_return(window, *child);
    for (const char* name : {"vistaro-0001.png", "vistaro-0002.png"}) fs::remove(dir_ / "My Pictures" / name);
  }
}

// A picture folder that cannot be written: the screenshot goes to the
// current folder; when that cannot be written either, the message says why.
// Run as nobody, since permissions do not stop root.
TEST_F(WindowManager, AScreenshotThatCannotGoBesideThePictureGoesHereOrSaysWhyNot) {
  const int nobody = geteuid() == 0 ? 65534 : -1;
  fs::create_directories(dir_ / "pictures");
  fs::create_directories(dir_ / "here");
  write_quadrants((dir_ / "pictures" / "quads.gif").string());
  chmod((dir_ / "pictures" / "quads.gif").c_str(), 0644);
  chmod((dir_ / "pictures").c_str(), 0555);
  chmod(dir_.c_str(), 0777);
  chmod((dir_ / "here").c_str(), 0777);
  fs::create_directories(dir_ / "bin");
  chmod((dir_ / "bin").c_str(), 0755);
  const std::string binary = nobody >= 0 ? vistaro_binary_in((dir_ / "bin").string()) : vistaro_binary();
  for (const bool here_writable : {true, false}) {
    SCOPED_TRACE(here_writable ? "current folder writable" : "neither writable");
    chmod((dir_ / "here").c_str(), here_writable ? 0777 : 0555);
    std::vector<std::string> argv = {binary, "--display=window", "../pictures/quads.gif"};
    Child child(argv, env(), (dir_ / "here").string(), (dir_ / "out.txt").string(), (dir_ / "err.txt").string(),
                "/dev/null", nobody);
    const std::string window = window_of(child.pid());
    ASSERT_FALSE(window.empty()) << err();
    ASSERT_TRUE(grab_until(window, [](const Dump& d) { return shows_quadrants(d, 4, 3); }));
    type_keys(window, "ctrl+F5");
    const std::string wanted = here_writable
                                   ? "vistaro: screenshot saved as " + (dir_ / "here" / "vistaro-0001.png").string()
                                   : "vistaro: the screenshot could not be saved: ";
    ASSERT_TRUE(eventually([&] { return err().find(wanted) != std::string::npos; }, 60)) << err();
    EXPECT_FALSE(fs::exists(dir_ / "pictures" / "vistaro-0001.png"));
    EXPECT_EQ(fs::exists(dir_ / "here" / "vistaro-0001.png"), here_writable);
    if (!here_writable) {
      EXPECT_NE(err().find((dir_ / "pictures").string() + ": Permission denied"), std::string::npos) << err();
      EXPECT_NE(err().find((dir_ / "here").string() + ": Permission denied"), std::string::npos) << err();
      const auto titled =
          wait_for(window, [](const auto& f) { return field(f, "title").find("not saved") != std::string::npos; });
      EXPECT_NE(field(titled, "title").find("Screenshot not saved"), std::string::npos) << field(titled, "title");
    }
    end_with_return(window, child);
    fs::remove(dir_ / "here" / "vistaro-0001.png");
  }
  chmod((dir_ / "pictures").c_str(), 0755);
}

// Every screenshot name beside the picture, which is in the current folder,
// is taken: Ctrl+F5 says so on standard error and in the title, and no file
// is replaced or added.
TEST_F(WindowManager, AScreenshotWithEveryNameTakenSaysSoAndReplacesNothing) {
  char name[32];
  for (int n = 1; n <= 9999; ++n) {
    std::snprintf(name, sizeof name, "vistaro-%04d.png", n);
    std::ofstream(dir_ / name) << name;
  }
  auto child = start({"quads.gif"});
  const std::string window = window_of(child->pid());
  ASSERT_FALSE(window.empty()) << err();
  ASSERT_TRUE(grab_until(window, [](const Dump& d) { return shows_quadrants(d, 4, 3); }));
  type_keys(window, "ctrl+F5");
  const std::string why = dir_.string() + ": every name up to vistaro-9999.png is taken";
  EXPECT_TRUE(eventually([&] { return err() == "vistaro: the screenshot could not be saved: " + why + "\n"; }, 60))
      << err();
  const auto titled =
      wait_for(window, [](const auto& f) { return field(f, "title").find("not saved") != std::string::npos; });
  EXPECT_NE(field(titled, "title").find("Screenshot not saved: " + why), std::string::npos) << field(titled, "title");
  end_with_return(window, *child);
  int names = 0, changed = 0, hidden = 0;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    const std::string file = entry.path().filename().string();
    hidden += file.starts_with(".");
    if (!file.starts_with("vistaro-")) continue;
    ++names;
    changed += read_file(entry.path().string()) != file;
  }
  EXPECT_EQ(names, 9999) << "no screenshot name more";
  EXPECT_EQ(hidden, 0) << "no temporary file left";
  EXPECT_EQ(changed, 0) << "files replaced or changed";
}

// Maximised (or made full screen by the window manager, not by F11), then a
// mode of another size: the picture is fitted and centred in the window it
// has, with black on both sides. Back from the window manager's state, the
// window takes the new mode's windowed size (1280x1024, 1280x960 on the
// monitor, once fits 1920x1080 with the frame), as after F11, not the size it
// had before (800x600).
TEST_F(WindowManager, AMaximisedWindowShowsTheNextModeFittedAndCentred) {
  const struct {
    const char* how;
    const char* state;
  } cases[] = {{"maximized_vert,maximized_horz", "_NET_WM_STATE_MAXIMIZED_HORZ"},
               {"fullscreen", "_NET_WM_STATE_FULLSCREEN"}};
  sequence({{800, 600}, {1280, 1024}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    fs::remove_all(dir_ / "shots");
    auto child = start({"--snapshot=shots", "seq/*.gif"});
    const std::string window = window_of(child->pid());
    ASSERT_FALSE(window.empty()) << err();
    ASSERT_TRUE(paused_at(1)) << err();
    x("wmctrl -i -r " + window + " -b add," + c.how);
    const auto big = wait_for(window, [&](const auto& f) {
      return field(f, "states").find(c.state) != std::string::npos && number(f, "w") > 1800;
    });
    ASSERT_GT(number(big, "w"), 1800);
    type_keys(window, "Return");
    ASSERT_TRUE(paused_at(2)) << err();
    // 4:3 in a window wider than that.
    const auto dump = grab_until(window, [](const Dump& d) { return shows_quadrants(d, 4, 3); });
    ASSERT_TRUE(dump.has_value()) << "the second picture is not fitted and centred in the window";
    EXPECT_EQ(dump->width, number(big, "w"));
    EXPECT_EQ(dump->at(4, dump->height / 2), (Rgb{0, 0, 0})) << "black to the left";
    EXPECT_EQ(dump->at(dump->width - 5, dump->height / 2), (Rgb{0, 0, 0})) << "black to the right";
    x("wmctrl -i -r " + window + " -b remove," + c.how);
    const auto back = wait_for(window, [&](const auto& f) {
      return field(f, "states").find(c.state) == std::string::npos && number(f, "w") == 1280 && number(f, "h") == 960;
    });
    EXPECT_EQ(field(back, "states").find(c.state), std::string::npos);
    EXPECT_EQ(number(back, "w"), 1280);
    EXPECT_EQ(number(back, "h"), 960);
    end_with_return(window, *child);
  }
}

// A window manager that makes the window full screen one step at a time,
// in openbox's order, so that the viewer reads the news between the steps
// (openbox takes them within a millisecond, and under load a viewer reads
// them between the two now and then): first the window has the display's
// size where its frame was, then the frame is at the display's corner.
class StepwiseFullScreen : public WindowManager {
 protected:
  // An X server with no window manager: each test starts its own.
  static void SetUpTestSuite() {
    if (start_x_server() && !has_python_xlib())
      no_window_manager_ = "python3's Xlib (package python3-xlib), which stepwise_wm.py needs";
  }
  void SetUp() override {
    WindowFrontEnd::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    VISTARO_NEEDS(no_window_manager_.empty(), no_window_manager_);
    const std::string commands = (dir_ / "wm-commands").string();
    ASSERT_EQ(mkfifo(commands.c_str(), 0600), 0);
    commands_ = open(commands.c_str(), O_RDWR | O_CLOEXEC);  // read and write: opening blocks neither end
    ASSERT_GE(commands_, 0);
    manager_.emplace(std::vector<std::string>{"/usr/bin/python3", scripts_dir() + "/stepwise_wm.py"},
                     std::vector<std::string>{"DISPLAY=" + display_}, dir_.string(), manager_out(),
                     (dir_ / "wm-err.txt").string(), commands);
    ASSERT_TRUE(eventually([&] { return read_file(manager_out()).starts_with("ready\n"); }, 60))
        << read_file((dir_ / "wm-err.txt").string());
  }
  void TearDown() override {
    manager_.reset();
    if (commands_ >= 0) close(commands_);
    WindowFrontEnd::TearDown();
  }
  // Has the window manager take a step, and waits until the server has it.
  bool step(const std::string& command, const std::string& window) {
    const std::string line = command + " " + window + "\n";
    if (write(commands_, line.data(), line.size()) != ssize_t(line.size())) return false;
    return eventually([&] { return read_file(manager_out()).find("done " + line) != std::string::npos; }, 60);
  }
  std::string manager_out() const { return (dir_ / "wm-out.txt").string(); }
  static std::string cursor() { return x("/usr/bin/python3 " + scripts_dir() + "/x_window.py cursor"); }

  int commands_ = -1;
  std::optional<Child> manager_;
};

// The viewer reads that the window has the display's size while the frame is
// still where it was: that size is the window manager's, not the user's.
// Back from full screen, the window has the second picture's windowed size,
// 1024x768 (it fits 1920x1080 with the frame), and between the two the
// second picture is fitted and centred in the full screen.
TEST_F(StepwiseFullScreen, TheDisplaysSizeBeforeTheFrameMovesIsNotTheUsersSize) {
  sequence({{320, 200}, {1024, 768}});
  auto child = start({"--snapshot=shots", "seq/*.gif"});
  const std::string window = window_of(child->pid());
  ASSERT_FALSE(window.empty()) << err();
  ASSERT_TRUE(paused_at(1)) << err();
  const auto framed = wait_for(window, [](const auto& f) {
    return number(f, "w") == 1280 && number(f, "h") == 960 && number(f, "x") > 0 && number(f, "y") > 0;
  });
  ASSERT_EQ(number(framed, "h"), 960) << "the first picture four times";
  // The pointer over the still window: the viewer hides the cursor.
  x("xdotool mousemove " + std::to_string(number(framed, "x") + 100) + " " + std::to_string(number(framed, "y") + 100));
  ASSERT_TRUE(eventually([&] { return cursor() == "hidden\n"; }, 60));
  ASSERT_TRUE(step("grow", window)) << read_file(manager_out());
  // A move of the pointer comes after the news of the new size: once the
  // viewer shows the cursor again it has read the news, with the frame still
  // where it was.
  x("xdotool mousemove_relative 5 5");
  ASSERT_TRUE(eventually([&] { return cursor() == "visible\n"; }, 60)) << "the viewer did not read the pointer's move";
  ASSERT_TRUE(step("place", window));
  focus_and_type(window, "Return");
  ASSERT_TRUE(paused_at(2)) << err();
  const auto dump = grab_until(window, [](const Dump& d) { return d.width == 1920 && shows_quadrants(d, 4, 3); });
  ASSERT_TRUE(dump.has_value()) << "the second picture is not fitted and centred in the full screen";
  ASSERT_TRUE(step("restore", window));
  const auto back = wait_for(window, [](const auto& f) { return number(f, "w") == 1024 && number(f, "h") == 768; });
  EXPECT_EQ(number(back, "w"), 1024);
  EXPECT_EQ(number(back, "h"), 768);
  end_with_return(window, *child);
}

// --scale=3 on 640x400 (640x480 on the monitor) would be 1920x1440: the
// largest factor that fits 1920x1080 with the frame is 2, 1280x960.
TEST_F(WindowManager, TheScaleIsTheLargestThatFitsTheScreen) {
  write_quadrants((dir_ / "wide.gif").string(), 640, 400);
  auto child = start({"--scale=3", "wide.gif"});
  const std::string window = window_of(child->pid());
  ASSERT_FALSE(window.empty()) << err();
  const auto f = wait_for(window, [](const auto& g) { return number(g, "mapped") == 1 && number(g, "w") > 0; });
  EXPECT_EQ(number(f, "w"), 1280);
  EXPECT_EQ(number(f, "h"), 960);
  EXPECT_GE(number(f, "x") - number(f, "frame_left"), 0);
  EXPECT_GE(number(f, "y") - number(f, "frame_top"), 0) << "the title bar is on the screen";
  EXPECT_LE(number(f, "x") + number(f, "w") + number(f, "frame_right"), 1920);
  EXPECT_LE(number(f, "y") + number(f, "h") + number(f, "frame_bottom"), 1080);
  end_with_return(window, *child);
}

// F11, Enter (a new mode), F11: the window has the size windowed mode gives
// the second picture, 1024x768 once (it fits 1920x1080 with the frame),
// not the first picture's 1280x960.
TEST_F(WindowManager, LeavingFullScreenGivesTheWindowedSizeOfTheCurrentPicture) {
  sequence({{320, 200}, {1024, 768}});
  auto child = start({"--snapshot=shots", "seq/*.gif"});
  const std::string window = window_of(child->pid());
  ASSERT_FALSE(window.empty()) << err();
  ASSERT_TRUE(paused_at(1)) << err();
  const auto first = wait_for(window, [](const auto& f) { return number(f, "w") == 1280 && number(f, "h") == 960; });
  ASSERT_EQ(number(first, "h"), 960) << "the first picture four times";
  type_keys(window, "F11");
  wait_for(window, [](const auto& f) { return field(f, "states").find("FULLSCREEN") != std::string::npos; });
  type_keys(window, "Return");
  ASSERT_TRUE(paused_at(2)) << err();
  type_keys(window, "F11");
  const auto back = wait_for(window, [](const auto& f) {
    return field(f, "states").find("FULLSCREEN") == std::string::npos && number(f, "w") == 1024 &&
           number(f, "h") == 768;
  });
  EXPECT_EQ(number(back, "w"), 1024);
  EXPECT_EQ(number(back, "h"), 768);
  EXPECT_EQ(field(back, "states").find("FULLSCREEN"), std::string::npos);
  end_with_return(window, *child);
}

// --full-screen from the start: F11 gives the picture's windowed size. The
// frame is not known before the first window is shown, so a tenth of the
// screen is left for it: 1280x1024, 1280x960 on the monitor, fits 1728x972 once.
TEST_F(WindowManager, LeavingAFullScreenStartGivesThePicturesWindowedSize) {
  write_quadrants((dir_ / "b.gif").string(), 1280, 1024);
  auto child = start({"--full-screen", "--snapshot=shots", "b.gif"});
  const std::string window = window_of(child->pid());
  ASSERT_FALSE(window.empty()) << err();
  ASSERT_TRUE(paused_at(1)) << err();
  wait_for(window, [](const auto& f) { return field(f, "states").find("FULLSCREEN") != std::string::npos; });
  type_keys(window, "F11");
  const auto back = wait_for(window, [](const auto& f) {
    return field(f, "states").find("FULLSCREEN") == std::string::npos && number(f, "w") == 1280;
  });
  EXPECT_EQ(number(back, "w"), 1280);
  EXPECT_EQ(number(back, "h"), 960);
  end_with_return(window, *child);
}

// 320x200 then 640x400: both are 1280x960 windows, so a mode change needs
// no change of the window: a minimised window stays minimised, a moved one
// stays where the user put it, a resized one keeps the user's size.
TEST_F(WindowManager, AModeChangeKeepsWhatTheUserDidToTheWindow) {
  sequence({{320, 200}, {640, 400}, {320, 200}, {640, 400}});
  auto child = start({"--snapshot=shots", "seq/*.gif"});
  const std::string window = window_of(child->pid());
  ASSERT_FALSE(window.empty()) << err();
  ASSERT_TRUE(paused_at(1)) << err();

  x("xdotool windowminimize " + window);
  ASSERT_EQ(number(wait_for(window, [](const auto& f) { return number(f, "iconic") == 1; }), "iconic"), 1);
  x("xdotool key --window " + window + " Return");  // a minimised window cannot take the focus
  ASSERT_TRUE(paused_at(2)) << err();
  const auto after = info(window);
  EXPECT_EQ(number(after, "iconic"), 1) << "the mode change brought the window back";
  EXPECT_EQ(number(after, "mapped"), 0);

  x("wmctrl -i -a " + window);  // restore
  wait_for(window, [](const auto& f) { return number(f, "mapped") == 1; });
  // The move ends with the frame's corner at 50,40 (xdotool moves the window
  // and then corrects for the frame, so a place between the two is seen on
  // the way), or with the client area there where no correction is made.
  x("xdotool windowmove " + window + " 50 40");
  auto at_50_40 = [](const std::map<std::string, std::string>& f) {
    const int x = number(f, "x"), y = number(f, "y");
    return (x == 50 && y == 40) || (x - number(f, "frame_left") == 50 && y - number(f, "frame_top") == 40);
  };
  const auto moved = wait_for(window, at_50_40);
  ASSERT_TRUE(at_50_40(moved)) << "the move to 50,40 did not end: " << field(moved, "x") << "," << field(moved, "y");
  type_keys(window, "Return");
  ASSERT_TRUE(paused_at(3)) << err();
  const auto kept = info(window);
  EXPECT_TRUE(same_place(moved, kept)) << "moved to " << field(moved, "x") << "," << field(moved, "y") << ", now "
                                       << field(kept, "x") << "," << field(kept, "y") << " " << field(kept, "w") << "x"
                                       << field(kept, "h");

  x("xdotool windowsize " + window + " 900 700");
  const auto sized = wait_for(window, [](const auto& f) { return number(f, "w") == 900 && number(f, "h") == 700; });
  ASSERT_EQ(number(sized, "w"), 900);
  type_keys(window, "Return");
  ASSERT_TRUE(paused_at(4)) << err();
  const auto still = info(window);
  EXPECT_TRUE(same_place(sized, still)) << "resized to 900x700, now " << field(still, "w") << "x" << field(still, "h");
  EXPECT_TRUE(grab_until(window, [](const Dump& d) { return d.width == 900 && shows_quadrants(d, 4, 3); }))
      << "the picture fitted into the user's size";
  end_with_return(window, *child);
}

// The pointer's cursor over the picture: hidden in full screen, and in a
// window after a moment without movement.
TEST_F(WindowManager, TheCursorIsHiddenInFullScreenAndOverAStillWindow) {
  auto child = start({"--full-screen", "quads.gif"});
  const std::string window = window_of(child->pid());
  ASSERT_FALSE(window.empty()) << err();
  wait_for(window, [](const auto& f) { return field(f, "states").find("FULLSCREEN") != std::string::npos; });
  x("xdotool mousemove 700 500");
  EXPECT_TRUE(
      eventually([&] { return x("/usr/bin/python3 " + scripts_dir() + "/x_window.py cursor") == "hidden\n"; }, 60))
      << "in full screen";
  type_keys(window, "F11");
  const auto windowed =
      wait_for(window, [](const auto& f) { return field(f, "states").find("FULLSCREEN") == std::string::npos; });
  x("xdotool mousemove " + std::to_string(number(windowed, "x") + 100) + " " +
    std::to_string(number(windowed, "y") + 100) + " mousemove_relative 5 5");
  EXPECT_TRUE(
      eventually([&] { return x("/usr/bin/python3 " + scripts_dir() + "/x_window.py cursor") == "hidden\n"; }, 60))
      << "in a window, still";
  end_with_return(window, *child);
}

// The window is created at its size: the first size it has is the one it keeps.
TEST_F(WindowManager, TheWindowIsCreatedAtThePicturesSize) {
  int in[2];
  ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);  // the watcher's input: its end ends it
  const std::string log = (dir_ / "creates.txt").string();
  const pid_t watcher = fork();
  if (watcher == 0) {
    dup2(in[0], 0);
    close(in[1]);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    setenv("DISPLAY", display_.c_str(), 1);
    execl("/usr/bin/python3", "python3", (scripts_dir() + "/x_window.py").c_str(), "watch-creates",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  struct Ends {  // the watcher, however the test ends
    int input;
    pid_t pid;
    ~Ends() {
      close(input);
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  } ends{in[1], watcher};
  ASSERT_TRUE(eventually([&] { return read_file(log).find("ready") != std::string::npos; }, 60));
  auto child = start({"quads.gif"});
  const std::string window = window_of(child->pid());
  ASSERT_FALSE(window.empty()) << err();
  const auto f = wait_for(window, [](const auto& g) { return number(g, "mapped") == 1; });
  const std::string created = "create " + window + " ";
  ASSERT_TRUE(eventually([&] { return read_file(log).find(created) != std::string::npos; }, 60)) << read_file(log);
  const std::string text = read_file(log);
  const size_t at = text.find(created) + created.size();
  EXPECT_EQ(text.substr(at, text.find('\n', at) - at), field(f, "w") + " " + field(f, "h"));
  end_with_return(window, *child);
}

// A display that does not open: the message names it, and nothing else is said.
// A number no server listens on, by its socket file or by the abstract socket
// of the same name, which X clients try first and which every chroot and
// container on this network namespace shares.
TEST_F(WindowFrontEnd, ADisplayThatCannotBeOpenedIsNamed) {
  const std::string sockets = read_file("/proc/net/unix");
  auto in_use = [&](int number) {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    return fs::exists(path) || sockets.find("@" + path + "\n") != std::string::npos;
  };
  int n = 977;
  while (in_use(n)) ++n;
  const std::string name = ":" + std::to_string(n);
  Child child({vistaro_binary(), "--display=window", "quads.gif"}, {"DISPLAY=" + name}, dir_.string(),
              (dir_ / "out.txt").string(), (dir_ / "err.txt").string());
  int status = -1;
  ASSERT_TRUE(child.wait(&status, 60));
  EXPECT_EQ(status, 2);
  EXPECT_EQ(err(), "vistaro: cannot open a window: the display " + name + " cannot be opened\n");
}

}  // namespace
