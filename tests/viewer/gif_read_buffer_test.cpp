// The read buffer: its size from what the heap grants, the refill that moves
// the unread bytes and fills the rest, and the stop when there is none.
#include <gtest/gtest.h>

#include "support/console_events.h"
#include "support/gif_lzw_test_support.h"
#include "support/harness.h"

namespace {

using gifenc::Builder;
using gifenc::Bytes;
using harness::console_events;
using harness::events_from;
using harness::Outcome;
using harness::Scenario;
using harness::TempDir;
using Events = std::vector<std::string>;

// The heap blocks taken before the first read: the saved directory (128
// bytes) and the LZW output stack (4,100, rounded to paragraphs: 4,112).
constexpr uint32_t kHeapBeforeBuffer = 128 + 4112;

Outcome run(const Bytes& file, uint32_t heap_bytes = 400 * 1024) {
  TempDir dir;
  dir.write("A.GIF", file);
  Scenario s = harness::in_folder(dir.path(), {"A.GIF"});
  s.config.card = pc::vga_card();
  s.config.heap_bytes = heap_bytes;
  Outcome o = harness::run(s);
  EXPECT_TRUE(o.exited) << o.crash;
  return o;
}

std::vector<uint16_t> read_sizes(const Outcome& o) {
  std::vector<uint16_t> sizes;
  for (const auto& c : o.calls_of(0x21, 0x3F00)) sizes.push_back(c.cx);
  return sizes;
}

// A well-formed stream of about `approx` bytes: one image of noise. It has
// no colour table, so that after the buffer it needs no heap at all (the
// buffer takes the largest size the heap grants).
Bytes stream_of_about(size_t approx) {
  gifenc::Picture p;
  p.width = 320;
  p.height = static_cast<uint16_t>(approx / 320 + 1);
  gifenc::Image img;
  img.width = p.width;
  img.height = p.height;
  img.pixels = gifenc::mixed_content(img.width, img.height, 8, 11);
  p.images.push_back(img);
  return gifenc::encode_gif(p);
}

TEST(ReadBuffer, AFileThatFitsIsReadByOneCallAtTheFirstRequest) {
  const Bytes file = stream_of_about(30000);
  ASSERT_LT(file.size(), 65280u);
  const Outcome o = run(file);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(read_sizes(o), (std::vector<uint16_t>{65280}));
}

TEST(ReadBuffer, ARequestForExactlyTheBytesHeldIsServedWithoutARead) {
  // The last request, the trailer byte, is exactly what is still held.
  Builder b;
  b.header().screen(8, 8, 0).trailer();
  const Outcome o = run(b.bytes());
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(read_sizes(o).size(), 1u);
}

TEST(ReadBuffer, TheHeapDecidesTheSizeInStepsOf1024) {
  const struct {
    uint32_t free_for_buffer;
    uint16_t want;
  } cases[] = {
      {65280, 65280}, {65279, 64256}, {30000, 29440}, {2816, 2816}, {2815, 1792}, {1792, 1792},
  };
  for (const auto& c : cases) {
    const Outcome o = run(stream_of_about(500), kHeapBeforeBuffer + c.free_for_buffer);
    EXPECT_EQ(o.status, 0) << c.free_for_buffer << " free: " << o.output;
    const auto sizes = read_sizes(o);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes[0], c.want) << c.free_for_buffer << " bytes free";
  }
}

TEST(ReadBuffer, ASmallBufferReadsALargeFileInPiecesAndGivesTheSamePicture) {
  const Bytes file = stream_of_about(9000);
  const Outcome large = run(file);
  const Outcome small = run(file, kHeapBeforeBuffer + 1792);
  EXPECT_EQ(large.status, 0);
  EXPECT_EQ(small.status, 0);
  const auto sizes = read_sizes(small);
  ASSERT_GT(file.size(), 3u * 1792u);
  ASSERT_GE(sizes.size(), (file.size() + 1791) / 1792);
  EXPECT_EQ(sizes[0], 1792);
  // Every refill asks for what fills the buffer behind the moved bytes:
  // less than 1,792, by fewer than the largest request (768).
  for (size_t i = 1; i < sizes.size(); ++i) {
    EXPECT_LE(sizes[i], 1792);
    EXPECT_GT(sizes[i], 1792 - 768);
  }
  ASSERT_EQ(small.frames.size(), 1u);
  ASSERT_EQ(large.frames.size(), 1u);
  EXPECT_EQ(small.frames[0].pixels, large.frames[0].pixels);
}

