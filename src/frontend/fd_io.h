// Small POSIX helpers shared by the front ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace frontend {

// Writes all `count` bytes, through EINTR and partial writes. False when the
// descriptor fails (closed, broken pipe).
bool write_all(int fd, const void* bytes, size_t count);
inline bool write_all(int fd, std::string_view text) { return write_all(fd, text.data(), text.size()); }

// What waiting on a descriptor gave.
enum class Ready { data, woken, timeout, closed };

// Waits up to `timeout_ms` (-1: no limit) for `fd` to be readable or for
// `wake_fd` (ignored when negative) to be readable. An interrupted wait
// returns `woken`, so that a signal is looked at at once.
Ready wait_readable(int fd, int wake_fd, int timeout_ms);

// Monotonic milliseconds.
uint64_t now_ms();

}  // namespace frontend
