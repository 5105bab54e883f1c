#include "frontend/snapshot_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "frontend/fd_io.h"
#include "frontend/snapshot.h"
#include "pc/screen.h"

namespace frontend {

namespace {

constexpr const char* kIndexName = "index.tsv";
// A name that was taken between the look at the folder and the rename is
// skipped; this many in a row mean something else is going on.
constexpr uint32_t kTakenRetries = 1000;

// The number of "NNNN.png" (four or more digits), else 0.
uint32_t picture_number(const char* name) {
  const size_t length = std::strlen(name);
  if (length < 8 || std::strcmp(name + length - 4, ".png") != 0) return 0;
  uint64_t number = 0;
  for (size_t i = 0; i + 4 < length; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    number = number * 10 + static_cast<uint64_t>(name[i] - '0');
    if (number > 0xFFFFFFF) return 0;
  }
  return static_cast<uint32_t>(number);
}

// The highest number the index names (its lines start with the number).
uint32_t highest_in_index(const std::string& path) {
  std::ifstream in(path);
  uint32_t highest = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    uint64_t number = 0;
    size_t i = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9' && number <= 0xFFFFFFF; ++i)
      number = number * 10 + static_cast<uint64_t>(line[i] - '0');
    if (i > 0 && number > highest && number <= 0xFFFFFFF) highest = static_cast<uint32_t>(number);
  }
  return highest;
}

std::string escaped(const std::string& field) {
  std::string out;
  for (const char c : field) {
    if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\\')
      out += "\\\\";
    else
      out += c;
  }
  return out;
}

void report(const std::string& what, const std::string& path, const std::string& cause) {
  std::fprintf(stderr, "vistaro: cannot %s %s: %s\n", what.c_str(), path.c_str(), cause.c_str());
}

}  // namespace

SnapshotFolder::SnapshotFolder(std::string directory) : directory_(std::move(directory)) {
  index_path_ =
      directory_.empty() || directory_.back() == '/' ? directory_ + kIndexName : directory_ + "/" + kIndexName;
}

bool SnapshotFolder::prepare() {
  if (prepared_) return true;
  std::error_code ec;
  std::filesystem::create_directories(directory_, ec);
  if (ec) {
    report("create the snapshot folder", directory_, ec.message());
    return false;
  }
  DIR* dir = opendir(directory_.c_str());
  if (dir == nullptr) {
    report("read the snapshot folder", directory_, std::strerror(errno));
    return false;
  }
  uint32_t highest = 0;
  while (const dirent* e = readdir(dir)) highest = std::max(highest, picture_number(e->d_name));
  closedir(dir);
  highest = std::max(highest, highest_in_index(index_path_));
  prepared_ = true;
  next_ = highest + 1;
  const bool index_is_new = access(index_path_.c_str(), F_OK) != 0 && errno == ENOENT;
  std::string notes;
  if (index_is_new) notes += "# number\tDOS name\thost path\tmode\tsize\n";
  if (highest > 0) {
    char note[96];
    std::snprintf(note, sizeof note, "# numbering goes on after %04u.png, found in this folder\n",
                  static_cast<unsigned>(highest));
    notes += note;
  }
  if (!notes.empty() && !append_to_index(notes)) ++failed_;
  return true;
}

bool SnapshotFolder::append_to_index(const std::string& line) {
  // Appended, never truncated, and never through a planted link.
  const int fd = open(index_path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    report("add to the index of snapshots", index_path_, std::strerror(errno));
    return false;
  }
  if (!write_all(fd, line)) {
    const int error = errno;
    close(fd);
    report("add to the index of snapshots", index_path_, std::strerror(error));
    return false;
  }
  if (close(fd) != 0) {
    report("add to the index of snapshots", index_path_, std::strerror(errno));
    return false;
  }
  return true;
}

bool SnapshotFolder::save(const pc::Screen& adapter, const ShownFile& shown) {
  if (!prepare()) {
    ++failed_;
    return false;
  }
  const PngWrite written =
      write_png_snapshot(adapter, NumberedNames{directory_, "", next_, next_ + (kTakenRetries - 1)});
  // The number is used, whether its picture was written or not.
  next_ = written.number + 1;
  if (written.every_name_taken) {
    report("write the snapshot", directory_, "every name tried was taken");
    ++failed_;
    return false;
  }
  if (!written.ok) {
    report("write the snapshot", written.path, written.error);
    ++failed_;
    return false;
  }
  ++written_;
  char tail[48];
  std::snprintf(tail, sizeof tail, "\t%Xh\t%ux%u\n", static_cast<unsigned>(adapter.mode()),
                static_cast<unsigned>(adapter.width()), static_cast<unsigned>(adapter.height()));
  char number[16];
  std::snprintf(number, sizeof number, "%04u", static_cast<unsigned>(written.number));
  const std::string line =
      std::string(number) + "\t" + escaped(shown.dos_name) + "\t" + escaped(shown.host_path) + tail;
  if (!append_to_index(line)) {
    ++failed_;
    return false;
  }
  return true;
}

}  // namespace frontend
