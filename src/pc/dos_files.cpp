// Open (3Dh, read only), Read (3Fh) and Close (3Eh) over host files. Only
// regular files open: a directory, FIFO, device or unreadable file fails, and
// a FIFO never blocks (opened non-blocking, then checked). Handles run from 5
// upward in a bounded table, like DOS's.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "pc/dos_call.h"
#include "pc/dos_machine.h"
#include "pc/machine.h"
#include "pc/memory.h"

namespace pc {

int16_t Dos::open_file(const char* name, uint8_t mode) {
  enter(BreakRule::checked, dos_call(static_cast<uint16_t>(0x3D00 | mode), name != nullptr ? name : ""));
  if (name == nullptr || (mode & 0x07) != 0) return -1;  // read-only access only

  char letter = 0;
  DosDir dir;
  std::string last;
  if (!drives_.resolve_parent(name, &letter, &dir, &last)) return -1;
  if (last.empty() || last == "." || last == ".." || last.find_first_of("*?") != std::string::npos) return -1;
  const auto entry = drives_.lookup(letter, dir, last);
  if (!entry || entry->kind != DirEntry::Kind::file) return -1;

  size_t slot = 0;
  while (slot < kHandles && files_[slot] >= 0) ++slot;
  if (slot == kHandles) return -1;  // too many open files

  const std::string path = drives_.entry_path(letter, dir, *entry);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    fail_if_host_exhausted(errno, "open", path);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  files_[slot] = fd;
  machine_.host().file_opened(name, path);
  return static_cast<int16_t>(kFirstHandle + slot);
}

int32_t Dos::read(int16_t handle, void* buffer, uint16_t count) {
  enter(BreakRule::checked, dos_call({.ax = 0x3F00, .bx = static_cast<uint16_t>(handle), .cx = count}));
  ++reads_;
  if (reads_ == machine_.config().fail_read_at) return -1;
  if (handle < kFirstHandle || handle >= kFirstHandle + static_cast<int16_t>(kHandles)) return -1;
  const int fd = files_[handle - kFirstHandle];
  if (fd < 0) return -1;
  // The buffer must lie inside the machine's memory, all `count` bytes of it.
  auto* bytes = static_cast<uint8_t*>(buffer);
  if (bytes < address_space || bytes > address_space + kAddressSpaceBytes ||
      static_cast<size_t>(address_space + kAddressSpaceBytes - bytes) < count)
    return -1;
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int32_t>(done);
}

void Dos::close_file(int16_t handle) {
  enter(BreakRule::checked, dos_call({.ax = 0x3E00, .bx = static_cast<uint16_t>(handle)}));
  if (handle < kFirstHandle || handle >= kFirstHandle + static_cast<int16_t>(kHandles)) return;
  int& fd = files_[handle - kFirstHandle];
  if (fd >= 0) ::close(fd);
  fd = -1;
}

uint32_t Dos::folder_reads() const { return drives_.cache().reads(); }

int Dos::open_handles() const {
  int n = 0;
  for (int fd : files_) n += fd >= 0;
  return n;
}

void Dos::close_all() {
  for (int& fd : files_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

}  // namespace pc
