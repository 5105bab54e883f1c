#include "frontend/snapshot.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "pc/adapter.h"

namespace frontend {

namespace {

struct PngFailure {
  char message[256] = "";
};

void on_png_error(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp: nothing with a destructor may live in
// this function's frame.
bool write_png_file(const pc::Adapter& adapter, std::FILE* file, PngFailure* failure) {
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    const auto& entry = adapter.dac()[i];
    palette[i].red = static_cast<png_byte>((entry[0] << 2) | (entry[0] >> 4));
    palette[i].green = static_cast<png_byte>((entry[1] << 2) | (entry[1] >> 4));
    palette[i].blue = static_cast<png_byte>((entry[2] << 2) | (entry[2] >> 4));
  }
  uint32_t aspect_x = 1, aspect_y = 1;
  adapter.pixel_aspect(&aspect_x, &aspect_y);

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, on_png_error, on_png_warning);
  if (png == nullptr) {
    std::snprintf(failure->message, sizeof failure->message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    if (failure->message[0] == '\0') std::snprintf(failure->message, sizeof failure->message, "out of memory");
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, adapter.width(), adapter.height(), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 256);
  // pHYs counts pixels per unit: pixels aspect_x wide and aspect_y high fit
  // aspect_y across and aspect_x down the same length.
  png_set_pHYs(png, info, aspect_y, aspect_x, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  for (uint16_t y = 0; y < adapter.height(); ++y) {
    png_write_row(png, adapter.screen_row(y));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_png_snapshot(const pc::Adapter& adapter, const std::string& path, std::string* error) {
  if (!adapter.graphics()) {
    *error = "the screen is in text mode";
    return false;
  }
  const std::string temporary = path + ".part";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) {
    *error = std::strerror(errno);
    return false;
  }
  PngFailure failure;
  bool ok = write_png_file(adapter, file, &failure);
  if (!ok) *error = failure.message;
  if (std::fflush(file) != 0 || std::ferror(file)) {
    if (ok) *error = std::strerror(errno);
    ok = false;
  }
  if (std::fclose(file) != 0 && ok) {
    *error = std::strerror(errno);
    ok = false;
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    *error = std::strerror(errno);
    ok = false;
  }
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

uint64_t shown_screen_hash(const pc::Adapter& adapter) {
  // FNV-1a, 64 bits.
  uint64_t hash = 0xCBF29CE484222325ull;
  auto mix = [&hash](const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      hash ^= bytes[i];
      hash *= 0x100000001B3ull;
    }
  };
  const uint16_t head[4] = {adapter.mode(), adapter.width(), adapter.height(),
                            static_cast<uint16_t>(adapter.graphics())};
  mix(reinterpret_cast<const uint8_t*>(head), sizeof head);
  for (const auto& entry : adapter.dac()) mix(entry.data(), entry.size());
  if (adapter.graphics()) {
    for (uint16_t y = 0; y < adapter.height(); ++y) mix(adapter.screen_row(y), adapter.width());
  }
  return hash;
}

}  // namespace frontend
