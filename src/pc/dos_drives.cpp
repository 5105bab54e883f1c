/*
 * Maps drive letters and DOS paths onto host folders or fixed sets of files, with a current
 * directory for each drive. A directory is a chain of steps holding a host name and a DOS name:
 * host paths are joined from the first, directory text from the second. resolve_parent splits a
 * path and walks its folders through step, which asks lookup for each name. lookup tries cheap
 * answers before it lists a folder through cache_. The constructor records the way to the start
 * folder in start_steps_, so that lookup can go back there even through a parent that cannot be
 * read.
 */
#include "pc/dos_drives.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "pc/dos_names.h"
#include "pc/machine.h"

namespace pc {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

std::string canonical(const std::string& path) {
  char resolved[PATH_MAX];
  // realpath also resolves links and "..", so that roots and the start folder can be compared as
  // plain text in steps_below.
  if (realpath(path.c_str(), resolved) != nullptr) return resolved;
  // A folder that does not exist (yet): as given, without trailing slashes.
  std::string kept = path;
  while (kept.size() > 1 && kept.back() == '/') kept.pop_back();
  return kept.empty() ? std::string(1, '/') : kept;
}

std::string host_current_directory() {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) != nullptr) return buffer;
  return "/";
}

// The host steps of `path` below `root`, or false when `root` does not
// contain it.
bool steps_below(const std::string& root, const std::string& path, std::vector<std::string>* steps) {
  std::string_view rest(path);
  if (root == "/" && (path.empty() || path.front() != '/'))
    return false;  // "." (a folder too deep to name) is no step of it
  if (root != "/") {
    if (rest.substr(0, root.size()) != root) return false;
    rest.remove_prefix(root.size());
    // The prefix must end at a step: below root /home/a, the path /home/ab leaves "b" and is
    // refused, while /home/a/b leaves "/b" and gives the one step b.
    if (!rest.empty() && rest.front() != '/') return false;
  }
  steps->clear();
  while (!rest.empty()) {
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    const size_t end = rest.find('/');
    const std::string_view name = rest.substr(0, end);
    if (!name.empty()) steps->emplace_back(name);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
  }
  return true;
}

// The host still has what the listing said: the name, of the same kind.
bool still_there(const std::string& folder, const DirEntry& entry) {
  struct stat st;
  // stat follows links, so a link counts as the kind of its target, and a dangling link as gone.
  if (stat(join_host_path(folder, entry.host).c_str(), &st) != 0) return false;
  switch (entry.kind) {
    case DirEntry::Kind::file: return S_ISREG(st.st_mode);
    case DirEntry::Kind::directory: return S_ISDIR(st.st_mode);
    case DirEntry::Kind::other: return !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
  }
  return false;
}

}  // namespace

// Running out of file handles or memory says nothing about whether a file exists, so it is
// reported as a host failure and not passed on as "not found". Other errors return to the caller.
void fail_if_host_exhausted(int error, const char* what, const std::string& path) {
  if (error != EMFILE && error != ENFILE && error != ENOMEM) return;
  fail_host(std::string("vistaro: cannot ") + what + " " + path + ": " + std::strerror(error));
}

Drives::Drives(const std::map<char, std::string>& folders, const std::string& start_folder,
               const std::map<char, std::vector<std::string>>& file_sets) {
  // C: exists from the start, with the host's root folder. An entry for C in `folders` replaces
  // that root, and a file set for C is skipped because the letter is taken.
  drives_.emplace('C', Drive{std::string(1, '/'), {}, nullptr});
  for (const auto& [letter, folder] : folders) {
    const char upper = dosname::upper(std::string_view(&letter, 1))[0];
    if (upper < 'A' || upper > 'Z') continue;
    drives_[upper].root = canonical(folder);
  }
  for (const auto& [letter, files] : file_sets) {
    const char upper = dosname::upper(std::string_view(&letter, 1))[0];
    if (upper < 'A' || upper > 'Z' || drives_.count(upper) != 0) continue;
    drives_[upper].files = Listing::of_files(files);
  }
  const std::string start = canonical(start_folder.empty() ? host_current_directory() : start_folder);

  char best = 0;
  std::vector<std::string> best_steps, steps;
  for (const auto& [letter, drive] : drives_) {
    if (drive.files != nullptr) continue;  // no host folder contains it
    if (!steps_below(drive.root, start, &steps)) continue;
    // The deepest root that contains the start folder wins: with C: at / and D: at /home/u/dos, a
    // start in /home/u/dos/src selects D: with the one step src. Equal roots keep the drive met
    // first.
    if (best == 0 || drive.root.size() > drives_[best].root.size()) {
      best = letter;
      best_steps = steps;
    }
  }
  if (best == 0) return;  // C: at its root
  current_ = best;
  DosDir dir;
  for (const auto& name : best_steps) {
    // Most steps are valid 8.3 names: those need no listing of their folder.
    const std::string folder = host_path(best, dir);
    DosDir::Step s{name, plain_name_in(folder, name)};
    if (s.dos.empty()) {
      if (auto list = listing(best, dir)) {
        // find may also match by DOS name, so the host name is compared too: another file's alias
        // must not be given to this step.
        if (const DirEntry* e = list->find(name); e != nullptr && e->host == name) s.dos = e->dos;
      }
    }
    // A parent the host may pass through but not read (mode 711): the way
    // back to the start folder still goes through it.
    if (s.dos.empty()) s.dos = dosname::assign({name}).front();
    // Keyed by the parent's host path, so that start_step and lookup can find the step again from
    // the folder they are in.
    start_steps_[folder] = s;
    dir.steps.push_back(std::move(s));
  }
  drives_[best].current = std::move(dir);
}

