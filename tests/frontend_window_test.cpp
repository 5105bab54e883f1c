// The window front end under a real X server (Xvfb, started and stopped
// here): the picture appears in the window with the DAC's colours, Enter
// moves on, the close button ends the run through the user-break stop, and
// the beep between files reaches the audio device (SDL's disk driver, which
// writes the samples to a file).
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>

#include "frontend/process.h"

namespace {

using frontend_test::Child;
using frontend_test::eventually;
using frontend_test::read_file;
using frontend_test::shell;

namespace fs = std::filesystem;

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << "(" << c.r << "," << c.g << "," << c.b << ")"; }

// The four colours of the test picture, one per quadrant, and what the DAC
// makes of them: each component shifted right by 2 into 6 bits, shown as
// (v << 2) | (v >> 4). Worked by hand:
//   FF -> 63 -> 255   80 -> 32 -> 130   13 ->  4 ->  16
//   07 ->  1 ->   4   C9 -> 50 -> 203   55 -> 21 ->  85
//   3A -> 14 ->  56   1F ->  7 ->  28   EE -> 59 -> 239
//   A4 -> 41 -> 166   00 ->  0 ->   0
constexpr uint8_t kFileColours[4][3] = {{0xFF, 0x80, 0x13}, {0x07, 0xC9, 0x55}, {0x3A, 0x1F, 0xEE}, {0xA4, 0xA4, 0x00}};
constexpr Rgb kShown[4] = {{255, 130, 16}, {4, 203, 85}, {56, 28, 239}, {166, 166, 0}};

// A 320x200 GIF (mode 13h) of four quadrants, written with giflib.
void write_quadrants(const std::string& path) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  ASSERT_NE(gif, nullptr) << GifErrorString(error);
  GifColorType colours[4];
  for (int i = 0; i < 4; ++i) colours[i] = {kFileColours[i][0], kFileColours[i][1], kFileColours[i][2]};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  ASSERT_EQ(EGifPutScreenDesc(gif, 320, 200, 2, 0, map), GIF_OK);
  ASSERT_EQ(EGifPutImageDesc(gif, 0, 0, 320, 200, false, nullptr), GIF_OK);
  std::vector<GifPixelType> row(320);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) row[size_t(x)] = GifPixelType((y < 100 ? 0 : 2) + (x < 160 ? 0 : 1));
    ASSERT_EQ(EGifPutLine(gif, row.data(), 320), GIF_OK);
  }
  GifFreeMapObject(map);
  ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
}

// An X window dump (xwd) as pixels: the header's fields are big-endian.
struct Dump {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  Rgb at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
std::optional<Dump> parse_xwd(const std::string& bytes) {
  auto u32 = [&](size_t field) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + field * 4;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  };
  if (bytes.size() < 100) return std::nullopt;
  const uint32_t header_size = u32(0), width = u32(4), height = u32(5), byte_order = u32(7), bits_per_pixel = u32(11),
                 bytes_per_line = u32(12), red_mask = u32(14), ncolors = u32(19);
  if (bits_per_pixel != 32 || width == 0 || height == 0) return std::nullopt;
  const size_t data = header_size + size_t(ncolors) * 12;
  if (bytes.size() < data + size_t(bytes_per_line) * height) return std::nullopt;
  Dump d;
  d.width = int(width);
  d.height = int(height);
  d.pixels.resize(size_t(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + data + size_t(y) * bytes_per_line + x * 4;
      const uint32_t v = byte_order == 0 ? (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0])
                                         : (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
      if (red_mask != 0xFF0000) return std::nullopt;
      d.pixels[size_t(y) * width + x] = {int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)};
    }
  }
  return d;
}

class WindowFrontEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    xvfb_ = fork();
    if (xvfb_ == 0) {
      close(fds[0]);
      const int null_fd = open("/dev/null", O_RDWR);
      dup2(null_fd, 0);
      dup2(null_fd, 1);
      dup2(null_fd, 2);
      const std::string fd = std::to_string(fds[1]);
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // Xvfb writes the display number once it accepts clients.
    std::string number;
    eventually(
        [&] {
          pollfd p{fds[0], POLLIN, 0};
          if (poll(&p, 1, 0) <= 0) return false;
          char c;
          while (read(fds[0], &c, 1) == 1) {
            if (c == '\n') return true;
            number += c;
          }
          return true;
        },
        15);
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  static void TearDownTestSuite() {
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
    xvfb_ = -1;
  }

  void SetUp() override {
    if (display_.empty()) GTEST_SKIP() << "no X server could be started (Xvfb missing or failed)";
    dir_ = fs::temp_directory_path() / ("vistaro-window-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    write_quadrants((dir_ / "quads.gif").string());
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  std::vector<std::string> env() const {
    return {"DISPLAY=" + display_, "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (dir_ / "audio.raw").string(),
            "SDL_DISKAUDIODELAY=5"};
  }
  std::unique_ptr<Child> start(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {frontend_test::vistaro_binary(), "--display=window"};
    argv.insert(argv.end(), args.begin(), args.end());
    return std::make_unique<Child>(argv, env(), dir_.string(), (dir_ / "out.txt").string(),
                                   (dir_ / "err.txt").string());
  }
  std::string x(const std::string& command) const {
    return shell("DISPLAY=" + display_ + " " + command + " 2>/dev/null");
  }
  // The window of `pid`, once it is mapped.
  std::string window_of(pid_t pid) {
    std::string id;
    eventually([&] {
      const std::string out = x("xdotool search --onlyvisible --pid " + std::to_string(pid));
      id = out.substr(0, out.find('\n'));
      return !id.empty();
    });
    return id;
  }
  std::optional<Dump> grab(const std::string& window) { return parse_xwd(x("xwd -silent -id " + window)); }

  static pid_t xvfb_;
  static std::string display_;
  fs::path dir_;
};
pid_t WindowFrontEnd::xvfb_ = -1;
std::string WindowFrontEnd::display_;

// The centre of image pixel (px, py) of a 320x200 mode in a window of the
// dump's size, where the picture is fitted with the 4:3 shape.
std::pair<int, int> window_point(const Dump& d, int px, int py) {
  double w = d.width, h = d.width * 3.0 / 4.0;
  if (h > d.height) {
    h = d.height;
    w = h * 4.0 / 3.0;
  }
  const double x0 = (d.width - w) / 2, y0 = (d.height - h) / 2;
  return {int(x0 + (px + 0.5) * w / 320), int(y0 + (py + 0.5) * h / 200)};
}

TEST_F(WindowFrontEnd, ShowsThePictureWithTheDacColoursAndEnterMovesOn) {
  auto child = start({"quads.gif"});
  const std::string window = window_of(child->pid());
  ASSERT_FALSE(window.empty()) << "no window appeared; stderr: " << read_file((dir_ / "err.txt").string());

  // Quadrant centres, and points well inside each quadrant near its edges.
  const struct {
    int px, py, quadrant;
  } points[] = {{80, 50, 0}, {240, 50, 1}, {80, 150, 2},  {240, 150, 3}, {5, 5, 0},
                {314, 5, 1}, {5, 194, 2},  {314, 194, 3}, {150, 90, 0},  {170, 110, 3}};
  std::optional<Dump> dump;
  // Until the picture is drawn (the window may show black first).
  eventually([&] {
    dump = grab(window);
    if (!dump) return false;
    auto [x, y] = window_point(*dump, 240, 150);
    return dump->at(x, y) == kShown[3];
  });
  ASSERT_TRUE(dump.has_value()) << "xwd could not grab the window";
  EXPECT_EQ(dump->width * 3, dump->height * 4) << "the window has the 4:3 shape of mode 13h on a monitor";
  EXPECT_EQ(dump->width % 320, 0) << "a whole-number multiple of 320: " << dump->width;
  for (const auto& p : points) {
    auto [x, y] = window_point(*dump, p.px, p.py);
    EXPECT_EQ(dump->at(x, y), kShown[p.quadrant])
        << "pixel (" << p.px << "," << p.py << ") at window (" << x << "," << y << ")";
  }

  x("xdotool key --window " + window + " Return");
  int status = -1;
  ASSERT_TRUE(child->wait(&status)) << "Enter did not end the run of one file";
  EXPECT_EQ(status, 0);
  const std::string out = read_file((dir_ / "out.txt").string());
  EXPECT_NE(out.find("Vistaro Version 1.01\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("User Break"), std::string::npos) << out;
}

TEST_F(WindowFrontEnd, TheCloseButtonEndsTheRunThroughTheUserBreakStop) {
  auto child = start({"quads.gif"});
  const std::string window = window_of(child->pid());
  ASSERT_FALSE(window.empty()) << "no window appeared; stderr: " << read_file((dir_ / "err.txt").string());
  int status = -1;
  shell("DISPLAY=" + display_ + " python3 " + frontend_test::scripts_dir() + "/close_window.py " + window);
  ASSERT_TRUE(child->wait(&status)) << "closing the window did not end the run";
  EXPECT_EQ(status, 0);
  const std::string out = read_file((dir_ / "out.txt").string());
  const size_t at = out.find("**** User Break! ****\n");
  EXPECT_NE(at, std::string::npos) << out;
  EXPECT_EQ(at + std::strlen("**** User Break! ****\n"), out.size()) << "the message is the last output: " << out;
}

// The beep before the wait: a square wave of 2,200 Hz for 17 ms in the
// device's samples (48,000 a second, 16-bit, one channel, as opened).
TEST_F(WindowFrontEnd, TheBeepIs2200HzFor17Milliseconds) {
  auto child = start({"quads.gif"});
  const std::string window = window_of(child->pid());
  ASSERT_FALSE(window.empty()) << "no window appeared";
  const std::string audio_path = (dir_ / "audio.raw").string();
  // The disk driver writes in real time: wait until the tone is in the file
  // and some silence after it.
  auto tone_span = [&](const std::string& raw, size_t* first, size_t* last) {
    const auto* s = reinterpret_cast<const int16_t*>(raw.data());
    const size_t n = raw.size() / 2;
    *first = n;
    *last = 0;
    for (size_t i = 0; i < n; ++i)
      if (s[i] != 0) {
        if (*first == n) *first = i;
        *last = i;
      }
    return *first < n && n > *last + 4800;  // 100 ms of silence after it
  };
  std::string raw;
  size_t first = 0, last = 0;
  const bool heard = eventually([&] {
    raw = read_file(audio_path);
    return tone_span(raw, &first, &last);
  });
  x("xdotool key --window " + window + " Return");
  int status = -1;
  EXPECT_TRUE(child->wait(&status));
  ASSERT_TRUE(heard) << "no tone in " << raw.size() << " bytes of audio";
  const auto* s = reinterpret_cast<const int16_t*>(raw.data());
  // 17 ms at 48,000 samples a second are 816 samples.
  EXPECT_EQ(last - first + 1, 816u);
  // A square wave: every sample in the tone is at full swing one way or the other.
  size_t changes = 0;
  for (size_t i = first + 1; i <= last; ++i) {
    EXPECT_TRUE(s[i] == s[first] || s[i] == -s[first]) << "sample " << i - first << " is " << s[i];
    if ((s[i] > 0) != (s[i - 1] > 0)) ++changes;
  }
  // 2,200 Hz over 17 ms are 37.4 periods: 74 half periods complete, so 74 sign changes.
  EXPECT_EQ(changes, 74u);
}

}  // namespace
