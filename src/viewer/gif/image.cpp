// One image of the stream: its descriptor, its palette, its placement, and
// its data sub-blocks fed byte by byte to the decoder.
#include <cstring>

#include "viewer/driver/driver.h"
#include "viewer/gif/gif.h"
#include "viewer/gif/gif_internal.h"
#include "viewer/lzw/lzw.h"
#include "viewer/lzw/open_choices.h"
#include "viewer/video/video.h"

// --- ImageDescriptor -------------------------------------------------------
uint16_t img_des_left = 0;
uint16_t img_des_top = 0;
uint16_t img_des_width = 0;
uint16_t img_des_height = 0;
uint8_t img_des_m = 0;
uint8_t img_des_interlaced = 0;
uint8_t img_des_pixel = 0;

uint8_t* local_color_map = nullptr;

namespace {

uint16_t decom_byte_ptr = 0;  // index of the data byte being decoded, within its sub-block

void read_image_descriptor() {
  file_buffer = read_file(9);
  const uint8_t* d = file_buffer;
  img_des_left = static_cast<uint16_t>(d[0] + 256 * d[1]);
  img_des_top = static_cast<uint16_t>(d[2] + 256 * d[3]);
  img_des_width = static_cast<uint16_t>(d[4] + 256 * d[5]);
  img_des_height = static_cast<uint16_t>(d[6] + 256 * d[7]);
  const uint8_t packed = d[8];
  img_des_m = packed & 0x80;
  img_des_interlaced = packed & 0x40;
  img_des_pixel = static_cast<uint8_t>((packed & 0x07) + 1);
}

// The local table when the image has one, else the stream's global table.
// With neither, the palette that is loaded stays (gif/open_choices.h).
void load_image_palette() {
  if (img_des_m != 0) {
    const auto n = static_cast<uint16_t>(3u << img_des_pixel);
    local_color_map = check_malloc(n);
    file_buffer = read_file(n);
    std::memcpy(local_color_map, file_buffer, n);  // separate blocks: the table never overlaps the read buffer
    load_clut(local_color_map, static_cast<uint16_t>(1u << img_des_pixel));
    dos::farfree(local_color_map);
    local_color_map = nullptr;
  } else if (global_color_map != nullptr) {
    load_clut(global_color_map, static_cast<uint16_t>(1u << scr_des_pixel));
  }
}

}  // namespace

void start_decoder() {
  bitcount = 0;
  accumulator = 0;
  if (code_size > kMaxDecodableCodeSize) {
    // The table cannot hold the roots: nothing of this image is decoded.
    clear_code = 0;
    end_of_data = 0;
    decompression = 0;
    return;
  }
  decompression = 1;
  clear_code = static_cast<uint16_t>(1u << code_size);
  end_of_data = static_cast<uint16_t>(clear_code + 1);
  reset_decompression();
}

void display_image() {
  read_image_descriptor();
  load_image_palette();
  begin_image_placement();

  file_buffer = read_file(1);
  code_size = *file_buffer;
  start_decoder();

  for (;;) {
    file_buffer = read_file(1);
    const uint8_t size = *file_buffer;
    if (size == 0) return;
    file_buffer = read_file(size);
    const uint8_t* block = file_buffer;
    // The whole block at once for the mode plotters; else byte by byte.
    if (!decom_block(block, size)) {
      for (decom_byte_ptr = 0; decom_byte_ptr < size; ++decom_byte_ptr) decom_plot(block[decom_byte_ptr]);
    }
    assert_decoder_ranges();
  }
}

void reset_image_state() {
  img_des_left = 0;
  img_des_top = 0;
  img_des_width = 0;
  img_des_height = 0;
  img_des_m = 0;
  img_des_interlaced = 0;
  img_des_pixel = 0;
  local_color_map = nullptr;
  decom_byte_ptr = 0;
}
