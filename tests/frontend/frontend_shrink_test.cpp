// Shrinking for the terminal: each output pixel is the average in linear
// light of the source area it covers, a pixel cut by the area's edge
// counting by the part it covers; at the frame's size or larger, the nearest
// pixel as it is. Expected values are worked by hand with the sRGB transfer
// function (decode, average, encode, round to 8 bits). Then the palette that
// sixel needs: few colours stay exact, many fit 256 registers closely.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "frontend/area_resample.h"
#include "frontend/colour_quantise.h"

namespace frontend {
namespace {

// A frame of `rows` given as strings of colour indices '0'..'9'; colour 0
// black, 1 white, 2 red (255, 0, 0), 3 blue (0, 0, 255), 4 grey 128.
Frame picture(const std::vector<std::string>& rows) {
  Frame f;
  f.width = int(rows[0].size());
  f.height = int(rows.size());
  for (const std::string& row : rows)
    for (const char c : row) f.pixels.push_back(uint8_t(c - '0'));
  f.rgb[1] = {255, 255, 255};
  f.rgb[2] = {255, 0, 0};
  f.rgb[3] = {0, 0, 255};
  f.rgb[4] = {128, 128, 128};
  return f;
}

TEST(LinearLight, EveryEightBitValueComesBackAndHalfOfWhiteIs188) {
  for (int v = 0; v < 256; ++v) ASSERT_EQ(srgb_from_linear(linear_from_srgb(uint8_t(v))), v) << v;
  // ((188 / 255 + 0.055) / 1.055) ^ 2.4 = 0.5029, (187 ...) = 0.4969.
  EXPECT_NEAR(linear_from_srgb(188), 0.5029, 1e-4);
  EXPECT_EQ(srgb_from_linear(0.5f), 188);  // 1.055 * 0.5 ^ (1 / 2.4) - 0.055 = 0.7354: 187.5
  EXPECT_EQ(srgb_from_linear(-1.0f), 0);
  EXPECT_EQ(srgb_from_linear(2.0f), 255);
}

struct ResampleCase {
  const char* name;
  std::vector<std::string> rows;
  int width, height;
  std::vector<uint32_t> want;  // row by row
};

TEST(AreaResample, EachPixelIsTheLinearMeanOfItsArea) {
  const ResampleCase cases[] = {
      // 2:1 across black and white stripes: half the light, 188 (not 128).
      {"stripes 2:1", {"01010101", "01010101"}, 4, 2, std::vector<uint32_t>(8, 0xBCBCBC)},
      // 2:1 down as well: each output pixel is two black and two white.
      {"checks 2:1 both ways", {"0101", "1010"}, 2, 1, {0xBCBCBC, 0xBCBCBC}},
      // Red beside blue: each channel half on, half off.
      {"red and blue", {"2323"}, 2, 1, {0xBC00BC, 0xBC00BC}},
      // Grey 128 (light 0.2159) beside black: 0.1079 is 92, not 64.
      {"grey and black", {"4040"}, 2, 1, {0x5C5C5C, 0x5C5C5C}},
      // 5 across 2, each output 2.5 pixels: [W B B/2] is 1 / 2.5 of white
      // (light 0.4: 170) and [B/2 W W] is 2 / 2.5 (0.8: 231).
      {"2.5 to 1, the middle pixel shared", {"10011"}, 2, 1, {0xAAAAAA, 0xE7E7E7}},
      // 3x3 to 2x2, each output 1.5 x 1.5: the centre pixel gives each
      // output a quarter of its light, 0.25 / 2.25 = 0.111 (94); the corner
      // pixel adds a whole one to the first, 1.25 / 2.25 = 0.556 (197).
      {"3x3 to 2x2, the centre shared four ways",
       {"000", "010", "000"},
       2,
       2,
       {0x5E5E5E, 0x5E5E5E, 0x5E5E5E, 0x5E5E5E}},
      {"3x3 to 2x2 with a lit corner", {"100", "010", "000"}, 2, 2, {0xC5C5C5, 0x5E5E5E, 0x5E5E5E, 0x5E5E5E}},
      // Shrunk across only: the rows are taken as they are, the columns averaged.
      {"across only", {"01", "22"}, 1, 2, {0xBCBCBC, 0xFF0000}},
      // At the frame's size: every pixel as it is.
      {"1:1", {"0123", "4321"}, 4, 2, {0x000000, 0xFFFFFF, 0xFF0000, 0x0000FF, 0x808080, 0x0000FF, 0xFF0000, 0xFFFFFF}},
      // Larger: the nearest pixel, x * 2 / 5 (0 0 0 1 1), never a blend.
      {"enlarged", {"01"}, 5, 1, {0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF}},
  };
  for (const ResampleCase& c : cases) {
    const RgbImage image = resample(picture(c.rows), c.width, c.height);
    ASSERT_EQ(image.width, c.width) << c.name;
    ASSERT_EQ(image.height, c.height) << c.name;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        EXPECT_EQ(image.at(x, y), c.want[size_t(y * c.width + x)]) << c.name << " at " << x << "," << y;
  }
}

// A large flat area stays its exact colour however much it is shrunk (the
// shares add up to one only approximately in floating point).
TEST(AreaResample, FlatColoursStayExactAtAnyRatio) {
  Frame f;
  f.width = 160;
  f.height = 120;
  f.pixels.assign(size_t(f.width) * size_t(f.height), 7);
  for (int v = 0; v < 256; ++v) {
    f.rgb[7] = {uint8_t(v), uint8_t(255 - v), uint8_t(v / 2)};
    for (const auto& [w, h] : {std::pair{87, 65}, std::pair{159, 119}, std::pair{3, 7}, std::pair{160, 1}}) {
      const RgbImage image = resample(f, w, h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          ASSERT_EQ(image.at(x, y), uint32_t(v) << 16 | uint32_t(255 - v) << 8 | uint32_t(v / 2))
              << v << " at " << w << "x" << h;
    }
  }
}

RgbImage rgb_image(int width, int height, const std::vector<uint32_t>& colours) {
  RgbImage image;
  image.width = width;
  image.height = height;
  for (const uint32_t c : colours) image.rgb.insert(image.rgb.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
  return image;
}
uint32_t colour_of(const IndexedImage& q, size_t i) {
  const auto& p = q.palette[q.pixels[i]];
  return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

TEST(ColourQuantise, FewColoursStayExact) {
  // 256 colours in pairs one apart in blue: all kept as they are.
  std::vector<uint32_t> colours;
  for (uint32_t i = 0; i < 128; ++i) {
    const uint32_t c = (i * 2) << 16 | (255 - i) << 8 | ((i * 4) & 0xFC);
    colours.push_back(c);
    colours.push_back(c + 1);
  }
  for (uint32_t i = 0; i < 256; ++i) colours.push_back(colours[255 - i]);  // twice each
  const RgbImage image = rgb_image(32, 16, colours);
  const IndexedImage q = quantise(image, 256);
  EXPECT_EQ(q.palette.size(), std::set<uint32_t>(colours.begin(), colours.end()).size());
  for (size_t i = 0; i < colours.size(); ++i) ASSERT_EQ(colour_of(q, i), colours[i]) << i;
}

TEST(ColourQuantise, ManyColoursFitTheRegistersAndStayClose) {
  // Every colour of a 16-level cube (4096, 17 apart) in 256 registers: the
  // best boxes are 16 colours of 2 x 2 x 4 levels, whose means are 8.5 off
  // along the short sides and 8.5 or 25.5 along the long one: no pixel more
  // than 25.5 off in a channel, sqrt((8.5^2 + 8.5^2 + (25.5^2 + 8.5^2) / 2) / 3)
  // = 12.98 off in all (RMS).
  std::vector<uint32_t> colours;
  for (uint32_t r = 0; r < 16; ++r)
    for (uint32_t g = 0; g < 16; ++g)
      for (uint32_t b = 0; b < 16; ++b) colours.push_back((r * 17) << 16 | (g * 17) << 8 | (b * 17));
  const IndexedImage q = quantise(rgb_image(64, 64, colours), 256);
  EXPECT_EQ(q.palette.size(), 256u);
  double squared = 0;
  for (size_t i = 0; i < colours.size(); ++i) {
    const uint32_t got = colour_of(q, i);
    for (int shift : {16, 8, 0}) {
      const int d = int((got >> shift) & 0xFF) - int((colours[i] >> shift) & 0xFF);
      ASSERT_LE(std::abs(d), 26) << std::hex << colours[i] << " as " << got;
      squared += d * d;
    }
  }
  EXPECT_NEAR(std::sqrt(squared / (3.0 * double(colours.size()))), 12.98, 0.1);
}

TEST(ColourQuantise, AFlatAreaStaysOneColourAmongMany) {
  // Left half one colour, right half 4096 others: the left is one register.
  std::vector<uint32_t> colours;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 128; ++x) colours.push_back(x < 64 ? 0x336699u : uint32_t(y * 64 + x - 64) * 0x001041u);
  const IndexedImage q = quantise(rgb_image(128, 64, colours), 16);
  EXPECT_LE(q.palette.size(), 16u);
  std::set<uint8_t> left;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) left.insert(q.pixels[size_t(y * 128 + x)]);
  EXPECT_EQ(left.size(), 1u);
  const auto& c = q.palette[*left.begin()];
  EXPECT_NEAR(c[0], 0x33, 4);
  EXPECT_NEAR(c[1], 0x66, 4);
  EXPECT_NEAR(c[2], 0x99, 4);
}

}  // namespace
}  // namespace frontend
