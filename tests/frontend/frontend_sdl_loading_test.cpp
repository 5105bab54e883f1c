// SDL2 is opened only when a window is: the binary does not depend on it, a
// run without a window never maps it, and where it cannot be loaded the
// window says so while the other front ends work as usual. "Cannot be
// loaded" is made real by a folder first in the loader's search path whose
// libSDL2 is not a library.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/process.h"
#include "support/temp_dir.h"

namespace {

using frontend_test::Child;
using frontend_test::eventually;
using frontend_test::read_file;
using frontend_test::shell;

namespace fs = std::filesystem;

class SdlLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.path();
    fs::create_directories(dir_ / "nosdl");
    std::ofstream(dir_ / "nosdl" / "libSDL2-2.0.so.0") << "not a library\n";
    fs::copy_file(fs::path(frontend_test::scripts_dir()) / ".." / ".." / "samples" / "plasma.gif", dir_ / "p.gif");
  }

  std::unique_ptr<Child> start(const std::vector<std::string>& args, const std::vector<std::string>& env,
                               const std::string& in = "/dev/null") {
    std::vector<std::string> argv = {frontend_test::vistaro_binary()};
    argv.insert(argv.end(), args.begin(), args.end());
    return std::make_unique<Child>(argv, env, dir_.string(), (dir_ / "out.txt").string(), (dir_ / "err.txt").string(),
                                   in);
  }
  std::string without_sdl() const { return "LD_LIBRARY_PATH=" + (dir_ / "nosdl").string(); }
  std::string err() const { return read_file((dir_ / "err.txt").string()); }

  harness::TempDir temp_;
  fs::path dir_;
};

TEST_F(SdlLoading, TheProgramDoesNotDependOnSdl) {
  const std::string libraries = shell("ldd " + frontend_test::vistaro_binary());
  ASSERT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
  EXPECT_EQ(libraries.find("libSDL2"), std::string::npos) << libraries;
  EXPECT_EQ(libraries.find("libX11"), std::string::npos) << libraries;
}

TEST_F(SdlLoading, ARunWithoutAWindowNeverMapsSdl) {
  // Standard input is a FIFO that nobody writes yet: the run waits for its
  // key after the snapshot of the picture, with everything it loads loaded.
  const std::string fifo = (dir_ / "keys").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int keys = open(fifo.c_str(), O_RDWR);
  ASSERT_GE(keys, 0);
  auto child = start({"--display=none", "--snapshot=shots", "p.gif"}, {"DISPLAY=:0"}, fifo);
  ASSERT_TRUE(eventually([&] { return fs::exists(dir_ / "shots" / "0001.png"); })) << err();
  const std::string maps = read_file("/proc/" + std::to_string(child->pid()) + "/maps");
  EXPECT_NE(maps.find("libpng"), std::string::npos) << "the maps of the waiting run were read";
  EXPECT_EQ(maps.find("libSDL2"), std::string::npos) << maps;
  ASSERT_EQ(write(keys, "\r", 1), 1);
  close(keys);
  int status = -1;
  ASSERT_TRUE(child->wait(&status));
  EXPECT_EQ(status, 0) << err();
}

TEST_F(SdlLoading, WithoutSdlTheWindowSaysSoAndTheOtherFrontEndsWork) {
  int status = -1;
  auto window = start({"--display=window", "p.gif"}, {without_sdl(), "DISPLAY=:0"});
  ASSERT_TRUE(window->wait(&status));
  EXPECT_EQ(status, 2);
  EXPECT_NE(err().find("vistaro: cannot open a window: SDL2 cannot be loaded"), std::string::npos) << err();

  auto none = start({"--display=none", "p.gif"}, {without_sdl()});
  ASSERT_TRUE(none->wait(&status));
  EXPECT_EQ(status, 0) << err();
  EXPECT_NE(read_file((dir_ / "out.txt").string()).find("Vistaro Version"), std::string::npos);

  // auto passes over the window (no terminal here either) to the snapshots.
  auto automatic = start({"--snapshot=shots", "p.gif"}, {without_sdl(), "DISPLAY=:0"});
  ASSERT_TRUE(automatic->wait(&status));
  EXPECT_EQ(status, 0) << err();
  EXPECT_TRUE(fs::exists(dir_ / "shots" / "0001.png"));

  // Without --snapshot, the message says why there is no window.
  auto nothing = start({"p.gif"}, {without_sdl(), "DISPLAY=:0"});
  ASSERT_TRUE(nothing->wait(&status));
  EXPECT_EQ(status, 2);
  EXPECT_NE(err().find("vistaro: no window (SDL2 cannot be loaded"), std::string::npos) << err();
}

// A video driver named in SDL_VIDEODRIVER that SDL cannot start is what the
// message names, not the display.
TEST_F(SdlLoading, AVideoDriverSdlCannotStartIsNamedAsTheCause) {
  int status = -1;
  auto window = start({"--display=window", "p.gif"}, {"DISPLAY=:987", "SDL_VIDEODRIVER=bogus"});
  ASSERT_TRUE(window->wait(&status));
  EXPECT_EQ(status, 2);
  if (err().find("SDL2 cannot be loaded") != std::string::npos) GTEST_SKIP() << "SDL2 is not installed here";
  EXPECT_NE(err().find("vistaro: cannot open a window: SDL cannot start the video driver 'bogus' that "
                       "SDL_VIDEODRIVER names for the display :987"),
            std::string::npos)
      << err();
}

}  // namespace
