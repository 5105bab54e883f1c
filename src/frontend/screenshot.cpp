#include "frontend/screenshot.h"

#include <unistd.h>

#include <cstdio>

#include "frontend/snapshot.h"

namespace frontend {

std::string save_screenshot(const pc::Adapter& adapter, const std::string& dir) {
  const std::string folder = dir.empty() ? std::string(".") : dir;
  for (int n = 1; n <= 9999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/vistaro-%04d.png", n);
    const std::string path = folder + name;
    if (access(path.c_str(), F_OK) == 0) continue;  // never overwrite a picture
    std::string error;
    return write_png_snapshot(adapter, path, &error) ? path : std::string();
  }
  return {};
}

}  // namespace frontend
