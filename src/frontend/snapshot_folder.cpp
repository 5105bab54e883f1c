#include "frontend/snapshot_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "frontend/fd_io.h"
#include "frontend/printable_text.h"
#include "frontend/record_file.h"
#include "frontend/snapshot.h"
#include "pc/screen.h"

namespace frontend {

namespace {

constexpr const char* kIndexName = "index.tsv";
// The highest number a picture gets.
constexpr uint32_t kLastNumber = 0xFFFFFFF;
// The index is read in pieces of this size; a line may be any length.
constexpr size_t kIndexPiece = 64 * 1024;

// The number of "NNNN.png" (four or more digits), else 0.
uint32_t picture_number(const char* name) {
  const size_t length = std::strlen(name);
  if (length < 8 || std::strcmp(name + length - 4, ".png") != 0) return 0;
  uint64_t number = 0;
  for (size_t i = 0; i + 4 < length; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    number = number * 10 + static_cast<uint64_t>(name[i] - '0');
    if (number > kLastNumber) return 0;
  }
  return static_cast<uint32_t>(number);
}

void report(const std::string& what, const std::string& path, const std::string& cause) {
  const std::string line = "vistaro: cannot " + what + " " + path + ": " + cause;
  std::fprintf(stderr, "%s\n", printable(line).c_str());
}

// Why the index file open on `fd` is not one to read or add to, or
// nullptr: it must be a regular file with one name (not a hard link to
// some other file), and, for root, root's own.
const char* unfit_index(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  if (st.st_nlink > 1) return "it has other names (a hard link)";
  if (geteuid() == 0 && st.st_uid != 0) return "it belongs to another user";
  return nullptr;
}

}  // namespace

SnapshotFolder::SnapshotFolder(std::string directory, std::function<bool()> stopping)
    : directory_(std::move(directory)), stopping_(std::move(stopping)) {
  index_path_ =
      directory_.empty() || directory_.back() == '/' ? directory_ + kIndexName : directory_ + "/" + kIndexName;
}

SnapshotFolder::~SnapshotFolder() {
  if (folder_fd_ >= 0) close(folder_fd_);
}

std::optional<uint32_t> SnapshotFolder::highest_in_folder() const {
  const int fd = openat(folder_fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
  if (dir == nullptr) {
    const int error = errno;
    if (fd >= 0) close(fd);
    errno = error;
    return std::nullopt;
  }
  uint32_t highest = 0;
  while (const dirent* e = readdir(dir)) highest = std::max(highest, picture_number(e->d_name));
  closedir(dir);
  return highest;
}

bool SnapshotFolder::taken(uint32_t number) const {
  char name[16];
  std::snprintf(name, sizeof name, "%04u.png", static_cast<unsigned>(number));
  struct stat st {};
  return fstatat(folder_fd_, name, &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

uint32_t SnapshotFolder::first_free_after(uint32_t number) const {
  // Ahead by 1, 2, 4, ... names to one that is free, then halving back to
  // the first free one after the last taken: a few looks at the folder,
  // however many pictures the other runs wrote.
  uint32_t last_taken = number, step = 1;
  uint32_t free = number + 1;
  while (free <= kLastNumber && taken(free)) {
    last_taken = free;
    step *= 2;
    free = step > kLastNumber - number ? kLastNumber + 1 : number + step;
  }
  while (free - last_taken > 1) {
    const uint32_t middle = last_taken + (free - last_taken) / 2;
    if (taken(middle))
      last_taken = middle;
    else
      free = middle;
  }
  return free;
}

SnapshotFolder::IndexLook SnapshotFolder::look_at_index() const {
  IndexLook look;
  const int fd = openat(folder_fd_, kIndexName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    look.exists = errno != ENOENT;
    return look;
  }
  look.exists = true;
  if (unfit_index(fd) != nullptr) {  // refused, and named, when a line is added
    close(fd);
    return look;
  }
  // Picture lines start with their number: only that is read of a line.
  std::string piece(kIndexPiece, '\0');
  bool line_start = true, in_number = false;
  uint64_t number = 0;
  for (;;) {
    if (stopping_ && stopping_()) break;
    const ssize_t n = read(fd, piece.data(), piece.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = piece[static_cast<size_t>(i)];
      if (c == '\n') {
        if (in_number && number <= kLastNumber) look.highest = std::max(look.highest, static_cast<uint32_t>(number));
        line_start = true;
        in_number = false;
        number = 0;
        continue;
      }
      if ((line_start || in_number) && c >= '0' && c <= '9') {
        in_number = true;
        if (number <= kLastNumber) number = number * 10 + static_cast<uint64_t>(c - '0');
      } else if (in_number) {
        if (number <= kLastNumber) look.highest = std::max(look.highest, static_cast<uint32_t>(number));
        in_number = false;
      }
      line_start = false;
    }
  }
  if (in_number && number <= kLastNumber) look.highest = std::max(look.highest, static_cast<uint32_t>(number));
  close(fd);
  return look;
}

bool SnapshotFolder::prepare() {
  if (prepared_) return true;
  std::error_code ec;
  std::filesystem::create_directories(directory_, ec);
  if (ec) {
    report("create the snapshot folder", directory_, ec.message());
    return false;
  }
  folder_fd_ = open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd_ < 0) {
    report("read the snapshot folder", directory_, std::strerror(errno));
    return false;
  }
  const std::optional<uint32_t> in_folder = highest_in_folder();
  if (!in_folder) {
    report("read the snapshot folder", directory_, std::strerror(errno));
    close(folder_fd_);
    folder_fd_ = -1;
    return false;
  }
  const IndexLook index = look_at_index();
  const uint32_t highest = std::max(*in_folder, index.highest);
  prepared_ = true;
  next_ = highest + 1;
  std::string notes;
  if (!index.exists) notes += "# number\tDOS name\thost path\tmode\tsize\n";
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
  // Appended, never truncated, never through a planted link, and never
  // waiting on a planted FIFO or device.
  // Read too, for its last byte (write only where it may not be read).
  const int flags = O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = openat(folder_fd_, kIndexName, O_RDWR | flags, 0666);
  if (fd < 0 && errno == EACCES) fd = openat(folder_fd_, kIndexName, O_WRONLY | flags, 0666);
  if (fd < 0) {
    report("add to the index of snapshots", index_path_,
           errno == ELOOP   ? "it is a symbolic link"
           : errno == ENXIO ? "it is not a regular file"
                            : std::strerror(errno));
    return false;
  }
  if (const char* why = unfit_index(fd)) {
    close(fd);
    report("add to the index of snapshots", index_path_, why);
    return false;
  }
  // A line an earlier write left cut (a full disk) is ended first, so that
  // this one stays a line of its own.
  struct stat st {};
  char last = '\n';
  if (fstat(fd, &st) == 0 && st.st_size > 0 && pread(fd, &last, 1, st.st_size - 1) != 1) last = '\n';
  const std::string text = last == '\n' ? line : "\n" + line;
  if (!write_all(fd, text)) {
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
  NumberedNames names{directory_, "", next_, kLastNumber};
  names.folder_fd = folder_fd_;
  // A name taken meanwhile: another run writes here too, maybe many
  // pictures since this one looked.
  names.after_taken = [this](uint32_t taken) { return first_free_after(taken); };
  const PngWrite written = write_png_snapshot(adapter, names);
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
      std::string(number) + "\t" + escaped_field(shown.dos_name) + "\t" + escaped_field(shown.host_path) + tail;
  if (!append_to_index(line)) {
    ++failed_;
    return false;
  }
  return true;
}

}  // namespace frontend
