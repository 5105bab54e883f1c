// Whole pictures through the program on the emulated PC: the screen and the
// DAC at the pause after each file, against what giflib decodes from the
// same file, placed as the mode shows it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gifenc/gifenc.h"
#include "support/giflib_reference.h"
#include "support/harness.h"
#include "support/machine_setups.h"

namespace {

using test_setups::card_with_granularity;

using gifenc::Bytes;
using harness::Outcome;
using harness::Scenario;
using harness::TempDir;

// --- giflib, the reference ---------------------------------------------------------

struct RefImage {
  int left, top, width, height;
  bool interlaced;
  Bytes pixels;  // display order (DGifSlurp de-interlaces)
  Bytes rgb;     // the table the image is drawn with
};
struct RefPicture {
  int width, height;
  std::vector<RefImage> images;
};

Bytes table_bytes(const ColorMapObject* map) {
  Bytes rgb;
  for (int i = 0; i < map->ColorCount; ++i) {
    rgb.push_back(map->Colors[i].Red);
    rgb.push_back(map->Colors[i].Green);
    rgb.push_back(map->Colors[i].Blue);
  }
  return rgb;
}

RefPicture giflib_decode(const Bytes& file) {
  const giflib_reference::Slurped slurped(file);
  EXPECT_TRUE(slurped.ok()) << "giflib error " << slurped.error();
  RefPicture picture{};
  if (!slurped.ok()) return picture;
  const GifFileType& gif = slurped.gif();
  picture.width = gif.SWidth;
  picture.height = gif.SHeight;
  for (int i = 0; i < gif.ImageCount; ++i) {
    const SavedImage& saved = gif.SavedImages[i];
    const GifImageDesc& d = saved.ImageDesc;
    RefImage image{d.Left, d.Top, d.Width, d.Height, d.Interlace, {}, {}};
    image.pixels.assign(saved.RasterBits, saved.RasterBits + size_t(d.Width) * d.Height);
    image.rgb = table_bytes(d.ColorMap ? d.ColorMap : gif.SColorMap);
    picture.images.push_back(std::move(image));
  }
  return picture;
}

// --- what the screen must show -------------------------------------------------------

// The images drawn one to one into a screen of `width` x `height` that the
// mode switch cleared to colour 0.
Bytes one_to_one(const RefPicture& picture, int width, int height) {
  Bytes screen(size_t(width) * height, 0);
  for (const RefImage& image : picture.images)
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const int sx = image.left + x, sy = image.top + y;
        if (sx < width && sy < height) screen[size_t(sy) * width + sx] = image.pixels[size_t(y) * image.width + x];
      }
  return screen;
}

// The DAC entries that the last image's table sets: the 6-bit values.
void expect_dac_holds(const std::vector<uint8_t>& dac, const Bytes& rgb, const std::string& what) {
  ASSERT_EQ(dac.size(), 768u);
  for (size_t i = 0; i < rgb.size(); ++i) ASSERT_EQ(dac[i], rgb[i] / 4) << what << ": DAC byte " << i;
}

Outcome show_file(const Bytes& file, pc::Card card) {
  TempDir dir;
  dir.write("PIC.GIF", file);
  Scenario s = harness::in_folder(dir.path(), {"PIC.GIF"});
  s.config.card = std::move(card);
  Outcome o = harness::run(s);
  EXPECT_TRUE(o.exited) << o.crash;
  EXPECT_EQ(o.status, 0) << o.output;
  return o;
}

gifenc::Picture picture_of(uint16_t width, uint16_t height, std::vector<gifenc::Image> images, uint64_t seed = 1) {
  gifenc::Picture p;
  p.width = width;
  p.height = height;
  p.global_table = gifenc::palette(8, seed);
  p.global_bits = 8;
  p.images = std::move(images);
  return p;
}

gifenc::Image image_of(uint16_t left, uint16_t top, uint16_t width, uint16_t height, bool interlaced = false,
                       uint64_t seed = 1) {
  gifenc::Image image;
  image.left = left;
  image.top = top;
  image.width = width;
  image.height = height;
  image.interlaced = interlaced;
  image.pixels = gifenc::photo_like(width, height, seed);
  return image;
}

struct PictureCase {
  const char* what;
  gifenc::Picture picture;
  pc::Card card;
  uint16_t mode, width, height;
  int scaled_left = -1;  // where the image's left edge lands, when not at its own column
};