void Drives::select(char letter) {
  if (exists(letter)) current_ = letter;
}

// Counts from A = 1 and reports at least 5 (E:). With C: alone the count is 3 and the answer 5;
// with H: as the highest it is 8.
uint8_t Drives::last_drive() const {
  const char highest = drives_.rbegin()->first;
  return static_cast<uint8_t>(std::max(highest - 'A' + 1, 5));
}

// Has neither drive letter nor leading backslash; a drive at its root gives an empty text. The
// letter must exist, since at() throws otherwise.
std::string Drives::directory_text(char letter) const {
  std::string text;
  for (const auto& s : drives_.at(letter).current.steps) {
    if (!text.empty()) text += '\\';
    text += s.dos;
  }
  return text;
}

std::string Drives::host_path(char letter, const DosDir& dir) const {
  std::string path = drives_.at(letter).root;
  for (const auto& s : dir.steps) path = join_host_path(path, s.host);
  return path;
}

// A drive made of a file set has just a root: a directory below it gives null, and `error` is then
// left unset.
std::shared_ptr<const Listing> Drives::listing(char letter, const DosDir& dir, int* error) {
  if (const auto& files = drives_.at(letter).files) return dir.steps.empty() ? files : nullptr;
  return cache_.get(host_path(letter, dir), error);
}

// A file set has no folder to join the name to, so the path comes from the set's own entry with
// the same DOS name; without one it is empty.
std::string Drives::entry_path(char letter, const DosDir& dir, const DirEntry& entry) const {
  if (const auto& files = drives_.at(letter).files) {
    const DirEntry* own = files->find(entry.dos);
    return own != nullptr ? files->path_of(*own) : std::string();
  }
  return join_host_path(host_path(letter, dir), entry.host);
}

std::optional<DirEntry> Drives::lookup(char letter, const DosDir& dir, std::string_view name) {
  if (const auto& files = drives_.at(letter).files) {
    const DirEntry* e = dir.steps.empty() ? files->find(name) : nullptr;
    if (e == nullptr) return std::nullopt;
    return *e;
  }
  const std::string folder = host_path(letter, dir);
  // The way back to the start folder (as a program that saved its directory
  // takes at the end) needs no listing of the folders above it.
  if (!cache_.holds(folder)) {
    if (auto step = start_step(folder, name)) return step;
  }
  // `told` separates a sure "no such entry", which ends the search here, from "cannot tell", which
  // goes on to a listing.
  if (Direct direct = direct_lookup(letter, dir, name); direct.told) return std::move(direct.entry);
  int error = 0;
  // The last listing may be out of date. A hit counts once the host confirms it; a miss proves
  // nothing, as the file may be newer, and leads to the second look.
  if (auto list = cache_.last(folder, &error)) {
    if (const DirEntry* e = list->find(name); e != nullptr && still_there(folder, *e)) return *e;
    list = cache_.get(folder, &error);  // changed since: look again
    if (list != nullptr) {
      if (const DirEntry* e = list->find(name)) return *e;
      return std::nullopt;
    }
  }
  fail_if_host_exhausted(error, "read the folder", folder);
  // Past this point the folder exists but may not be read. Names in it can still be reachable, so
  // the known start step and then the exact host name are tried.
  if (error != EACCES) return std::nullopt;
  if (const auto it = start_steps_.find(folder); it != start_steps_.end()) {
    const DosDir::Step& s = it->second;
    if (s.host == name || s.dos == dosname::upper(name)) return DirEntry{s.host, s.dos, DirEntry::Kind::directory};
  }
  struct stat st;
  const std::string exact(name);
  if (!exact.empty() && stat(join_host_path(folder, exact).c_str(), &st) == 0) {
    const auto kind = S_ISREG(st.st_mode)   ? DirEntry::Kind::file
                      : S_ISDIR(st.st_mode) ? DirEntry::Kind::directory
                                            : DirEntry::Kind::other;
    return DirEntry{exact, dosname::assign({exact}).front(), kind, exact.front() == '.'};
  }
  // Keeps the reason for this miss, which the empty result alone cannot tell from a missing file.
  blocked_error_ = error;
  blocked_folder_ = folder;
  return std::nullopt;
}

