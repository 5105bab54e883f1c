// The GIF data stream: signature, logical screen descriptor, global colour
// table, and the walk over its blocks to the trailer.
#include <cstring>

#include "viewer/driver/driver.h"
#include "viewer/gif/gif.h"
#include "viewer/gif/gif_internal.h"
#include "viewer/lzw/lzw.h"
#include "viewer/video/video.h"

// --- ScreenDescriptor ------------------------------------------------------
uint16_t scr_des_width = 0;
uint16_t scr_des_height = 0;
uint8_t scr_des_m = 0;
uint8_t scr_des_cr = 0;
uint8_t scr_des_pixel = 0;
uint8_t scr_des_background = 0;

uint8_t* global_color_map = nullptr;
uint8_t* file_buffer = nullptr;

namespace {

constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kTrailer = 0x3B;

// Reads byte after byte until "GIF". The byte that breaks a partial match is
// not tried again as the first letter: matching starts afresh after it.
void find_signature() {
  static constexpr uint8_t kSignature[3] = {'G', 'I', 'F'};
  uint8_t matched = 0;
  while (matched < 3) {
    file_buffer = read_file(1);
    matched = (*file_buffer == kSignature[matched]) ? static_cast<uint8_t>(matched + 1) : 0;
  }
}

void read_screen_descriptor() {
  file_buffer = read_file(7);
  const uint8_t* d = file_buffer;
  scr_des_width = static_cast<uint16_t>(d[0] + 256 * d[1]);
  scr_des_height = static_cast<uint16_t>(d[2] + 256 * d[3]);
  const uint8_t packed = d[4];
  scr_des_m = packed & 0x80;
  scr_des_cr = static_cast<uint8_t>(((packed & 0x70) >> 4) + 1);
  scr_des_pixel = static_cast<uint8_t>((packed & 0x07) + 1);
  scr_des_background = d[5];
  // d[6], the pixel aspect ratio, is not used.
}

// Label, then sub-blocks up to the terminator, all discarded.
void skip_extension() {
  read_file(1);  // the label
  for (;;) {
    file_buffer = read_file(1);
    const uint8_t size = *file_buffer;
    if (size == 0) return;
    file_buffer = read_file(size);
  }
}

}  // namespace

void display_file() {
  find_signature();
  file_buffer = read_file(3);  // the version, not examined
  read_screen_descriptor();
  init_video();

  // The stream's own global table; a stream without one starts with none.
  global_color_map = nullptr;
  if (scr_des_m != 0) {
    const auto n = static_cast<uint16_t>(3u << scr_des_pixel);
    global_color_map = check_malloc(n);
    file_buffer = read_file(n);
    std::memcpy(global_color_map, file_buffer, n);  // separate blocks: the table never overlaps the read buffer
  }

  for (;;) {
    file_buffer = read_file(1);
    const uint8_t introducer = *file_buffer;
    if (introducer == kExtensionIntroducer) {
      skip_extension();
    } else if (introducer == kImageSeparator) {
      display_image();
    } else if (introducer == kTrailer) {
      break;
    }
    // Any other byte between blocks is passed over.
  }

  if (global_color_map != nullptr) {
    dos::farfree(global_color_map);
    global_color_map = nullptr;
  }
}

void reset_gif_state() {
  scr_des_width = 0;
  scr_des_height = 0;
  scr_des_m = 0;
  scr_des_cr = 0;
  scr_des_pixel = 0;
  scr_des_background = 0;
  global_color_map = nullptr;
  file_buffer = nullptr;
  reset_image_state();
  reset_read_file_state();
}