TEST(Pictures, WellFormedFilesShownOneToOneMatchGiflib) {
  std::vector<PictureCase> cases;
  cases.push_back({"mode 13h, image inside the screen", picture_of(320, 200, {image_of(37, 21, 150, 90)}),
                   pc::vga_card(), 0x13, 320, 200});
  cases.push_back(
      {"mode 13h, interlaced", picture_of(320, 200, {image_of(3, 5, 301, 187, true)}), pc::vga_card(), 0x13, 320, 200});
  cases.push_back({"640x480 at 64 KB granularity", picture_of(640, 480, {image_of(0, 0, 640, 480)}),
                   pc::default_vesa_card(), 0x101, 640, 480});
  cases.push_back({"640x480 at 4 KB granularity", picture_of(640, 480, {image_of(0, 0, 640, 480)}),
                   card_with_granularity(4), 0x101, 640, 480});
  cases.push_back({"1024x768 at 64 KB granularity, interlaced",
                   picture_of(1024, 768, {image_of(0, 0, 1024, 768, true)}), pc::default_vesa_card(), 0x105, 1024,
                   768});
  cases.push_back({"1024x768 at 4 KB granularity, off-centre", picture_of(1024, 768, {image_of(101, 77, 900, 650)}),
                   card_with_granularity(4), 0x105, 1024, 768});
  cases.push_back({"500x300 in 640x400", picture_of(500, 300, {image_of(0, 0, 500, 300)}), pc::default_vesa_card(),
                   0x100, 640, 400});
  // A logical screen half the mode's width: the left edge is doubled
  // (100 -> 200), the pixels stay one to one.
  cases.push_back({"320x240 in 640x400: left edge scaled", picture_of(320, 240, {image_of(100, 10, 60, 40)}),
                   pc::default_vesa_card(), 0x100, 640, 400, 200});
  for (auto& c : cases) {
    const Bytes file = gifenc::encode_gif(c.picture);
    RefPicture ref = giflib_decode(file);
    const Outcome o = show_file(file, c.card);
    ASSERT_EQ(o.frames.size(), 1u) << c.what;
    const auto& frame = o.frames[0];
    EXPECT_EQ(frame.mode, c.mode) << c.what;
    ASSERT_EQ(frame.width, c.width) << c.what;
    ASSERT_EQ(frame.height, c.height) << c.what;
    if (c.scaled_left >= 0) ref.images[0].left = c.scaled_left;
    EXPECT_TRUE(frame.pixels == one_to_one(ref, c.width, c.height)) << c.what;
    expect_dac_holds(frame.dac, ref.images.back().rgb, c.what);
  }
}

TEST(Pictures, EachImageIsDrawnWithItsOwnTableAndTheLastTableStaysInTheDac) {
  gifenc::Image first = image_of(0, 0, 160, 100, false, 3);
  gifenc::Image second = image_of(160, 100, 160, 100, true, 4);
  second.local_table = gifenc::palette(4, 9);
  second.bits = 4;
  for (auto& p : second.pixels) p &= 15;
  gifenc::Picture picture = picture_of(320, 200, {first, second});
  const Bytes file = gifenc::encode_gif(picture);
  const RefPicture ref = giflib_decode(file);
  const Outcome o = show_file(file, pc::vga_card());
  ASSERT_EQ(o.frames.size(), 1u);
  EXPECT_TRUE(o.frames[0].pixels == one_to_one(ref, 320, 200));
  expect_dac_holds(o.frames[0].dac, ref.images[1].rgb, "the local table");
  ASSERT_EQ(ref.images[1].rgb.size(), 48u);
  // Registers 16 on keep the first image's (global) table.
  const Bytes global(ref.images[0].rgb.begin() + 48, ref.images[0].rgb.end());
  for (size_t i = 0; i < global.size(); ++i) ASSERT_EQ(o.frames[0].dac[48 + i], global[i] / 4) << i;
}

// Thinned out to mode 13h: the expected screen is worked out from the closed
// form of the decimation (pixel i of a row to column (2 i pw + W) / 2W) and
// the proportional row mapping, writing in data order into the 64 KB of
// segment A000h, the last write to a byte staying.
Bytes thinned_to_13h(const RefPicture& ref) {
  Bytes segment(65536, 0);
  const uint32_t w = ref.width, h = ref.height;
  for (const RefImage& image : ref.images) {
    const auto rows = gifenc::row_order(static_cast<uint16_t>(image.height), image.interlaced);
    for (size_t k = 0; k < rows.size(); ++k) {
      const uint32_t y = image.top + rows[k];
      const uint32_t screen_y = h > 200 ? y * 200 / h : y;
      const uint32_t start = w > 320 ? image.left * 320 / w : image.left;
      for (int i = 0; i < image.width; ++i) {
        const uint32_t column = w > 320 ? (2u * i * 320 + w) / (2 * w) : i;
        // The data deliver row k; giflib's pixels are in display order.
        segment[(screen_y * 320 + start + column) & 0xFFFF] = image.pixels[size_t(rows[k]) * image.width + i];
      }
    }
  }
  segment.resize(64000);
  return segment;
}

TEST(Pictures, LargerPicturesAreThinnedOutToModeThirteen) {
  struct Case {
    const char* what;
    gifenc::Picture picture;
  };
  const Case cases[] = {
      {"640x400", picture_of(640, 400, {image_of(0, 0, 640, 400)})},
      {"1024x768 interlaced", picture_of(1024, 768, {image_of(0, 0, 1024, 768, true)})},
      {"800x600 off-centre", picture_of(800, 600, {image_of(123, 45, 600, 500)})},
      {"333x211", picture_of(333, 211, {image_of(0, 0, 333, 211)})},
  };
  for (const auto& c : cases) {
    const Bytes file = gifenc::encode_gif(c.picture);
    const RefPicture ref = giflib_decode(file);
    const Outcome o = show_file(file, pc::vga_card());
    ASSERT_EQ(o.frames.size(), 1u) << c.what;
    EXPECT_EQ(o.frames[0].mode, 0x13) << c.what;
    EXPECT_TRUE(o.frames[0].pixels == thinned_to_13h(ref)) << c.what;
    expect_dac_holds(o.frames[0].dac, ref.images[0].rgb, c.what);
  }
}

}  // namespace
