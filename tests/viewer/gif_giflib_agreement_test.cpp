// For well-formed files the pixels our reader and decoder hand to plot_pixel,
// in data order, are those giflib decodes from the same bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "support/gif_in_process.h"

namespace {

using gif_lzw_test::giflib_decode;
using gif_lzw_test::InProcess;
using gifenc::Bytes;

// giflib's pixels of every image, in the order the data deliver them.
Bytes giflib_data_order(const Bytes& file) {
  const auto result = giflib_decode(file);
  EXPECT_TRUE(result.ok) << result.error;
  Bytes all;
  for (const auto& image : result.images) all.insert(all.end(), image.data_order.begin(), image.data_order.end());
  return all;
}

// A corpus of pictures: sizes, depths 1 to 8, interlaced or not, one to
// three images with local or global tables, some decoded with a full table.
std::vector<gifenc::Picture> corpus() {
  const std::pair<uint16_t, uint16_t> sizes[] = {{1, 1},    {3, 7},   {17, 5},  {64, 64},
                                                 {100, 37}, {1, 300}, {300, 1}, {320, 200}};
  std::vector<gifenc::Picture> pictures;
  uint64_t seed = 1;
  for (const auto& [w, h] : sizes) {
    for (uint8_t bits = 1; bits <= 8; ++bits) {
      gifenc::Picture p;
      p.width = w;
      p.height = h;
      p.global_bits = bits;
      if (seed % 3 != 0) p.global_table = gifenc::palette(bits, seed);
      const int images = 1 + static_cast<int>(seed % 3);
      for (int i = 0; i < images; ++i) {
        gifenc::Image img;
        img.width = static_cast<uint16_t>(w > 2 && i > 0 ? w / 2 : w);
        img.height = static_cast<uint16_t>(h > 2 && i > 0 ? h / 2 : h);
        img.left = static_cast<uint16_t>(w - img.width);
        img.interlaced = ((seed + i) % 2) == 1;
        img.bits = bits;
        if (!p.global_table || i == 1) img.local_table = gifenc::palette(bits, seed + 100);
        img.pixels = gifenc::mixed_content(img.width, img.height, bits, seed * 31 + i);
        img.lzw.clear_when_full = (seed % 4) != 0;
        img.lzw.clear_at_start = (seed % 5) != 0;
        img.sub_block_sizes = {static_cast<uint8_t>(1 + (seed * 53) % 255)};
        p.images.push_back(std::move(img));
      }
      pictures.push_back(std::move(p));
      ++seed;
    }
  }
  return pictures;
}

TEST(GiflibAgreement, EveryPictureOfTheCorpusGivesGiflibsPixels) {
  InProcess program;
  size_t pixels = 0;
  for (const auto& picture : corpus()) {
    const Bytes file = gifenc::encode_gif(picture);
    const Bytes want = giflib_data_order(file);
    const Bytes got = program.show(file);
    ASSERT_EQ(got.size(), want.size()) << picture.width << "x" << picture.height << " bits "
                                       << int(picture.global_bits);
    ASSERT_TRUE(got == want) << picture.width << "x" << picture.height << " bits " << int(picture.global_bits);
    EXPECT_EQ(gif_lzw_test::recorded_inits, picture.images.size()) << "plot_init once per image";
    pixels += got.size();
  }
  EXPECT_GT(pixels, 500000u);
}

TEST(GiflibAgreement, AnySubBlockSplitGivesTheSamePixels) {
  // The same data cut into sub-blocks of different sizes: a code whose bits
  // lie in two sub-blocks decodes as if they were contiguous.
  InProcess program;
  gifenc::Picture p;
  p.width = 97;
  p.height = 41;
  p.global_bits = 8;
  p.global_table = gifenc::palette(8);
  gifenc::Image img;
  img.width = 97;
  img.height = 41;
  img.bits = 8;
  img.pixels = gifenc::photo_like(97, 41, 4);
  p.images.push_back(img);
  const Bytes want = giflib_data_order(gifenc::encode_gif(p));
  const std::vector<std::vector<uint8_t>> splits = {{255}, {1}, {2}, {3}, {7, 250, 1}, {128}, {254, 1}};
  for (const auto& split : splits) {
    p.images[0].sub_block_sizes = split;
    EXPECT_TRUE(program.show(gifenc::encode_gif(p)) == want) << "split starting " << int(split[0]);
  }
}

TEST(GiflibAgreement, ALargePictureWithSeveralImages) {
  InProcess program;
  gifenc::Picture p;
  p.width = 1024;
  p.height = 768;
  p.global_table = gifenc::palette(8, 2);
  gifenc::Image a;
  a.width = 1024;
  a.height = 768;
  a.pixels = gifenc::photo_like(1024, 768, 2);
  gifenc::Image b;
  b.width = 500;
  b.height = 301;
  b.top = 100;
  b.interlaced = true;
  b.bits = 1;
  b.local_table = gifenc::grey_palette(1);
  b.pixels = gifenc::two_colour(500, 301, 3);
  p.images = {a, b};
  const Bytes file = gifenc::encode_gif(p);
  EXPECT_TRUE(program.show(file) == giflib_data_order(file));
}

}  // namespace
