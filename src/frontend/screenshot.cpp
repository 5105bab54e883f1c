/*
 * Tries the picture's folder first and the current folder second, and stops at the first save that
 * works. If none does, the reasons are joined with "; ".
 */
#include "frontend/screenshot.h"

#include <filesystem>
#include <vector>

#include "frontend/snapshot.h"

namespace frontend {

namespace {

Screenshot save_in(const pc::Screen& adapter, const std::string& folder) {
  const PngWrite written = write_png_snapshot(adapter, NumberedNames{folder, "vistaro-", 1, 9999});
  if (written.ok) return {written.path, {}};
  if (written.every_name_taken) return {{}, folder + ": every name up to vistaro-9999.png is taken"};
  return {{}, folder + ": " + written.error};
}

}  // namespace

Screenshot save_screenshot(const pc::Screen& adapter, const std::string& picture) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path current = fs::current_path(ec);
  std::vector<std::string> folders;
  if (!picture.empty()) {
    const fs::path parent = fs::path(picture).parent_path();
    // A bare file name has no parent path, so its folder is the current one.
    folders.push_back(parent.empty() ? current.string() : parent.string());
  }
  // The same folder is not tried twice. If the comparison fails, as for a missing folder,
  // equivalent gives false and the current folder is still tried.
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
