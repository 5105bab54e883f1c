// PNG pictures of the emulated screen: the visible screen of the current
// graphics mode (its width x height, rows from video memory), 8-bit
// paletted, the palette being all 256 DAC entries widened from 6 to 8 bits
// as (v << 2) | (v >> 4), and the mode's pixel aspect in a pHYs chunk.
#pragma once

#include <fcntl.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace pc {
class Screen;
}

namespace frontend {

// Numbered picture names in a folder: `folder`/`prefix`NNNN.png (four
// digits at least) for the numbers `first` to `last`.
struct NumberedNames {
  NumberedNames(std::string folder_path, std::string name_prefix, uint32_t first_number, uint32_t last_number)
      : folder(std::move(folder_path)), prefix(std::move(name_prefix)), first(first_number), last(last_number) {}
  std::string folder;  // empty for the current folder
  std::string prefix;  // "" for 0001.png, "vistaro-" for vistaro-0001.png
  uint32_t first = 1;
  uint32_t last = 9999;
  // The folder held open: names are made in it, whatever its path leads to
  // meanwhile (`folder` then only names it in messages). AT_FDCWD: by path.
  int folder_fd = AT_FDCWD;
  // The number to try after `taken` was found taken (without it: the next
  // one), so that a folder other runs write into can be looked at again.
  std::function<uint32_t(uint32_t taken)> after_taken;
  std::string path_of(uint32_t number) const;
  // The name of `number` relative to folder_fd.
  std::string name_of(uint32_t number) const;
};

// What writing a picture gave.
struct PngWrite {
  bool ok = false;
  // The number it was saved under; on a failure, the number it was being
  // written for (every name before it was taken).
  uint32_t number = 0;
  std::string path;               // the name of `number`
  bool every_name_taken = false;  // each of the names exists already (and was left alone)
  std::string error;              // why it failed, errno's text where there is one
};

// Writes the picture under the first of `names` that is free, never
// replacing an existing file and never following a link: the picture is
// written once, to a fresh temporary file beside the names (created
// exclusively), which is then renamed to the first free name by a rename
// that fails on an existing one. A failed write leaves no file behind.
// Fails in text mode too.
PngWrite write_png_snapshot(const pc::Screen& adapter, const NumberedNames& names);

// What writing a picture under one given name gave.
struct PictureWrite {
  bool ok = false;
  bool existed = false;  // the name was taken (and left alone)
  std::string error;     // why it failed, errno's text where there is one
};

// Writes the picture as `path`, in the same way: a fresh hidden temporary
// file in its folder, renamed to `path` only where nothing has that name.
PictureWrite write_png_picture(const pc::Screen& adapter, const std::string& path);

// A hash of what the screen shows: mode, geometry, DAC and visible pixels.
uint64_t shown_screen_hash(const pc::Screen& adapter);

}  // namespace frontend
