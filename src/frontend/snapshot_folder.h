// The folder of --snapshot=DIR: numbered pictures 0001.png, 0002.png, ...
// and the index of snapshots beside them.
//
// The folder is created with the first picture and from then on held open:
// the pictures and the index go into that folder even if its path is made
// to lead elsewhere during the run. Numbering goes on after the highest
// NNNN.png already there (and the highest number in the index), so no file
// is ever replaced; where other runs took names meanwhile, the picture
// goes to the first free name after theirs. A number is used once,
// whether its picture was written or not, so the names always match the
// pictures.
//
// The index, DIR/index.tsv, is only ever appended to, and only while it is a
// regular file with no other name (for root: root's own); a link, FIFO or
// device put in its place is refused, not followed or waited on. A line an
// earlier run left cut (on a full disk) is ended before the next is added. Lines that start with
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
#include <functional>
#include <optional>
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
  // `stopping` says that the run is asked to stop: a long read of the
  // index then ends early.
  explicit SnapshotFolder(std::string directory, std::function<bool()> stopping = {});
  ~SnapshotFolder();
  SnapshotFolder(const SnapshotFolder&) = delete;
  SnapshotFolder& operator=(const SnapshotFolder&) = delete;

  // Saves the screen as the next number and adds its line to the index. A
  // failure is named on standard error with its cause; false then.
  bool save(const pc::Screen& adapter, const ShownFile& shown);

  uint32_t written() const { return written_; }
  uint32_t failed() const { return failed_; }

 private:
  // Creates the folder and finds where numbering goes on; once it worked.
  bool prepare();
  bool append_to_index(const std::string& line);
  // Whether the name of `number` exists in the folder now.
  bool taken(uint32_t number) const;
  // The first free name after `number`, which was taken, as the folder
  // is now (kLastNumber + 1 where all are taken).
  uint32_t first_free_after(uint32_t number) const;
  // The highest NNNN.png in the folder now, 0 for none; nothing (with
  // errno) when the folder cannot be read.
  std::optional<uint32_t> highest_in_folder() const;
  // What the index holds: whether there is one, and the highest number its
  // picture lines name (none read from one that is refused).
  struct IndexLook {
    bool exists = false;
    uint32_t highest = 0;
  };
  IndexLook look_at_index() const;

  std::string directory_;
  std::function<bool()> stopping_;
  int folder_fd_ = -1;
  std::string index_path_;
  bool prepared_ = false;
  uint32_t next_ = 1;
  uint32_t written_ = 0;
  uint32_t failed_ = 0;
};

}  // namespace frontend
