#include "frontend/snapshot.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/screen.h"

namespace frontend {

namespace {

// The file libpng writes to and what went wrong.
struct PngFailure {
  int fd = -1;
  char message[256] = "";
};

void on_png_error(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  if (failure->message[0] == '\0') std::snprintf(failure->message, sizeof failure->message, "%s", message);
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// libpng's own writer would say only "Write Error": this one keeps errno's text.
void write_to_fd(png_structp png, png_bytep data, png_size_t length) {
  auto* failure = static_cast<PngFailure*>(png_get_io_ptr(png));
  while (length > 0) {
    const ssize_t n = write(failure->fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::snprintf(failure->message, sizeof failure->message, "%s", std::strerror(n < 0 ? errno : ENOSPC));
      png_error(png, failure->message);
    }
    data += n;
    length -= static_cast<png_size_t>(n);
  }
}

void no_flush(png_structp) {}

// The permissions an ordinary new file gets (mkstemp makes 0600).
mode_t new_file_mode() {
  static const mode_t mode = [] {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

// How a file is renamed without replacing: in one step, or, where the file
// system cannot do that, by a hard link (which fails on an existing name)
// and an unlink.
enum class NoReplaceRename { kOneStep, kLinkAndUnlink };

struct RenameResult {
  int error = 0;  // 0 or errno
  // The way that works here, for the names after this one.
  NoReplaceRename way = NoReplaceRename::kOneStep;
};

// Renames `from` to `to` without replacing, the way that worked for the
// names before (one step first; a file system that refuses it, with EINVAL
// or ENOSYS, gets the link and unlink from then on).
RenameResult rename_without_replacing(const std::string& from, const std::string& to, NoReplaceRename way) {
  if (way == NoReplaceRename::kOneStep) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {0, way};
    if (errno != EINVAL && errno != ENOSYS) return {errno, way};
  }
  if (link(from.c_str(), to.c_str()) != 0) return {errno, NoReplaceRename::kLinkAndUnlink};
  unlink(from.c_str());
  return {0, NoReplaceRename::kLinkAndUnlink};
}

// libpng reports errors by longjmp: nothing with a destructor may live in
// this function's frame.
bool write_png_file(const pc::Screen& adapter, PngFailure* failure) {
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
  png_set_write_fn(png, failure, write_to_fd, no_flush);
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

// Writes the picture to `temporary` (a mkostemps template ending in
// ".part", made into the name used); the error's text, empty when it worked.
// A failed write leaves no file behind.
std::string write_temporary_png(const pc::Screen& adapter, std::string& temporary) {
  const int fd = mkostemps(temporary.data(), 5, O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  PngFailure failure;
  failure.fd = fd;
  std::string error;
  if (!write_png_file(adapter, &failure)) error = failure.message;
  if (error.empty() && fchmod(fd, new_file_mode()) != 0) error = std::strerror(errno);
  if (close(fd) != 0 && error.empty()) error = std::strerror(errno);
  if (!error.empty()) unlink(temporary.c_str());
  return error;
}

}  // namespace

std::string NumberedNames::path_of(uint32_t number) const {
  char name[16];
  std::snprintf(name, sizeof name, "%04u.png", static_cast<unsigned>(number));
  if (folder.empty()) return prefix + name;
  return folder + (folder.back() == '/' ? "" : "/") + prefix + name;
}

PictureWrite write_png_picture(const pc::Screen& adapter, const std::string& path) {
  PictureWrite result;
  if (!adapter.graphics()) {
    result.error = "the screen is in text mode";
    return result;
  }
  // A short hidden name, so that a picture name near the length limit still
  // has a temporary one.
  const size_t slash = path.rfind('/');
  std::string temporary = path.substr(0, slash == std::string::npos ? 0 : slash + 1) + ".vistaro-XXXXXX.part";
  result.error = write_temporary_png(adapter, temporary);
  if (!result.error.empty()) return result;
  const RenameResult renamed = rename_without_replacing(temporary, path, NoReplaceRename::kOneStep);
  result.ok = renamed.error == 0;
  result.existed = renamed.error == EEXIST;
  if (!result.ok) {
    result.error = std::strerror(renamed.error);
    unlink(temporary.c_str());
  }
  return result;
}

PngWrite write_png_snapshot(const pc::Screen& adapter, const NumberedNames& names) {
  PngWrite result;
  result.number = names.first;
  result.path = names.path_of(names.first);
  if (!adapter.graphics()) {
    result.error = "the screen is in text mode";
    return result;
  }
  // A hidden name that cannot exist yet: ".0001.png-XXXXXX.part" beside the pictures.
  const size_t slash = result.path.rfind('/');
  std::string temporary = result.path.substr(0, slash + 1) + "." + result.path.substr(slash + 1) + "-XXXXXX.part";
  result.error = write_temporary_png(adapter, temporary);
  result.ok = result.error.empty();
  if (result.ok) {
    result.ok = false;
    result.every_name_taken = true;
    result.error = std::strerror(EEXIST);
    NoReplaceRename way = NoReplaceRename::kOneStep;
    for (uint32_t number = names.first; number >= names.first && number <= names.last; ++number) {
      result.number = number;
      result.path = names.path_of(number);
      const RenameResult renamed = rename_without_replacing(temporary, result.path, way);
      way = renamed.way;
      const int error = renamed.error;
      if (error == EEXIST) continue;
      result.every_name_taken = false;
      result.ok = error == 0;
      result.error = error == 0 ? std::string() : std::strerror(error);
      break;
    }
  }
  if (!result.ok) unlink(temporary.c_str());
  return result;
}

uint64_t shown_screen_hash(const pc::Screen& adapter) {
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
