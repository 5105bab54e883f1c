// The X tests' one helper: a private Xvfb started with -displayfd (tests
// run side by side, each server picks its own display number), its pixels
// through xwd; pictures of four coloured quadrants written with giflib; and
// the window tests' session, that server of 1920x1080 with openbox on it,
// stopped when the suite ends, and the ways to look at a window: its state
// through x_window.py, its pixels through xwd.
#pragma once

#include <fcntl.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/needs.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace frontend_test {

namespace fs = std::filesystem;

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// The four colours of the test picture, one per quadrant, and what the DAC
// makes of them: each component shifted right by 2 into 6 bits, shown as
// (v << 2) | (v >> 4). Worked by hand:
//   FF -> 63 -> 255   80 -> 32 -> 130   13 ->  4 ->  16
//   07 ->  1 ->   4   C9 -> 50 -> 203   55 -> 21 ->  85
//   3A -> 14 ->  56   1F ->  7 ->  28   EE -> 59 -> 239
//   A4 -> 41 -> 166   00 ->  0 ->   0
constexpr uint8_t kFileColours[4][3] = {{0xFF, 0x80, 0x13}, {0x07, 0xC9, 0x55}, {0x3A, 0x1F, 0xEE}, {0xA4, 0xA4, 0x00}};
constexpr Rgb kShown[4] = {{255, 130, 16}, {4, 203, 85}, {56, 28, 239}, {166, 166, 0}};

// A GIF of four quadrants (320x200 shows in mode 13h), written with giflib.
inline void write_quadrants(const std::string& path, int width = 320, int height = 200) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  ASSERT_NE(gif, nullptr) << GifErrorString(error);
  GifColorType colours[4];
  for (int i = 0; i < 4; ++i) colours[i] = {kFileColours[i][0], kFileColours[i][1], kFileColours[i][2]};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  ASSERT_EQ(EGifPutScreenDesc(gif, width, height, 2, 0, map), GIF_OK);
  ASSERT_EQ(EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr), GIF_OK);
  std::vector<GifPixelType> row(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) row[size_t(x)] = GifPixelType((y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1));
    ASSERT_EQ(EGifPutLine(gif, row.data(), width), GIF_OK);
  }
  GifFreeMapObject(map);
  ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
}

// An X window dump (xwd) of 32-bit pixels with 8 bits per channel: the
// header's fields are big-endian, the pixels in the dump's byte order.
struct Dump {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  Rgb at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
inline std::optional<Dump> parse_xwd(const std::string& bytes) {
  auto u32 = [&](size_t field) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + field * 4;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  };
  if (bytes.size() < 100) return std::nullopt;
  const uint32_t header_size = u32(0), width = u32(4), height = u32(5), byte_order = u32(7), bits_per_pixel = u32(11),
                 bytes_per_line = u32(12), red_mask = u32(14), green_mask = u32(15), blue_mask = u32(16),
                 ncolors = u32(19);
  if (bits_per_pixel != 32 || width == 0 || height == 0 || red_mask != 0xFF0000 || green_mask != 0xFF00 ||
      blue_mask != 0xFF)
    return std::nullopt;
  const size_t data = header_size + size_t(ncolors) * 12;
  if (bytes_per_line < width * 4 || bytes.size() < data + size_t(bytes_per_line) * height) return std::nullopt;
  Dump d;
  d.width = int(width);
  d.height = int(height);
  d.pixels.resize(size_t(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const unsigned char*>(bytes.data()) + data + size_t(y) * bytes_per_line;
    for (uint32_t x = 0; x < width; ++x) {
      const unsigned char* p = row + x * 4;
      const uint32_t v = byte_order == 0 ? (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0])
                                         : (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
      d.pixels[size_t(y) * width + x] = {int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)};
    }
  }
  return d;
}

