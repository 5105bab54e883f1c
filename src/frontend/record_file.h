// A file of records, one line each, that many processes (on one machine or,
// through a shared folder, on several) append to at once: OUT/batch.tsv.
//
// It is made whole with its first line (the column names) or not at all,
// then only ever appended to: each line in one write, under a lock on the
// file (fcntl, which network file systems carry), so that lines of different
// processes never mix; a line cut short by an earlier writer (a full disk, a
// killed process) is ended before the next one goes on. It is opened without
// following a link and without waiting on a planted FIFO, and anything but a
// regular file is refused. A second name is not: while the file is made
// whole (a finished temporary file linked to its name), every process that
// opens it at that moment sees two.
#pragma once

#include <string>
#include <string_view>

namespace frontend {

class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Opens `path` (for reading too: its last byte tells a cut line), making
  // it with `header` (a whole line) where it is missing. Empty, or why it
  // could not be opened.
  std::string open(const std::string& path, const std::string& header);
  // Appends `line` (ending in a line feed). Empty, or why it failed.
  std::string append(const std::string& line);

 private:
  int fd_ = -1;
};

}  // namespace frontend
