// The folder of --snapshot=DIR: numbered pictures 0001.png, 0002.png, ...
// and the index of snapshots beside them.
//
// The folder is created with the first picture. Numbering goes on after the
// highest NNNN.png already there (and the highest number in the index), so
// no file is ever replaced; a number is used once, whether its picture was
// written or not, so the names always match the pictures.
//
// The index, DIR/index.tsv, is only ever appended to. Lines that start with
// '#' are notes (the column names when the file is made, a note when
// numbering goes on after an earlier run's pictures); every other line is
// one picture, five fields separated by tabs:
//   number  DOS name  host path  mode  size
//   0001    PLASMA.GIF    /home/ann/pics/plasma.gif    13h    320x200
// The number as in its file name, the DOS name of the file shown as the
// program opened it, the host path of that file, the video mode in hex with
// an h, the picture's width x height. A tab, line feed or backslash in a
// field is written as \t, \n or \\.
#pragma once

#include <cstdint>
#include <string>

namespace pc {
class Screen;
}

namespace frontend {

// The file the program shows (empty where nobody says).
struct ShownFile {
  std::string dos_name;
  std::string host_path;
};

class SnapshotFolder {
 public:
  explicit SnapshotFolder(std::string directory);

  // Saves the screen as the next number and adds its line to the index. A
  // failure is named on standard error with its cause; false then.
  bool save(const pc::Screen& adapter, const ShownFile& shown);

  uint32_t written() const { return written_; }
  uint32_t failed() const { return failed_; }
  const std::string& index_path() const { return index_path_; }

 private:
  // Creates the folder and finds where numbering goes on; once it worked.
  bool prepare();
  bool append_to_index(const std::string& line);

  std::string directory_;
  std::string index_path_;
  bool prepared_ = false;
  uint32_t next_ = 1;
  uint32_t written_ = 0;
  uint32_t failed_ = 0;
};

}  // namespace frontend
