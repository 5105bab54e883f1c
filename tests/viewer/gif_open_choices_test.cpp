// The choices of GIF input (gif/open_choices.h) and of the decoder's start
// (lzw/open_choices.h): minimum code sizes the table cannot hold, images
// without any colour table.
#include <gtest/gtest.h>

#include "support/gif_in_process.h"

namespace {

using gif_lzw_test::InProcess;
using gifenc::Builder;
using gifenc::Bytes;

TEST(GifOpenChoices, AnImageWhoseCodeSizeIsAbove11IsNotDecodedAndTheStreamGoesOn) {
  for (const uint8_t code_size : {12, 13, 16, 31, 32, 200, 255}) {
    InProcess program;
    const Bytes second_pixels{1, 2, 3, 0};
    Builder b;
    b.header().screen(4, 2, 0x81).color_table(gifenc::palette(2));
    b.image_descriptor(0, 0, 4, 1, 0);
    Bytes junk(600);
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<uint8_t>(i * 13);
    b.image_data(code_size, junk, {100});  // several sub-blocks, all read and dropped
    b.image_descriptor(0, 1, 4, 1, 0).image_data(2, gifenc::lzw_encode(second_pixels, 2));
    b.trailer();
    EXPECT_EQ(program.show(b.bytes()), second_pixels) << "code size " << int(code_size);
    EXPECT_EQ(gif_lzw_test::recorded_inits, 2u) << "both images are placed";
  }
}

TEST(GifOpenChoices, CodeSize11IsStillDecoded) {
  // 12-bit codes from the start: clear 2048, roots 5 and 7, end 2049.
  InProcess program;
  Builder b;
  b.header().screen(2, 1, 0).image_descriptor(0, 0, 2, 1, 0);
  b.image_data(11, gifenc::pack_codes({{2048, 12}, {5, 12}, {7, 12}, {2049, 12}}));
  b.trailer();
  EXPECT_EQ(program.show(b.bytes()), (Bytes{5, 7}));
}

TEST(GifOpenChoices, AnImageWithoutAnyTableKeepsThePaletteThatIsLoaded) {
  InProcess program;
  Builder b;
  b.header().screen(4, 1, 0x00).image_descriptor(0, 0, 4, 1, 0).image_data(2, gifenc::lzw_encode({3, 2, 1, 0}, 2));
  b.trailer();
  const size_t calls_before = program.machine().call_log().size();
  EXPECT_EQ(program.show(b.bytes()), (Bytes{3, 2, 1, 0}));
  for (size_t i = calls_before; i < program.machine().call_log().size(); ++i) {
    const auto& c = program.machine().call_log()[i];
    EXPECT_FALSE(c.interrupt == 0x10 && c.ax == 0x1012) << "no palette load";
  }
}

TEST(GifOpenChoices, AnImageWithOnlyItsDescriptorCodeSizeAndTerminatorTakesElevenBytes) {
  // No local table, first size byte 0: the decoder is started, nothing drawn.
  InProcess program;
  Builder b;
  b.header().screen(4, 1, 0x80).color_table(gifenc::palette(1));
  b.image_descriptor(0, 0, 4, 1, 0).raw({2, 0});
  b.trailer();
  std::optional<int> stopped;
  EXPECT_TRUE(program.show(b.bytes(), &stopped).empty());
  EXPECT_FALSE(stopped.has_value());
  EXPECT_EQ(gif_lzw_test::recorded_inits, 1u);
}

}  // namespace
