#include "pc/dos_drives.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "pc/dos_names.h"

namespace pc {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

std::string canonical(const std::string& path) {
  char resolved[PATH_MAX];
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
  if (root != "/") {
    if (rest.substr(0, root.size()) != root) return false;
    rest.remove_prefix(root.size());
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

}  // namespace

Drives::Drives(const std::map<char, std::string>& folders, const std::string& start_folder) {
  drives_.emplace('C', Drive{std::string(1, '/'), {}});
  for (const auto& [letter, folder] : folders) {
    const char upper = dosname::upper(std::string_view(&letter, 1))[0];
    if (upper < 'A' || upper > 'Z') continue;
    drives_[upper].root = canonical(folder);
  }
  const std::string start = canonical(start_folder.empty() ? host_current_directory() : start_folder);

  char best = 0;
  std::vector<std::string> best_steps, steps;
  for (const auto& [letter, drive] : drives_) {
    if (!steps_below(drive.root, start, &steps)) continue;
    if (best == 0 || drive.root.size() > drives_[best].root.size()) {
      best = letter;
      best_steps = steps;
    }
  }
  if (best == 0) return;  // C: at its root
  current_ = best;
  DosDir dir;
  for (const auto& name : best_steps) {
    DosDir::Step s{name, {}};
    if (auto list = listing(best, dir))
      if (const DirEntry* e = list->find(name); e != nullptr && e->host == name) s.dos = e->dos;
    if (s.dos.empty()) s.dos = dosname::assign({name}).front();  // an unreadable parent
    dir.steps.push_back(std::move(s));
  }
  drives_[best].current = std::move(dir);
}

void Drives::select(char letter) {
  if (exists(letter)) current_ = letter;
}

uint8_t Drives::last_drive() const {
  const char highest = drives_.rbegin()->first;
  return static_cast<uint8_t>(std::max(highest - 'A' + 1, 5));
}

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

std::shared_ptr<const Listing> Drives::listing(char letter, const DosDir& dir) {
  return cache_.get(host_path(letter, dir));
}

bool Drives::step(char letter, DosDir* dir, std::string_view name) {
  if (name == ".") return true;
  if (name == "..") {
    if (dir->steps.empty()) return false;
    dir->steps.pop_back();
    return true;
  }
  if (name.find_first_of("*?") != std::string_view::npos) return false;
  const auto list = listing(letter, *dir);
  if (list == nullptr) return false;
  const DirEntry* entry = list->find(name);
  if (entry == nullptr || entry->kind != DirEntry::Kind::directory) return false;
  dir->steps.push_back({entry->host, entry->dos});
  return true;
}

bool Drives::resolve_parent(std::string_view path, char* letter, DosDir* dir, std::string* last) {
  *letter = current_;
  if (path.size() >= 2 && path[1] == ':') {
    *letter = dosname::upper(path.substr(0, 1))[0];
    path.remove_prefix(2);
  }
  if (!exists(*letter)) return false;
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
    if (end > start && !step(*letter, dir, dir_part.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

bool Drives::resolve_directory(std::string_view path, char* letter, DosDir* dir) {
  std::string last;
  if (!resolve_parent(path, letter, dir, &last)) return false;
  return last.empty() || step(*letter, dir, last);
}

}  // namespace pc
