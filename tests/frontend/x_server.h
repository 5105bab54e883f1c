// A private X server for a test (Xvfb on a display number that it picks
// itself, so that tests running at once never share one) and screenshots
// of it (xwd's dump read into pixels).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "frontend/process.h"

namespace frontend_test {

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

struct Screenshot {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  Rgb at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// An X window dump (xwd) of 32-bit pixels with 8 bits per channel: the
// header's fields are big-endian, the pixels in the dump's byte order.
inline std::optional<Screenshot> parse_xwd(const std::string& bytes) {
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
  Screenshot s;
  s.width = int(width);
  s.height = int(height);
  s.pixels.resize(size_t(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const unsigned char*>(bytes.data()) + data + size_t(y) * bytes_per_line;
    for (uint32_t x = 0; x < width; ++x) {
      const unsigned char* p = row + x * 4;
      const uint32_t v = byte_order == 0 ? (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0])
                                         : (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
      s.pixels[size_t(y) * width + x] = {int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)};
    }
  }
  return s;
}

class XServer {
 public:
  // Starts Xvfb with one screen of `width` x `height` at 24 bits and a black
  // root window; display() is empty when that failed.
  XServer(int width, int height) {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const int null_fd = open("/dev/null", O_RDWR);
      dup2(null_fd, 0);
      dup2(null_fd, 1);
      dup2(null_fd, 2);
      const std::string fd = std::to_string(fds[1]);
      const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-br", "-nolisten",
            "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // Xvfb writes the display number once it accepts clients.
    std::string number;
    eventually([&] {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 0) <= 0) return false;
      char buffer[16];
      const ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n <= 0) return true;  // ended without a number
      number.append(buffer, size_t(n));
      return number.find('\n') != std::string::npos;
    });
    close(fds[0]);
    if (const size_t end = number.find('\n'); end != std::string::npos && end > 0)
      display_ = ":" + number.substr(0, end);
  }
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& display() const { return display_; }

  std::optional<Screenshot> screenshot() const {
    return parse_xwd(shell("xwd -root -silent -display " + display_ + " 2>/dev/null"));
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace frontend_test
