/*
 * Keeps a small record of the file opened last, and words the message about it. Opening a file
 * starts the record afresh; pauses, mode changes and output then update it, and each event is
 * passed on to the inner host. After a failed run the caller asks for the file in hand and has its
 * first bytes compared with known signatures.
 */
#include "app/failing_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "frontend/printable_text.h"
#include "pc/screen.h"

namespace vistaro {

void FailingFileWatch::file_opened(const std::string& dos_name, const std::string& host_path) {
  last_ = host_path;
  paused_since_ = false;
  shown_since_ = false;
  said_since_.clear();
  ForwardingHost::file_opened(dos_name, host_path);
}

void FailingFileWatch::pause(const pc::Screen& screen) {
  paused_since_ = true;
  ForwardingHost::pause(screen);
}

void FailingFileWatch::mode_changed(const pc::Screen& screen) {
  // A graphics mode set before the first file is opened belongs to no file and is not noted.
  if (screen.graphics() && !last_.empty()) shown_since_ = true;
  ForwardingHost::mode_changed(screen);
}

void FailingFileWatch::write_stdout(const char* bytes, size_t count) {
  // Only the kept copy is cut: with 4090 bytes held and 10 arriving, 6 are added, while the inner
  // host still gets all 10.
  if (!last_.empty() && said_since_.size() < 4096)
    said_since_.append(bytes, std::min<size_t>(count, 4096 - said_since_.size()));
  ForwardingHost::write_stdout(bytes, count);
}

std::optional<std::string> FailingFileWatch::file_in_hand() const {
  if (last_.empty() || paused_since_) return std::nullopt;
  return last_;
}

namespace {
// What the first bytes say the file is, where they are no GIF's.
std::string what_it_is(const unsigned char* head, size_t n) {
  auto starts = [&](const char* magic, size_t length) { return n >= length && std::memcmp(head, magic, length) == 0; };
  // The empty answer means a GIF signature; the caller then adds no reason to its line.
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return "";
  if (n == 0) return "it is empty, not a GIF file";
  if (starts("\x89PNG\r\n\x1a\n", 8)) return "it is a PNG picture, not a GIF file";
  if (starts("\xff\xd8\xff", 3)) return "it is a JPEG picture, not a GIF file";
  if (starts("BM", 2)) return "it looks like a BMP picture, not a GIF file";
  // Bytes 4 to 7 of a RIFF file hold its size, so the format name is compared at offset 8, once n
  // shows that all 12 bytes were read.
  if (starts("RIFF", 4) && n >= 12 && std::memcmp(head + 8, "WEBP", 4) == 0)
    return "it is a WebP picture, not a GIF file";
  if (starts("GIF", 3)) return "it is no GIF file of version 87a or 89a";
  return "it is not a GIF file";
}
}  // namespace

std::string failing_file_line(const std::string& file) {
  std::string line = "vistaro: the run stopped while reading " + frontend::printable(file);
  // With O_NOFOLLOW a path whose last part is a symbolic link does not open; the line then names
  // the file and gives no reason.
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return line;
  unsigned char head[12];
  size_t n = 0;
  // A read may return fewer bytes than asked for, so it is repeated until 12 are in or nothing
  // more comes.
  while (n < sizeof head) {
    const ssize_t got = read(fd, head + n, sizeof head - n);
    if (got <= 0) break;
    n += size_t(got);
  }
  close(fd);
  const std::string what = what_it_is(head, n);
  if (!what.empty()) line += ": " + what;
  return line;
}

}  // namespace vistaro
