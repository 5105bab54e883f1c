#include "frontend/screenshot.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "frontend/snapshot.h"

namespace frontend {

namespace {

// The picture goes to a temporary name first and is then linked to the
// first free number: link() never replaces a file that appeared meanwhile.
Screenshot save_in(const pc::Adapter& adapter, const std::string& folder) {
  const std::string temporary = folder + "/.vistaro-screenshot-" + std::to_string(getpid()) + ".png";
  const PngWrite written = write_png_snapshot(adapter, temporary);
  if (!written.ok) return {{}, folder + ": " + written.error};
  Screenshot result{{}, folder + ": every name up to vistaro-9999.png is taken"};
  for (int n = 1; n <= 9999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/vistaro-%04d.png", n);
    const std::string path = folder + name;
    if (link(temporary.c_str(), path.c_str()) == 0) {
      result = {path, {}};
      break;
    }
    if (errno != EEXIST) {
      result = {{}, folder + ": " + std::strerror(errno)};
      break;
    }
  }
  unlink(temporary.c_str());
  return result;
}

}  // namespace

Screenshot save_screenshot(const pc::Adapter& adapter, const std::string& picture) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path current = fs::current_path(ec);
  std::vector<std::string> folders;
  if (!picture.empty()) {
    const fs::path parent = fs::path(picture).parent_path();
    folders.push_back(parent.empty() ? current.string() : parent.string());
  }
  if (!ec && (folders.empty() || !fs::equivalent(folders.front(), current, ec))) folders.push_back(current.string());
  if (folders.empty()) folders.push_back(".");
  std::string errors;
  for (const std::string& folder : folders) {
    Screenshot attempt = save_in(adapter, folder);
    if (!attempt.path.empty()) return attempt;
    errors += (errors.empty() ? "" : "; ") + attempt.error;
  }
  return {{}, errors};
}

}  // namespace frontend
