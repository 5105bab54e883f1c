// The fixture writer itself: its low-level pieces against hand-worked bytes,
// and its encoder against giflib, so that the decoder tests can trust it.
#include <gtest/gtest.h>

#include "support/gif_lzw_test_support.h"

namespace {

using gifenc::Bytes;

// giflib's rasters of every image, in display order (DGifSlurp de-interlaces).
std::vector<Bytes> giflib_rasters(const Bytes& file) {
  const auto result = gif_lzw_test::giflib_decode(file);
  EXPECT_TRUE(result.ok) << result.error;
  std::vector<Bytes> out;
  for (const auto& image : result.images) out.push_back(image.display_order);
  return out;
}

TEST(GifFixtureWriter, PacksCodesLeastSignificantBitFirst) {
  // Clear 4, then 1, 6, 2 at 3 bits and end 5 at 4 bits:
  // 100 001 110 010 0101 -> bits from bit 0: 0x8C, 0x55 (hand-worked).
  EXPECT_EQ(gifenc::pack_codes({{4, 3}, {1, 3}, {6, 3}, {2, 3}, {5, 4}}), (Bytes{0x8C, 0x55}));
  // A 12-bit code spans two bytes; a partial last byte is zero padded.
  EXPECT_EQ(gifenc::pack_codes({{0xABC, 12}}), (Bytes{0xBC, 0x0A}));
}

TEST(GifFixtureWriter, CutsSubBlocksInTheGivenSizes) {
  const Bytes data{1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(gifenc::sub_blocks(data, {3}), (Bytes{3, 1, 2, 3, 3, 4, 5, 6, 1, 7, 0}));
  EXPECT_EQ(gifenc::sub_blocks(data, {1, 5}), (Bytes{1, 1, 5, 2, 3, 4, 5, 6, 1, 7, 0}));
  EXPECT_EQ(gifenc::sub_blocks({}, {255}), (Bytes{0}));
}

TEST(GifFixtureWriter, WritesTheScreenAndImageDescriptorsLittleEndian) {
  gifenc::Builder b;
  b.header("87a").screen(0x0140, 0x00C8, 0xF7, 5, 0).image_descriptor(1, 2, 0x0103, 4, 0x40);
  EXPECT_EQ(b.bytes(), (Bytes{'G', 'I',  'F', '8', '7', 'a', 0x40, 0x01, 0xC8, 0x00, 0xF7, 5,
                              0,   0x2C, 1,   0,   2,   0,   0x03, 0x01, 4,    0,    0x40}));
}

TEST(GifFixtureWriter, GiflibReadsWhatTheEncoderWrites) {
  for (uint8_t bits = 1; bits <= 8; ++bits) {
    for (bool interlaced : {false, true}) {
      for (bool clear_when_full : {true, false}) {
        gifenc::Picture p;
        p.width = 240;
        p.height = 160;
        p.global_bits = bits;
        p.global_table = gifenc::palette(bits);
        gifenc::Image img;
        img.width = 240;
        img.height = 160;
        img.bits = bits;
        img.interlaced = interlaced;
        img.pixels = gifenc::mixed_content(240, 160, bits, bits * 7 + interlaced);
        img.lzw.clear_when_full = clear_when_full;
        p.images.push_back(img);
        const auto rasters = giflib_rasters(gifenc::encode_gif(p));
        ASSERT_EQ(rasters.size(), 1u);
        EXPECT_EQ(rasters[0], img.pixels) << "bits " << int(bits) << " interlaced " << interlaced;
      }
    }
  }
}

TEST(GifFixtureWriter, GiflibReadsTheUncompressedForm) {
  for (uint8_t bits : {2, 5, 8}) {
    const Bytes pixels = gifenc::mixed_content(40, 30, bits, 3);
    gifenc::Builder b;
    b.header().screen(40, 30, static_cast<uint8_t>(0x80 | (bits - 1))).color_table(gifenc::grey_palette(bits));
    b.image_descriptor(0, 0, 40, 30, 0).image_data(bits, gifenc::lzw_encode_uncompressed(pixels, bits)).trailer();
    const auto rasters = giflib_rasters(b.bytes());
    ASSERT_EQ(rasters.size(), 1u);
    EXPECT_EQ(rasters[0], pixels) << "bits " << int(bits);
  }
}

}  // namespace
