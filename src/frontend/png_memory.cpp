/*
 * Encodes a frame with libpng, whose write callback collects the bytes in a vector instead of a
 * file.
 */
#include "frontend/png_memory.h"

#include <png.h>

namespace frontend {

namespace {
void append(png_structp png, png_bytep data, png_size_t length) {
  // The pointer handed to png_set_write_fn, which is encode_png's output vector.
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
void no_flush(png_structp) {}
}  // namespace

std::vector<uint8_t> encode_png(const Frame& frame) {
  std::vector<uint8_t> out;
  if (frame.empty()) return out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return out;
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to here, so a failure in the calls below frees both
  // structs and drops the partial output.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, append, no_flush);
  png_set_IHDR(png, info, png_uint_32(frame.width), png_uint_32(frame.height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  // All 256 entries are written, so every possible 8-bit pixel value has a colour in the palette.
  for (int i = 0; i < 256; ++i) palette[i] = {frame.rgb[i][0], frame.rgb[i][1], frame.rgb[i][2]};
  png_set_PLTE(png, info, palette, 256);
  png_set_compression_level(png, 3);  // fast: this goes out on every redraw
  png_write_info(png, info);
  for (int y = 0; y < frame.height; ++y)
    png_write_row(png, const_cast<png_bytep>(frame.pixels.data() + size_t(y) * size_t(frame.width)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace frontend
