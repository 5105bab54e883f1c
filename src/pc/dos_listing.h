// One host directory as DOS sees it: its entries in sorted host-name order
// with their 8.3 names, and case-blind look-up by 8.3 name or host name.
// Listings are taken once and shared (a search keeps the listing it began
// with); the cache hands out the same listing while the directory is
// unchanged, so opening every file of a large directory stays linear.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pc/dos_names.h"

namespace pc {

struct DirEntry {
  enum class Kind : uint8_t { file, directory, other };  // other: FIFO, socket, device, broken link
  std::string host;                                      // the name in the host directory
  std::string dos;                                       // its 8.3 name (upper case, possibly an alias)
  Kind kind = Kind::other;
  bool hidden = false;  // a dot-file
};

class Listing {
 public:
  // Reads `host_dir`, keeping the aliases in `earlier` where still free;
  // null when it cannot be read, with errno's value in *error.
  static std::shared_ptr<const Listing> read(const std::string& host_dir, const dosname::Aliases& earlier = {},
                                             int* error = nullptr);
  // A listing of the host files at `paths`, in the order given, as if one
  // directory held them under their last path components. Only regular files
  // count as files; none is hidden.
  static std::shared_ptr<const Listing> of_files(const std::vector<std::string>& paths);

  const std::string& host_dir() const { return host_dir_; }
  // The host path of one of this listing's entries.
  std::string path_of(const DirEntry& entry) const;
  const std::vector<DirEntry>& entries() const { return entries_; }
  // The entry that `component` names: the exact host name, else the 8.3 name
  // (case-blind), else the host name case-blind (the first in sorted order).
  const DirEntry* find(std::string_view component) const;
  // The entries that a search with attribute 0 walks to for `pattern`:
  // ordinary files, not hidden, in this listing's order.
  std::vector<const DirEntry*> ordinary_files_matching(const dosname::Pattern& pattern) const;

 private:
  // Gives the entries their DOS names and builds the look-ups.
  void index(std::vector<std::string> names);

  std::string host_dir_;
  std::vector<DirEntry> entries_;
  std::vector<std::string> paths_;  // of_files: each entry's host path
  std::unordered_map<std::string, uint32_t> by_host_, by_dos_, by_folded_host_;
};

class ListingCache {
 public:
  // The listing of `host_dir`, reused while the directory has not changed;
  // null when it cannot be read, with errno's value in *error.
  std::shared_ptr<const Listing> get(const std::string& host_dir, int* error = nullptr);
  // The last listing taken of `host_dir`, even if the directory has changed
  // since, for a look-up that checks on the host what it finds (and takes
  // get() when that fails): opening file after file of a folder that
  // something else writes into then reads the folder once, not at each open.
  std::shared_ptr<const Listing> last(const std::string& host_dir, int* error = nullptr);
  // A listing of `host_dir` is held (not read here).
  bool holds(const std::string& host_dir) const;
  // Directory reads so far.
  uint32_t reads() const { return reads_; }

 private:
  struct Stamp {
    uint64_t device = 0, inode = 0;
    int64_t mtime_ns = 0, ctime_ns = 0;
    bool operator==(const Stamp&) const = default;
  };
  struct Slot {
    std::string host_dir;
    Stamp stamp;
    std::shared_ptr<const Listing> listing;
    bool settled = false;  // taken long enough after the last change to be trusted
  };
  // File system time stamps move in coarse steps, so a change made right
  // after a listing can leave the stamp as it was. A listing taken less than
  // this long after the directory's last change is not reused by get().
  static constexpr int64_t kSettledNs = 50000000;
  static constexpr size_t kSlots = 8;
  std::list<Slot> slots_;  // most recently used first
  // Every alias handed out, per directory, for as long as the machine runs.
  std::unordered_map<std::string, dosname::Aliases> aliases_;
  uint32_t reads_ = 0;
};

// The 8.3 name that a listing of `host_dir` gives its entry `name`, where
// that can be told without one: a valid 8.3 name keeps its upper-case form
// unless a case variant of it sorts before it, and a name without lower-case
// letters has no such variant, so the folder is not even read. Empty when
// only a full listing can tell (an alias, a variant that sorts first, a
// folder that cannot be read).
std::string plain_name_in(const std::string& host_dir, const std::string& name);

// The host names in `host_dir` that are `name` in some letter case, in a
// listing's sorted order, each found by a look-up of its own rather than by
// reading the folder; nothing when looking up every letter case would cost
// more than reading a folder of that size. Links count as entries of their
// own, as in a listing.
std::optional<std::vector<std::string>> case_variants(const std::string& host_dir, std::string_view name);

// `dir` + "/" + `name`, without doubling the slash of the root.
std::string join_host_path(const std::string& dir, std::string_view name);

}  // namespace pc
