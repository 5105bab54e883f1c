/*
 * Retries interrupted and short writes, waits on two descriptors at once, and reads a steady
 * clock, so deadlines do not move when the wall clock is set.
 */
#include "frontend/fd_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace frontend {

bool write_all(int fd, const void* bytes, size_t count) {
  const char* at = static_cast<const char*>(bytes);
  while (count > 0) {
    const ssize_t n = write(fd, at, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // The descriptor is non-blocking and full: wait up to 100 ms for room, then try again
        // whatever poll() reported.
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, 100);
        continue;
      }
      return false;
    }
    at += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

Ready wait_readable(int fd, int wake_fd, int timeout_ms) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
  const int n = poll(fds, wake_fd >= 0 ? 2 : 1, timeout_ms);
  if (n < 0) return errno == EINTR ? Ready::woken : Ready::closed;
  if (n == 0) return Ready::timeout;
  // Tested before fd: when both are ready the wake-up wins, and the data stays unread for the next
  // call.
  if (wake_fd >= 0 && (fds[1].revents & POLLIN)) return Ready::woken;
  if (fds[0].revents & POLLNVAL) return Ready::closed;
  return Ready::data;  // POLLIN, or POLLHUP/POLLERR: read() tells which
}

uint64_t now_ms() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace frontend