// Answers for a plain 8.3 name without listing the folder. An empty Direct means the caller must
// use a listing: for wildcards, names that are not plain, and folders whose listing is already
// cached.
Drives::Direct Drives::direct_lookup(char letter, const DosDir& dir, std::string_view name) {
  if (drives_.at(letter).files != nullptr || name.find_first_of("*?") != std::string_view::npos) return {};
  std::string dos = dosname::plain(name);
  if (dos.empty()) return {};
  const std::string folder = host_path(letter, dir);
  if (cache_.holds(folder)) return {};
  const auto variants = case_variants(folder, name);
  if (!variants) return {};
  // No entry in any case: the name is nobody's, unless it is an alias.
  if (variants->empty()) return name.find('~') == std::string_view::npos ? Direct{true, std::nullopt} : Direct{};
  // The first in sorted order bears the 8.3 name; another, exactly named,
  // is found by its host name under an alias that only a listing gives.
  const std::string& first = variants->front();
  // With README.TXT and readme.txt side by side, the choice is left to the listing.
  if (variants->size() > 1) return {};
  struct stat st;
  // Stays `other` when stat fails, as for a dangling link: the name is there but opens as neither
  // file nor folder.
  DirEntry::Kind kind = DirEntry::Kind::other;
  if (stat(join_host_path(folder, first).c_str(), &st) == 0)
    kind = S_ISREG(st.st_mode) ? DirEntry::Kind::file : S_ISDIR(st.st_mode) ? DirEntry::Kind::directory : kind;
  return {true, DirEntry{first, std::move(dos), kind, false}};
}

// Wildcards work in the last part of `filespec` alone, because step refuses them in folder names.
// A bad drive or folder gives an empty list, the same as no match.
std::vector<std::string> Drives::files_matching(std::string_view filespec) {
  char letter = 0;
  DosDir dir;
  std::string name;
  if (!resolve_parent(filespec, &letter, &dir, &name)) return {};
  const auto list = listing(letter, dir);
  if (list == nullptr) return {};
  std::vector<std::string> paths;
  for (const DirEntry* entry : list->ordinary_files_matching(dosname::Pattern(name)))
    paths.push_back(entry_path(letter, dir, *entry));
  return paths;
}

std::optional<DirEntry> Drives::start_step(const std::string& folder, std::string_view name) const {
  const auto it = start_steps_.find(folder);
  if (it == start_steps_.end()) return std::nullopt;
  const DosDir::Step& s = it->second;
  struct stat st;
  if (s.host != name) {
    // Another entry named exactly so is what a listing finds first.
    if (s.dos != dosname::upper(name) || stat(join_host_path(folder, name).c_str(), &st) == 0) return std::nullopt;
  }
  const DirEntry entry{s.host, s.dos, DirEntry::Kind::directory, s.host.front() == '.'};
  // The step was recorded at construction; the folder may have been removed or replaced since.
  if (!still_there(folder, entry)) return std::nullopt;
  return entry;
}

// On failure `dir` is unchanged. ".." at the root fails instead of staying there, so a path cannot
// climb above the drive's root folder.
bool Drives::step(char letter, DosDir* dir, std::string_view name) {
  if (name == ".") return true;
  if (name == "..") {
    if (dir->steps.empty()) return false;
    dir->steps.pop_back();
    return true;
  }
  if (name.find_first_of("*?") != std::string_view::npos) return false;
  const auto entry = lookup(letter, *dir, name);
  if (!entry || entry->kind != DirEntry::Kind::directory) return false;
  dir->steps.push_back({entry->host, entry->dos});
  return true;
}

// For D:\GAMES\PIC\A.GIF, `letter` becomes D, `dir` the steps GAMES and PIC, and `last` A.GIF,
// which is not looked up and need not exist. On false the outputs may be partly filled: `dir`
// keeps the steps taken before the one that failed.
bool Drives::resolve_parent(std::string_view path, char* letter, DosDir* dir, std::string* last) {
  *letter = current_;
  if (path.size() >= 2 && path[1] == ':') {
    *letter = dosname::upper(path.substr(0, 1))[0];
    path.remove_prefix(2);
  }
  if (!exists(*letter)) return false;
  // Without a leading separator the path starts at the named drive's own current directory, so
  // D:A.GIF depends on where D: stands, not on the current drive.
  if (!path.empty() && is_separator(path.front())) {
    dir->steps.clear();
  } else {
    *dir = drives_.at(*letter).current;
  }
  size_t last_separator = std::string_view::npos;
  for (size_t i = 0; i < path.size(); ++i)
    if (is_separator(path[i])) last_separator = i;
  const std::string_view dir_part =
      last_separator == std::string_view::npos ? std::string_view{} : path.substr(0, last_separator);
  *last = std::string(last_separator == std::string_view::npos ? path : path.substr(last_separator + 1));
  size_t start = 0;
  while (start < dir_part.size()) {
    size_t end = start;
    while (end < dir_part.size() && !is_separator(dir_part[end])) ++end;
    // Empty parts are skipped, which covers the leading separator and doubled ones.
    if (end > start && !step(*letter, dir, dir_part.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

bool Drives::resolve_directory(std::string_view path, char* letter, DosDir* dir) {
  std::string last;
  if (!resolve_parent(path, letter, dir, &last)) return false;
  // An empty last part, as in "D:" or "SRC\", names the directory already reached. Otherwise the
  // last name must itself be a directory, and ".." works there too.
  return last.empty() || step(*letter, dir, last);
}

}  // namespace pc
