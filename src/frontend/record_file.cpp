/*
 * Keeps a shared file of lines that several processes append to. open makes the file with its
 * header if it is missing and keeps the descriptor, which append needs and the destructor closes.
 * append holds a FileLock from looking at the last byte until its own line is written. Errors come
 * back as text, empty for success.
 */
#include "frontend/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frontend/fd_io.h"

namespace frontend {

namespace {

// Holds a write lock on the whole file while it lives.
class FileLock {
 public:
  explicit FileLock(int fd) : fd_(fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // F_SETLKW waits for other holders; a signal can interrupt that wait, which is then started
    // again.
    while ((error_ = fcntl(fd_, F_SETLKW, &lock) == 0 ? 0 : errno) == EINTR) {
    }
  }
  ~FileLock() {
    if (error_ != 0) return;
    struct flock lock {};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    fcntl(fd_, F_SETLK, &lock);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  int error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
};

// Makes `path` holding `header`, all at once: written to a temporary file,
// then linked to the name (which fails if another process made it first).
std::string create_with_header(const std::string& path, const std::string& header) {
  const size_t slash = path.rfind('/');
  // The temporary file lies in the target's own folder because a hard link cannot cross file
  // systems. For "out/batch.tsv" it is "out/.vistaro-XXXXXX.part", and the 5 below is the length
  // of ".part".
  std::string temporary = path.substr(0, slash == std::string::npos ? 0 : slash + 1) + ".vistaro-XXXXXX.part";
  const int fd = mkostemps(temporary.data(), 5, O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  std::string error;
  if (!write_all(fd, header)) error = std::strerror(errno);
  // The mask can only be read by setting it, so it is put back at once. mkostemps makes the file
  // private to its owner; with mask 022 it becomes 0644.
  const mode_t mask = umask(0);
  umask(mask);
  if (error.empty() && fchmod(fd, 0666 & ~mask) != 0) error = std::strerror(errno);
  if (close(fd) != 0 && error.empty()) error = std::strerror(errno);
  // EEXIST counts as success: another process made the file first, and open then uses that one.
  if (error.empty() && link(temporary.c_str(), path.c_str()) != 0 && errno != EEXIST) error = std::strerror(errno);
  unlink(temporary.c_str());
  return error;
}

}  // namespace

RecordFile::~RecordFile() {
  if (fd_ >= 0) close(fd_);
}

std::string RecordFile::open(const std::string& path, const std::string& header) {
  constexpr int kFlags = O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::open(path.c_str(), kFlags);
  if (fd < 0 && errno == ENOENT) {
    if (std::string error = create_with_header(path, header); !error.empty()) return error;
    fd = ::open(path.c_str(), kFlags);
  }
  if (fd < 0) return errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return "it is not a regular file";
  }
  fd_ = fd;
  return {};
}

std::string RecordFile::append(const std::string& line) {
  if (fd_ < 0) return "the file is not open";
  const FileLock lock(fd_);
  if (lock.error() != 0) return std::strerror(lock.error());
  std::string whole;
  struct stat st {};
  char last = '\n';
  // An empty file or one ending in a line feed needs nothing; after a cut "a\tb" the line is
  // written as "\n" plus itself.
  if (fstat(fd_, &st) == 0 && st.st_size > 0 && pread(fd_, &last, 1, st.st_size - 1) == 1 && last != '\n') whole = "\n";
  whole += line;
  if (!write_all(fd_, whole)) return std::strerror(errno);
  return {};
}

}  // namespace frontend
