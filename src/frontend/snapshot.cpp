#include "frontend/snapshot.h"

#include <fcntl.h>
#include <png.h>
#include <sys/random.h>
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

void no_fd_flush(png_structp) {}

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
// Both names are relative to the folder `at`.
RenameResult rename_without_replacing(int at, const std::string& from, const std::string& to, NoReplaceRename way) {
  if (way == NoReplaceRename::kOneStep) {
    if (renameat2(at, from.c_str(), at, to.c_str(), RENAME_NOREPLACE) == 0) return {0, way};
    if (errno != EINVAL && errno != ENOSYS) return {errno, way};
  }
  if (linkat(at, from.c_str(), at, to.c_str(), 0) != 0) return {errno, NoReplaceRename::kLinkAndUnlink};
  unlinkat(at, from.c_str(), 0);
  return {0, NoReplaceRename::kLinkAndUnlink};
}

struct Temporary {
  int fd = -1;  // -1 with errno on a failure
  std::string name;
};

// A fresh file `stem`XXXXXX.part in the folder `at` (the Xs random),
// created exclusively and never through a link.
Temporary create_temporary(int at, const std::string& stem) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  Temporary made;
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return made;
    made.name = stem;
    for (const unsigned char r : random) made.name += kLetters[r % (sizeof kLetters - 1)];
    made.name += ".part";
    made.fd = openat(at, made.name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (made.fd >= 0 || errno != EEXIST) return made;
  }
  errno = EEXIST;
  return made;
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
  png_set_write_fn(png, failure, write_to_fd, no_fd_flush);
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

struct TemporaryPng {
  std::string name;   // relative to the folder it was written in
  std::string error;  // errno's text, empty when it worked
};

// Writes the picture to a fresh file `stem`XXXXXX.part in the folder `at`.
// A failed write leaves no file behind.
TemporaryPng write_temporary_png(const pc::Screen& adapter, int at, const std::string& stem) {
  const Temporary made = create_temporary(at, stem);
  if (made.fd < 0) return {{}, std::strerror(errno)};
  PngFailure failure;
  failure.fd = made.fd;
  std::string error;
  if (!write_png_file(adapter, &failure)) error = failure.message;
  if (error.empty() && fchmod(made.fd, new_file_mode()) != 0) error = std::strerror(errno);
  if (close(made.fd) != 0 && error.empty()) error = std::strerror(errno);
  if (!error.empty()) unlinkat(at, made.name.c_str(), 0);
  return {made.name, error};
}

}  // namespace

std::string NumberedNames::path_of(uint32_t number) const {
  char name[16];
  std::snprintf(name, sizeof name, "%04u.png", static_cast<unsigned>(number));
  if (folder.empty()) return prefix + name;
  return folder + (folder.back() == '/' ? "" : "/") + prefix + name;
}

std::string NumberedNames::name_of(uint32_t number) const {
  if (folder_fd == AT_FDCWD) return path_of(number);
  char name[16];
  std::snprintf(name, sizeof name, "%04u.png", static_cast<unsigned>(number));
  return prefix + name;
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
  const TemporaryPng temporary =
      write_temporary_png(adapter, AT_FDCWD, path.substr(0, slash == std::string::npos ? 0 : slash + 1) + ".vistaro-");
  result.error = temporary.error;
  if (!result.error.empty()) return result;
  const RenameResult renamed = rename_without_replacing(AT_FDCWD, temporary.name, path, NoReplaceRename::kOneStep);
  result.ok = renamed.error == 0;
  result.existed = renamed.error == EEXIST;
  if (!result.ok) {
    result.error = std::strerror(renamed.error);
    unlink(temporary.name.c_str());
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
  const std::string first_name = names.name_of(names.first);
  const size_t slash = first_name.rfind('/');
  const TemporaryPng temporary = write_temporary_png(
      adapter, names.folder_fd, first_name.substr(0, slash + 1) + "." + first_name.substr(slash + 1) + "-");
  result.error = temporary.error;
  result.ok = result.error.empty();
  if (result.ok) {
    result.ok = false;
    result.every_name_taken = true;
    result.error = std::strerror(EEXIST);
    NoReplaceRename way = NoReplaceRename::kOneStep;
    for (uint32_t number = names.first; number >= names.first && number <= names.last;) {
      result.number = number;
      result.path = names.path_of(number);
      const RenameResult renamed =
          rename_without_replacing(names.folder_fd, temporary.name, names.name_of(number), way);
      way = renamed.way;
      const int error = renamed.error;
      if (error == EEXIST) {
        // Only forward, so that the search ends.
        const uint32_t next = names.after_taken ? names.after_taken(number) : number + 1;
        if (next <= number) break;
        number = next;
        continue;
      }
      result.every_name_taken = false;
      result.ok = error == 0;
      result.error = error == 0 ? std::string() : std::strerror(error);
      break;
    }
  }
  if (!result.ok && temporary.error.empty()) unlinkat(names.folder_fd, temporary.name.c_str(), 0);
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
