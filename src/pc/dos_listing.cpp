/*
 * Turns host folders into in-memory listings whose entries carry both a host name and an 8.3 name,
 * and keeps recent listings in a cache. A read collects and sorts the entries, has the 8.3 names
 * assigned in that order and builds the look-up indexes last. The cache compares a folder's
 * identity and times before get reuses a listing, while last skips that check. Aliases are kept
 * per folder apart from the listings, so they outlast an evicted one.
 */
#include "pc/dos_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "pc/dos_names.h"

namespace pc {

namespace {

// case_variants: names of more letters are left to a listing; more than
// kCheapCaseVariants look-ups only in a folder whose size on the host says
// that it holds thousands of entries.
constexpr size_t kMaxCaseVariantLetters = 11;
// Reached at six letters: "readme" makes 64 variants and is tried in a folder of any size,
// "readme.txt" makes 512 and needs a large one.
constexpr uint32_t kCheapCaseVariants = 64;
constexpr off_t kLargeFolderBytes = 64 * 1024;

DirEntry::Kind kind_of_mode(mode_t mode) {
  if (S_ISREG(mode)) return DirEntry::Kind::file;
  if (S_ISDIR(mode)) return DirEntry::Kind::directory;
  return DirEntry::Kind::other;
}

}  // namespace

std::string join_host_path(const std::string& dir, std::string_view name) {
  std::string path = dir;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

// Gives the plain name only if no other spelling in the folder that differs just in letter case
// sorts before `name`. With "README.TXT" and "Readme.txt" present, the first keeps it and the
// second gets an empty string, since capitals sort first. A folder that cannot be opened also
// gives an empty string.
std::string plain_name_in(const std::string& host_dir, const std::string& name) {
  std::string plain = dosname::plain(name);
  if (plain.empty() || plain == name) return plain;
  if (const auto variants = case_variants(host_dir, name)) {
    return !variants->empty() && variants->front() < name ? std::string() : plain;
  }
  DIR* dir = opendir(host_dir.c_str());
  if (dir == nullptr) return {};
  while (const dirent* e = readdir(dir)) {
    const std::string_view other(e->d_name);
    if (other < name && dosname::same_folded(other, name)) {
      plain.clear();
      break;
    }
  }
  closedir(dir);
  return plain;
}

// The spellings of `name` that exist in the folder, in byte order. No value means undecided, so
// the caller must scan; an empty vector means that none was found.
std::optional<std::vector<std::string>> case_variants(const std::string& host_dir, std::string_view name) {
  std::vector<size_t> letters;
  for (size_t i = 0; i < name.size(); ++i)
    if ((name[i] >= 'a' && name[i] <= 'z') || (name[i] >= 'A' && name[i] <= 'Z')) letters.push_back(i);
  if (letters.size() > kMaxCaseVariantLetters) return std::nullopt;
  const uint32_t count = uint32_t{1} << letters.size();
  const int dir_fd = open(host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return std::nullopt;
  struct stat st;
  // A look-up costs about what reading a few entries does: many letter
  // cases are worth looking up one by one only in a large folder.
  if (count > kCheapCaseVariants && (fstat(dir_fd, &st) != 0 || st.st_size < kLargeFolderBytes)) {
    close(dir_fd);
    return std::nullopt;
  }
  std::vector<std::string> found;
  std::string variant(name);
  // Each bit of the mask sets the case of one letter: for "a1b", mask 2 gives "a1B". Other
  // characters stay as they are.
  for (uint32_t mask = 0; mask < count; ++mask) {
    for (size_t bit = 0; bit < letters.size(); ++bit) {
      const char c = name[letters[bit]];
      const char lower = static_cast<char>(c | 0x20);
      variant[letters[bit]] = (mask >> bit) & 1 ? static_cast<char>(lower - 'a' + 'A') : lower;
    }
    // Not following links lets a dangling link count, since its name is taken all the same.
    if (fstatat(dir_fd, variant.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) found.push_back(variant);
  }
  close(dir_fd);
  std::sort(found.begin(), found.end());
  return found;
}

std::shared_ptr<const Listing> Listing::read(const std::string& host_dir, const dosname::Aliases& earlier, int* error) {
  DIR* dir = opendir(host_dir.c_str());
  if (dir == nullptr) {
    if (error != nullptr) *error = errno;
    return nullptr;
  }
  auto listing = std::make_shared<Listing>();
  listing->host_dir_ = host_dir;
  const int dir_fd = dirfd(dir);
  while (const dirent* e = readdir(dir)) {
    const std::string_view name(e->d_name);
    if (name == "." || name == "..") continue;
    DirEntry entry;
    entry.host = std::string(name);
    entry.hidden = name.front() == '.';
    switch (e->d_type) {
      case DT_REG: entry.kind = DirEntry::Kind::file; break;
      case DT_DIR: entry.kind = DirEntry::Kind::directory; break;
      case DT_LNK:
      case DT_UNKNOWN: {
        // Links count as what they point to.
        struct stat st;
        // Flag 0 follows the link; one that leads nowhere becomes `other`.
        entry.kind = fstatat(dir_fd, e->d_name, &st, 0) == 0 ? kind_of_mode(st.st_mode) : DirEntry::Kind::other;
        break;
      }
      default: entry.kind = DirEntry::Kind::other; break;
    }
    listing->entries_.push_back(std::move(entry));
  }
  closedir(dir);

  auto& entries = listing->entries_;
  // Sorting before names are assigned makes the result independent of the order in which the host
  // returns entries.
  std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.host < b.host; });
  std::vector<std::string> hosts;
  hosts.reserve(entries.size());
  for (const auto& e : entries) hosts.push_back(e.host);
  listing->index(dosname::assign(hosts, earlier));
  return listing;
}

// Entries stay in the order of `paths`, because path_of finds a path by its entry's position. A
// missing or non-regular file keeps its place as `other`.
std::shared_ptr<const Listing> Listing::of_files(const std::vector<std::string>& paths) {
  auto listing = std::make_shared<Listing>();
  std::vector<std::string> hosts;
  hosts.reserve(paths.size());
  for (const auto& path : paths) {
    DirEntry entry;
    const size_t slash = path.find_last_of('/');
    entry.host = slash == std::string::npos ? path : path.substr(slash + 1);
    struct stat st;
    entry.kind = stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? DirEntry::Kind::file : DirEntry::Kind::other;
    hosts.push_back(entry.host);
    listing->entries_.push_back(std::move(entry));
  }
  listing->paths_ = paths;
  listing->index(dosname::assign(hosts));
  return listing;
}

// `names` must run parallel to entries_, which must not be reordered afterwards: the indexes store
// positions.
void Listing::index(std::vector<std::string> names) {
  by_host_.reserve(entries_.size());
  by_dos_.reserve(entries_.size());
  by_folded_host_.reserve(entries_.size());
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    entries_[i].dos = std::move(names[i]);
    by_host_.emplace(entries_[i].host, i);
    by_dos_.emplace(entries_[i].dos, i);
    // The first entry keeps a folded name that several share, so in a sorted listing "README" wins
    // over "readme".
    by_folded_host_.try_emplace(dosname::upper(entries_[i].host), i);
  }
}

// For a listing made from paths, `entry` must be a reference into this listing's own entries, not
// a copy, as its address gives the index.
std::string Listing::path_of(const DirEntry& entry) const {
  if (paths_.empty()) return join_host_path(host_dir_, entry.host);
  return paths_[static_cast<size_t>(&entry - entries_.data())];
}

// An exact host name goes first, so "readme" finds that file even where "README" exists too. The
// result points into this listing and lives only as long as it.
const DirEntry* Listing::find(std::string_view component) const {
  if (auto it = by_host_.find(std::string(component)); it != by_host_.end()) return &entries_[it->second];
  const std::string folded = dosname::upper(component);
  if (auto it = by_dos_.find(folded); it != by_dos_.end()) return &entries_[it->second];
  if (auto it = by_folded_host_.find(folded); it != by_folded_host_.end()) return &entries_[it->second];
  return nullptr;
}

std::vector<const DirEntry*> Listing::ordinary_files_matching(const dosname::Pattern& pattern) const {
  std::vector<const DirEntry*> found;
  for (const DirEntry& entry : entries_)
    if (entry.kind == DirEntry::Kind::file && !entry.hidden && pattern.matches(entry.dos, entry.host))
      found.push_back(&entry);
  return found;
}

bool ListingCache::holds(const std::string& host_dir) const {
  return std::any_of(slots_.begin(), slots_.end(), [&](const Slot& slot) { return slot.host_dir == host_dir; });
}

// A cached listing comes back without a look at the host and may be stale; only a miss goes
// through get.
std::shared_ptr<const Listing> ListingCache::last(const std::string& host_dir, int* error) {
  for (auto it = slots_.begin(); it != slots_.end(); ++it) {
    if (it->host_dir != host_dir) continue;
    slots_.splice(slots_.begin(), slots_, it);
    return slots_.front().listing;
  }
  return get(host_dir, error);
}

std::shared_ptr<const Listing> ListingCache::get(const std::string& host_dir, int* error) {
  struct stat st;
  // Set beforehand because a successful stat of something that is no directory reports no error of
  // its own.
  errno = ENOTDIR;
  if (stat(host_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (error != nullptr) *error = errno;  // ENOTDIR when it is no directory
    return nullptr;
  }
  // Taken before the folder is read, so a change during the reading shows up as a different stamp
  // next time.
  const Stamp stamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                    int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec,
                    int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec};
  for (auto it = slots_.begin(); it != slots_.end(); ++it) {
    if (it->host_dir != host_dir) continue;
    if (it->stamp == stamp && it->settled) {
      slots_.splice(slots_.begin(), slots_, it);
      return slots_.front().listing;
    }
    // Drops the outdated or unsettled slot, so that a folder never has two.
    slots_.erase(it);
    break;
  }
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const int64_t read_ns = int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
  dosname::Aliases& aliases = aliases_[host_dir];
  ++reads_;
  auto listing = Listing::read(host_dir, aliases, error);
  if (listing == nullptr) return nullptr;
  // Only names that differ from the upper-cased host name are remembered: "Readme.txt" as
  // "README.TXT" needs no record.
  for (const auto& e : listing->entries())
    if (e.dos != dosname::upper(e.host)) aliases[e.host] = e.dos;
  // A folder changed just before the reading could change again within the same timestamp, so its
  // listing is not reused by get. A timestamp ahead of the clock gives a negative difference and
  // counts as unsettled too.
  const bool settled = read_ns - std::max(stamp.mtime_ns, stamp.ctime_ns) >= kSettledNs;
  slots_.push_front(Slot{host_dir, stamp, listing, settled});
  // Hits move to the front, so the last slot is the one unused longest. Holders of its shared
  // pointer, such as a running search, keep the listing alive.
  if (slots_.size() > kSlots) slots_.pop_back();
  return listing;
}

}  // namespace pc
