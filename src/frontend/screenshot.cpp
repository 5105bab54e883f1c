#include "frontend/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "frontend/fd_io.h"
#include "frontend/png_memory.h"

namespace frontend {

std::string save_screenshot(const Frame& frame, const std::string& dir) {
  const std::vector<uint8_t> png = encode_png(frame);
  if (png.empty()) return {};
  const std::string folder = dir.empty() ? std::string(".") : dir;
  for (int n = 1; n <= 9999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/vistaro-%04d.png", n);
    const std::string path = folder + name;
    // O_EXCL: never overwrite a picture that is already there.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return {};
    }
    const bool ok = write_all(fd, png.data(), png.size());
    close(fd);
    if (!ok) {
      unlink(path.c_str());
      return {};
    }
    return path;
  }
  return {};
}

}  // namespace frontend
