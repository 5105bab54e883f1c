// The drives of the emulated DOS over host folders, each with its own current
// directory, and the resolution of DOS paths (drive prefix, backslash or
// slash, "." and "..") component by component against the host listings.
// Nothing here changes the host's own current directory.
#pragma once

#include <map>
#include <memory>
#include <optional>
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
  // `folders`: letter -> host folder; C: is the host root unless mapped. The
  // folder "." is the host's current directory unresolved (for one too deep
  // for the host to name from its root), and so is the start folder ".".
  // `file_sets`: letter -> host files that the drive's root holds (and
  // nothing else), for a letter that `folders` does not map.
  // The current drive and its directory are those of `start_folder` (empty:
  // the host's current directory): the folder drive with the deepest folder
  // that contains it; C: at its root when none does.
  Drives(const std::map<char, std::string>& folders, const std::string& start_folder,
         const std::map<char, std::vector<std::string>>& file_sets = {});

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
  // The host path of an entry that a look-up in `dir` gave.
  std::string entry_path(char letter, const DosDir& dir, const DirEntry& entry) const;
  // A fresh listing of `dir`; null when it cannot be read, with errno's
  // value in *error.
  std::shared_ptr<const Listing> listing(char letter, const DosDir& dir, int* error = nullptr);
  ListingCache& cache() { return cache_; }
  const ListingCache& cache() const { return cache_; }

  // The entry that `name` names in `dir`: found in the folder's last listing
  // and checked on the host, else in a fresh listing. In a folder that the
  // host may pass through but not read (mode 711) a name given exactly, or a
  // step of the start folder, is still found. Nothing when it is not there.
  // Ends the run through fail_host when the host runs out of descriptors or memory.
  std::optional<DirEntry> lookup(char letter, const DosDir& dir, std::string_view name);
  // The host paths of the ordinary files that a search for `filespec` with
  // attribute 0 finds, in the order it finds them; empty when none.
  std::vector<std::string> files_matching(std::string_view filespec);

  // What a look-up of `name` in `dir` gives, told without reading the
  // folder where that is exact: a valid 8.3 name without wild cards that
  // names at most one entry in any letter case (that entry, under its 8.3
  // name), or none in any case and cannot be an alias. `told` is false where
  // only a listing can tell (a drive of files, a folder already listed).
  struct Direct {
    bool told = false;
    std::optional<DirEntry> entry;
  };
  Direct direct_lookup(char letter, const DosDir& dir, std::string_view name);

  // The errno value of the last look-up that found a folder it could not
  // read (0: none since clear_blocked()), and that folder.
  int blocked_error() const { return blocked_error_; }
  const std::string& blocked_folder() const { return blocked_folder_; }
  void clear_blocked() { blocked_error_ = 0; }

 private:
  struct Drive {
    std::string root;  // host folder, canonical where it exists
    DosDir current;
    std::shared_ptr<const Listing> files;  // a drive of host files: its root
  };
  // Applies one path step to `dir`; false when it leads nowhere.
  bool step(char letter, DosDir* dir, std::string_view name);

  std::map<char, Drive> drives_;
  char current_ = 'C';
  ListingCache cache_;
  // The step of `name` in `folder` that the start folder's path takes, when
  // it still leads to a directory; a name that some other entry bears
  // exactly is left to the listing.
  std::optional<DirEntry> start_step(const std::string& folder, std::string_view name) const;

  // Per host folder above the start folder: the start folder's step through
  // it (named at start, mostly without a listing of the folder).
  std::map<std::string, DosDir::Step> start_steps_;
  int blocked_error_ = 0;
  std::string blocked_folder_;
};

// Ends the run through fail_host for an errno value that says the host itself
// ran out of something (descriptors, memory), naming `what` failed on `path`.
void fail_if_host_exhausted(int error, const char* what, const std::string& path);

}  // namespace pc