// Starts `argv` with its standard streams on /dev/null; the process id.
inline pid_t spawn_quietly(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                           int keep_fd = -1) {
  const pid_t pid = fork();
  if (pid == 0) {
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    for (int fd = 3; fd < 256; ++fd)
      if (fd != keep_fd) close(fd);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

inline void stop_process(pid_t* pid) {
  if (*pid > 0) {
    kill(*pid, SIGTERM);
    waitpid(*pid, nullptr, 0);
  }
  *pid = -1;
}

// Xvfb with one screen of `width` x `height` at 24 bits and a black root
// window, on the display number it picks itself; display() is empty when it
// did not start. Stopped with the object.
class XServer {
 public:
  XServer(int width, int height) {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_ = spawn_quietly(
        {"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-br", "-nolisten", "tcp"}, {},
        fds[1]);
    close(fds[1]);
    // Xvfb writes the display number once it accepts clients; it ends the
    // pipe when it fails (a minute at most).
    std::string number;
    for (;;) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 60000) <= 0) break;
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~XServer() { stop_process(&pid_); }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& display() const { return display_; }
  // The whole screen as xwd dumps it.
  std::optional<Dump> screenshot() const {
    return parse_xwd(shell("xwd -root -silent -display " + display_ + " 2>/dev/null"));
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

class WindowFrontEnd : public ::testing::Test {
 protected:
  // An X server of its own, and a window manager on it once it accepts clients.
  // What is missing is named (no_x_, no_window_manager_) for SetUp.
  static void SetUpTestSuite() {
    if (!start_x_server()) return;
    if (!harness::installed("/usr/bin/openbox")) {
      no_window_manager_ = "openbox";
      return;
    }
    if (!has_python_xlib()) {
      no_window_manager_ = "python3's Xlib (package python3-xlib), which x_window.py needs";
      return;
    }
    openbox_ = spawn_quietly({"/usr/bin/openbox", "--sm-disable"}, {"DISPLAY=" + display_});
    window_manager_ = eventually([] { return x_status("wm-ready") == 0; }, 120);
    if (!window_manager_) {
      int raw = 0;
      const bool ended = waitpid(openbox_, &raw, WNOHANG) == openbox_;
      if (ended) openbox_ = -1;
      no_window_manager_ =
          ended ? "a window manager: openbox ended (wait status " + std::to_string(raw) + ") before it mapped a window"
                : "a window manager: openbox runs on " + display_ + " but mapped no window within 2 minutes";
    }
  }
  static bool start_x_server() {
    no_x_ = no_window_manager_ = "";
    if (!harness::installed("/usr/bin/Xvfb")) {
      no_x_ = "Xvfb (package xvfb)";
      return false;
    }
    x_server_ = std::make_unique<XServer>(1920, 1080);
    display_ = x_server_->display();
    if (display_.empty()) no_x_ = "an X server: Xvfb did not start";
    return !display_.empty();
  }
  static bool has_python_xlib() {
    int status = -1;
    shell("/usr/bin/python3 -c 'import Xlib.display' 2>/dev/null", &status);
    return status == 0;
  }
  static void TearDownTestSuite() {
    stop_process(&openbox_);
    x_server_.reset();
    display_.clear();
  }

  void SetUp() override {
    VISTARO_NEEDS(no_x_.empty(), no_x_);
    VISTARO_NEEDS(harness::installed("/usr/bin/xdotool"), "xdotool");
    VISTARO_NEEDS(harness::installed("/usr/bin/xwd"), "xwd (package x11-apps)");
    temp_.emplace();
    dir_ = temp_->path();
    write_quadrants((dir_ / "quads.gif").string());
  }
  void TearDown() override { temp_.reset(); }
  // For the tests of what a window manager does.
  void need_window_manager() { VISTARO_NEEDS(no_window_manager_.empty(), no_window_manager_); }

  std::vector<std::string> env() const {
    return {"DISPLAY=" + display_, "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (dir_ / "audio.raw").string(),
            "SDL_DISKAUDIODELAY=5"};
  }
  std::unique_ptr<Child> start(const std::vector<std::string>& args, const std::string& in = "/dev/null",
                               int run_as = -1) {
    std::vector<std::string> argv = {vistaro_binary(), "--display=window"};
    argv.insert(argv.end(), args.begin(), args.end());
    return std::make_unique<Child>(argv, env(), dir_.string(), (dir_ / "out.txt").string(), (dir_ / "err.txt").string(),
                                   in, run_as);
  }
  std::string err() const { return read_file((dir_ / "err.txt").string()); }
  static std::string x(const std::string& command) {
    return shell("DISPLAY=" + display_ + " " + command + " 2>/dev/null");
  }
  static int x_status(const std::string& command) {
    int status = -1;
    shell("DISPLAY=" + display_ + " /usr/bin/python3 " + scripts_dir() + "/x_window.py " + command + " 2>/dev/null",
          &status);
    return status;
  }
  // The window of `pid`, once it is mapped.
  std::string window_of(pid_t pid) {
    std::string id;
    eventually(
        [&] {
          const std::string out = x("xdotool search --onlyvisible --pid " + std::to_string(pid));
          id = out.substr(0, out.find('\n'));
          return !id.empty();
        },
        60);
    return id;
  }
  // What x_window.py says of the window: mapped, iconic, states, title, x,
  // y, w, h (the client area on the screen), frame_*, screen_*, work_*.
  std::map<std::string, std::string> info(const std::string& window) {
    std::map<std::string, std::string> fields;
    const std::string out = x("/usr/bin/python3 " + scripts_dir() + "/x_window.py info " + window);
    size_t at = 0;
    while (at < out.size()) {
      const size_t end = std::min(out.find('\n', at), out.size());
      const std::string line = out.substr(at, end - at);
      const size_t eq = line.find('=');
      if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
      at = end + 1;
    }
    return fields;
  }
  static std::string field(const std::map<std::string, std::string>& fields, const std::string& key) {
    const auto it = fields.find(key);
    return it == fields.end() ? std::string() : it->second;
  }
  static int number(const std::map<std::string, std::string>& fields, const std::string& key) {
    const auto it = fields.find(key);
    return it == fields.end() || it->second.empty() ? -1 : std::stoi(it->second);
  }
  // Polls the window's state until `condition` holds of it (a minute at most).
  template <typename F>
  std::map<std::string, std::string> wait_for(const std::string& window, F condition) {
    std::map<std::string, std::string> fields;
    eventually(
        [&] {
          fields = info(window);
          return condition(fields);
        },
        60);
    return fields;
  }
  std::optional<Dump> grab(const std::string& window) { return parse_xwd(x("xwd -silent -id " + window)); }
  // Grabs the window until `drawn` holds of its pixels (a minute at most).
  template <typename F>
  std::optional<Dump> grab_until(const std::string& window, F drawn) {
    std::optional<Dump> dump;
    const bool ok = eventually(
        [&] {
          dump = grab(window);
          return dump.has_value() && drawn(*dump);
        },
        60);
    return ok ? dump : std::nullopt;
  }
  // Keys as a keyboard types them (XTEST), to the window made active first.
  // Under openbox a key sent to the window itself (xdotool key --window, an
  // XSendEvent when the window does not hold the focus at that moment) is now
  // and then never seen by the viewer, so the tests with a window manager
  // type every key this way.
  void type_keys(const std::string& window, const std::string& keys) {
    x("xdotool windowactivate --sync " + window + " key --clearmodifiers " + keys);
  }
  // The same with the input focus given to the window directly, which needs
  // no window manager (or one of the tests' own).
  void focus_and_type(const std::string& window, const std::string& keys) {
    x("xdotool windowfocus --sync " + window + " key --clearmodifiers " + keys);
  }
  // The key that ends a run: typed as above (through the window manager
  // where one runs), never with xdotool key --window. That one types through
  // XTEST only while the window holds the focus, so for a window that closes
  // on the key press the release goes as an XSendEvent to a window gone: the
  // key stays down on the server and repeats into the next test's window.
  void type_last_key(const std::string& window, const std::string& keys) {
    if (window_manager_)
      type_keys(window, keys);
    else
      focus_and_type(window, keys);
  }

  static inline std::unique_ptr<XServer> x_server_;
  static inline pid_t openbox_ = -1;
  static inline bool window_manager_ = false;
  static inline std::string no_x_, no_window_manager_;
  static inline std::string display_;
  std::optional<harness::TempDir> temp_;
  fs::path dir_;  // temp_'s folder: the run's current folder
};

// The centre of image pixel (px, py) of a 320x200 mode in a window of the
// dump's size, where the picture is fitted with the 4:3 shape.
inline std::pair<int, int> window_point(const Dump& d, int px, int py) {
  double w = d.width, h = d.width * 3.0 / 4.0;
  if (h > d.height) {
    h = d.height;
    w = h * 4.0 / 3.0;
  }
  const double x0 = (d.width - w) / 2, y0 = (d.height - h) / 2;
  return {int(x0 + (px + 0.5) * w / 320), int(y0 + (py + 0.5) * h / 200)};
}

}  // namespace frontend_test
