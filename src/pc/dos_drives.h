// The drives of the emulated DOS over host folders, each with its own current
// directory, and the resolution of DOS paths (drive prefix, backslash or
// slash, "." and "..") component by component against the host listings.
// Nothing here changes the host's own current directory.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos_listing.h"

namespace pc {

// A directory below a drive's root: each step's host name and 8.3 name.
struct DosDir {
  struct Step {
    std::string host, dos;
  };
  std::vector<Step> steps;
};

class Drives {
 public:
  // `folders`: letter -> host folder; C: is the host root unless mapped.
  // The current drive and its directory are those of `start_folder` (empty:
  // the host's current directory): the drive with the deepest folder that
  // contains it; C: at its root when none does.
  Drives(const std::map<char, std::string>& folders, const std::string& start_folder);

  bool exists(char letter) const { return drives_.count(letter) != 0; }
  char current() const { return current_; }
  // Only a drive that exists becomes current.
  void select(char letter);
  // One past the highest drive letter, at least E: (DOS's LASTDRIVE).
  uint8_t last_drive() const;

  // "PICS\SUB" (upper-case 8.3 steps, "" for the root) of an existing drive.
  std::string directory_text(char letter) const;
  const DosDir& directory(char letter) const { return drives_.at(letter).current; }
  void set_directory(char letter, DosDir dir) { drives_.at(letter).current = std::move(dir); }

  // Splits `path` into its drive (current when not given), its directory
  // (resolved: every step an existing directory) and the text behind the last
  // separator (not looked up). False when the drive does not exist or a
  // directory step cannot be found.
  bool resolve_parent(std::string_view path, char* letter, DosDir* dir, std::string* last);
  // The whole of `path` as a directory.
  bool resolve_directory(std::string_view path, char* letter, DosDir* dir);

  std::string host_path(char letter, const DosDir& dir) const;
  std::shared_ptr<const Listing> listing(char letter, const DosDir& dir);
  ListingCache& cache() { return cache_; }

 private:
  struct Drive {
    std::string root;  // host folder, canonical where it exists
    DosDir current;
  };
  // Applies one path step to `dir`; false when it leads nowhere.
  bool step(char letter, DosDir* dir, std::string_view name);

  std::map<char, Drive> drives_;
  char current_ = 'C';
  ListingCache cache_;
};

}  // namespace pc
