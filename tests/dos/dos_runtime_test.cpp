// The DOS runtime's parts that do not need DOS, built for the host: printf's
// formatter against the C library's, the streamed PNG against libpng's
// reader, and the split of DOS's command tail.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dos/command_line.h"
#include "dos/format.h"
#include "dos/png_stream.h"

namespace {

class StringSink final : public dos_runtime::TextSink {
 public:
  void put(const char* text, size_t count) override { text_.append(text, count); }
  std::string text_;
};

std::string ours(const char* format, ...) {
  StringSink sink;
  va_list args;
  va_start(args, format);
  dos_runtime::format_text(sink, format, args);
  va_end(args);
  return sink.text_;
}

std::string libc(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

TEST(DosFormatter, EachConversionGivesWhatTheCLibraryGives) {
  // The format goes to both as a literal of each case, so that the compiler
  // checks it against its arguments.
#define SAME(...) EXPECT_EQ(ours(__VA_ARGS__), libc(__VA_ARGS__)) << #__VA_ARGS__
  SAME("No file(s) matching '%s' found.\n", "*.GIF");
  SAME("[%5s] [%-5s] [%.2s] [%-6.3s]", "ab", "ab", "abcdef", "abcdef");
  SAME("%d %d %d %i", 0, -1, 2147483647, -2147483647 - 1);
  SAME("[%5d] [%-5d] [%05d] [%05d]", 42, 42, 42, -42);
  SAME("%u %u", 0u, 4294967295u);
  SAME("%x %X %08x %4X", 0xBEEFu, 0xBEEFu, 0x1Fu, 0xAu);
  SAME("%c%c [%3c] [%-3c]", 'A', 'z', 'q', 'q');
  SAME("100%% done, %s", "");
#undef SAME
}

TEST(DosFormatter, AConversionItDoesNotKnowIsCopiedAsItStands) {
  EXPECT_EQ(ours("a %q b %s", "x"), "a %q b x");  // %q takes no argument: %s gets "x"
  EXPECT_EQ(ours("ends in %"), "ends in %");
  EXPECT_EQ(ours("width only %5"), "width only %5");
}

class BytesSink final : public dos_runtime::ByteSink {
 public:
  void put(const uint8_t* bytes, size_t count) override { bytes_.insert(bytes_.end(), bytes, bytes + count); }
  std::vector<uint8_t> bytes_;
};

struct Decoded {
  uint32_t width = 0, height = 0;
  int bit_depth = 0, colour_type = 0;
  std::vector<png_color> palette;
  std::vector<uint8_t> pixels;
};

// libpng's reader, which checks every CRC and the zlib stream's Adler-32.
Decoded decode(const std::vector<uint8_t>& file) {
  Decoded d;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  struct Reader {
    const std::vector<uint8_t>* file;
    size_t at;
  } reader{&file, 0};
  png_set_read_fn(png, &reader, [](png_structp p, png_bytep out, size_t count) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(p));
    if (r->at + count > r->file->size()) png_error(p, "past the end");
    std::memcpy(out, r->file->data() + r->at, count);
    r->at += count;
  });
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    ADD_FAILURE() << "libpng refused the file";
    return Decoded{};
  }
  png_read_info(png, info);
  d.width = png_get_image_width(png, info);
  d.height = png_get_image_height(png, info);
  d.bit_depth = png_get_bit_depth(png, info);
  d.colour_type = png_get_color_type(png, info);
  png_colorp palette = nullptr;
  int entries = 0;
  png_get_PLTE(png, info, &palette, &entries);
  d.palette.assign(palette, palette + entries);
  d.pixels.resize(size_t{d.width} * d.height);
  for (uint32_t y = 0; y < d.height; ++y) png_read_row(png, d.pixels.data() + size_t{y} * d.width, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return d;
}

TEST(DosPngStream, LibpngReadsBackTheSizePaletteAndEveryPixel) {
  struct Size {
    uint16_t width, height;
  };
  for (const Size size : {Size{1, 1}, Size{320, 200}, Size{1280, 3}, Size{7, 300}}) {
    std::vector<uint8_t> palette(768);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i * 7 + 3);
    std::vector<uint8_t> pixels(size_t{size.width} * size.height);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 131) ^ (i >> 8));
    BytesSink sink;
    dos_runtime::PngStream png(sink, size.width, size.height, palette.data());
    for (uint16_t y = 0; y < size.height; ++y) png.add_row(pixels.data() + size_t{y} * size.width);
    png.finish();
    const Decoded d = decode(sink.bytes_);
    EXPECT_EQ(d.width, size.width);
    EXPECT_EQ(d.height, size.height);
    EXPECT_EQ(d.bit_depth, 8);
    EXPECT_EQ(d.colour_type, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(d.palette.size(), 256u);
    for (size_t i = 0; i < 256; ++i) {
      EXPECT_EQ(d.palette[i].red, palette[3 * i]) << i;
      EXPECT_EQ(d.palette[i].green, palette[3 * i + 1]) << i;
      EXPECT_EQ(d.palette[i].blue, palette[3 * i + 2]) << i;
    }
    EXPECT_EQ(d.pixels, pixels) << size.width << "x" << size.height;
  }
}

std::vector<std::string> split(const std::string& text, size_t length_byte) {
  uint8_t tail[128] = {};
  tail[0] = static_cast<uint8_t>(length_byte);
  std::memcpy(tail + 1, text.data(), std::min<size_t>(text.size(), 127));
  char program[] = "PROG";
  dos_runtime::Arguments arguments;
  dos_runtime::split_command_tail(tail, program, arguments);
  std::vector<std::string> words;
  for (int i = 0; i < arguments.count; ++i) words.emplace_back(arguments.values[i]);
  EXPECT_EQ(arguments.values[arguments.count], nullptr);
  return words;
}

TEST(DosCommandLine, TheTailSplitsAtSpacesAndTabsUpToItsLengthOrCarriageReturn) {
  using Words = std::vector<std::string>;
  // DOS writes the tail with its leading space and a CR after the length.
  EXPECT_EQ(split(" *.GIF /r\r", 9), (Words{"PROG", "*.GIF", "/r"}));
  EXPECT_EQ(split("\r", 0), (Words{"PROG"}));
  EXPECT_EQ(split(" \t A.GIF\t\tB.GIF \r", 16), (Words{"PROG", "A.GIF", "B.GIF"}));
  // A length byte that stops inside a word cuts it there; a CR before the
  // length ends the tail.
  EXPECT_EQ(split(" PICTURE.GIF\r", 5), (Words{"PROG", "PICT"}));
  EXPECT_EQ(split(" A.GIF\r JUNK", 11), (Words{"PROG", "A.GIF"}));
  // 127 bytes with no CR at all (the longest tail), and a length byte past it.
  const std::string longest(127, 'x');
  EXPECT_EQ(split(longest, 127), (Words{"PROG", longest}));
  EXPECT_EQ(split(longest, 255), (Words{"PROG", longest}));
}

}  // namespace