TEST(ReadBuffer, TheLastRequestOfA65400ByteFileIsMetByAShortRead) {
  // The first request reads 65,280 bytes; 120 remain in the file. A 255-byte
  // sub-block starts 140 bytes before the buffer's end: the 140 held bytes
  // move to the front, the read asks for 65,140 and brings 120, and the 260
  // now held serve the request. Then the terminator and the trailer.
  const size_t kBlockData = 65140;  // offset of the last sub-block's data
  Builder head;
  head.header().screen(255, 1, 0x80).color_table({0, 0, 0, 255, 255, 255});
  const Bytes pixels = Bytes(255, 1);
  Bytes data = gifenc::lzw_encode(pixels, 2);
  // Pad the image data (bytes after the end code are discarded) to whole
  // sub-blocks, so that they end exactly where the layout wants them.
  const size_t before_blocks = head.size() + 10 + 1;
  const size_t blocks = (kBlockData - 1 - before_blocks) / 256 + 1;
  const size_t stray = kBlockData - 1 - before_blocks - (blocks - 1) * 256;
  data.resize(blocks * 255, 0);
  Builder b = head;
  b.raw(Bytes(stray, 0x00));  // stray bytes between blocks, passed over
  b.image_descriptor(0, 0, 255, 1, 0).image_data(2, data);
  b.trailer();
  Bytes file = b.bytes();
  ASSERT_EQ(file.size(), kBlockData + 255 + 2);
  ASSERT_EQ(file[kBlockData - 1], 255);
  file.resize(65400, 0x3B);  // bytes after the trailer, never requested
  const Outcome o = run(file);
  EXPECT_EQ(o.status, 0) << o.output;
  EXPECT_EQ(read_sizes(o), (std::vector<uint16_t>{65280, 65140}));
}

TEST(ReadBuffer, HadOnly100BytesBeenHeldTheEndOfFileStopWouldFollow) {
  // The same shape, the sub-block 100 bytes before the buffer's end: after
  // the read 220 bytes are held, fewer than 255.
  Builder b;
  b.header().screen(8, 1, 0);
  const size_t kBlockData = 65180;
  b.raw(Bytes(kBlockData - 1 - b.size() - 11, 0x00));
  b.image_descriptor(0, 0, 8, 1, 0).raw({2, 255});
  ASSERT_EQ(b.size(), kBlockData);
  Bytes file = b.bytes();
  file.resize(65400, 0);
  const Outcome o = run(file);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(read_sizes(o), (std::vector<uint16_t>{65280, 65180}));
  EXPECT_NE(o.output.find("\a*** Unexpected end of file, or disk read error! ***\n"), std::string::npos);
}

TEST(ReadBuffer, NoBufferStopsWithItsMessageAndPutsBackTheDosState) {
  // Not even 1,792 bytes: the message, then Ctrl-Break checking, drive and
  // directory as found (the display is still in text mode: no switch).
  const Outcome o = run(stream_of_about(500), kHeapBeforeBuffer + 1791);
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(read_sizes(o).empty());
  const std::string message = "*** Unable to allocate file buffer ***\n";
  ASSERT_GE(o.output.size(), message.size());
  EXPECT_EQ(o.output.substr(o.output.size() - message.size()), message);
  EXPECT_EQ(events_from(console_events(o), "write *** Unable"),
            (Events{"write " + message, "break 0", "drive 2", "chdir C:\\"}));
  for (const auto& e : console_events(o)) EXPECT_EQ(e.rfind("mode", 0), std::string::npos) << e;
  EXPECT_EQ(o.break_check, 0);
}

}  // namespace
