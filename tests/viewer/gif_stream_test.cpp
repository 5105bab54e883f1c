// The GIF data stream through the whole program: the signature scan, the
// blocks, the colour tables of each stream, and every way a file that is not
// a GIF, or ends early, ends the run.
#include <gtest/gtest.h>

#include "support/console_events.h"
#include "support/gif_lzw_test_support.h"
#include "support/harness.h"
#include "support/scenarios.h"

namespace {

using gifenc::Builder;
using gifenc::Bytes;
using harness::after_start_up;
using harness::console_events;
using harness::events_from;
using harness::kEndOfFile;
using harness::Outcome;
using harness::Scenario;
using harness::TempDir;
using harness::vga_scenario;
using Events = std::vector<std::string>;

Outcome run_file(const Bytes& file, pc::Card card = pc::vga_card()) {
  TempDir dir;
  dir.write("A.GIF", file);
  Scenario s = vga_scenario(dir, {"A.GIF"});
  s.config.card = std::move(card);
  Outcome o = harness::run(s);
  EXPECT_TRUE(o.exited) << o.crash;
  return o;
}

// The stop for a file that ends early: the console first, then the message.
void expect_end_of_file_stop(const Outcome& o, const std::string& what) {
  EXPECT_EQ(o.status, 1) << what;
  EXPECT_EQ(after_start_up(o), kEndOfFile) << what;
  EXPECT_EQ(events_from(console_events(o), "mode 3"),
            (Events{"mode 3", "break 0", "drive 2", "chdir C:\\", std::string("write ") + kEndOfFile}))
      << what;
}

void expect_normal_end(const Outcome& o, const std::string& what) {
  EXPECT_EQ(o.status, 0) << what;
  EXPECT_EQ(after_start_up(o), "") << what;
}

// A 4 x 2 image of the given colours through the well-formed encoder.
Bytes image_data_of(const Bytes& pixels, uint8_t bits) {
  return gifenc::lzw_encode(pixels, gifenc::min_code_size_for(bits));
}

// --- the signature scan --------------------------------------------------------

struct ScanCase {
  const char* name;
  Bytes before;  // bytes in front of the first "GIF"
  bool found;    // whether the stream after them is shown
};

TEST(SignatureScan, SkipsLeadingBytesAndDoesNotRetryTheBreakingByte) {
  const ScanCase cases[] = {
      {"no leading bytes", {}, true},
      {"bytes none of which is a G", {0x00, 'x', 'I', 'F', 0xFF}, true},
      // G G I F: the second G breaks "G" and is not tried as a first G, so
      // the GIF at offset 1 is missed; the scan runs to the end of the file.
      {"G then GIF", {'G'}, false},
      // G I G I F: the second G breaks "GI" and is not retried.
      {"GI then GIF", {'G', 'I'}, false},
      {"G I x then GIF", {'G', 'I', 'x'}, true},
      // G I G G I F: the third byte breaks "GI" and is dropped; the G after
      // it starts afresh, so the GIF at offset 3 is found.
      {"GIG then GIF", {'G', 'I', 'G'}, true},
  };
  for (const ScanCase& c : cases) {
    Builder b;
    b.raw(c.before).header().screen(8, 8, 0).trailer();
    const Outcome o = run_file(b.bytes());
    if (c.found) {
      expect_normal_end(o, c.name);
      EXPECT_EQ(o.calls_of(0x10, 0x0013).size(), 1u) << c.name << ": the stream's mode was set";
    } else {
      expect_end_of_file_stop(o, c.name);
      EXPECT_TRUE(o.calls_of(0x10, 0x0013).empty()) << c.name;
    }
  }
}

TEST(SignatureScan, FindsALaterGifAfterAMissedOne) {
  Builder b;
  b.raw({'G', 'G', 'I', 'F', '8', '9', 'a', 1, 2, 3}).header().screen(8, 8, 0).trailer();
  expect_normal_end(run_file(b.bytes()), "GGIF, later GIF");
}

TEST(SignatureScan, AFileWithoutASignatureEndsWithTheEndOfFileStop) {
  expect_end_of_file_stop(run_file({}), "empty file");
  expect_end_of_file_stop(run_file({'P', 'N', 'G', 0, 1, 2, 3}), "not a GIF");
  expect_end_of_file_stop(run_file({'g', 'i', 'f', '8', '9', 'a'}), "lower case gif");
}

// --- truncation inside each kind of block ----------------------------------------

TEST(EndOfFileStop, TruncationInsideEachKindOfBlock) {
  // A stream with one of everything, cut at a point inside each piece.
  Builder b;
  std::vector<std::pair<std::string, size_t>> cuts;
  b.header("89a");
  cuts.push_back({"inside the signature", 2});
  cuts.push_back({"inside the version", 4});
  b.screen(4, 2, 0x81);  // global table of 4 entries
  cuts.push_back({"inside the logical screen descriptor", b.size() - 3});
  b.color_table(gifenc::grey_palette(2));
  cuts.push_back({"inside the global colour table", b.size() - 5});
  cuts.push_back({"between blocks", b.size()});
  b.extension(0xFE, {{'h', 'i', '!'}});
  cuts.push_back({"after the extension introducer", b.size() - 6});
  cuts.push_back({"inside an extension sub-block", b.size() - 2});
  cuts.push_back({"before an extension's terminator", b.size() - 1});
  b.image_descriptor(0, 0, 4, 2, 0x80);  // local table of 2 entries
  cuts.push_back({"inside the image descriptor", b.size() - 4});
  b.color_table({255, 0, 0, 0, 255, 0});
  cuts.push_back({"inside the local colour table", b.size() - 2});
  cuts.push_back({"at the LZW minimum code size", b.size()});
  const size_t data_start = b.size() + 1;
  b.image_data(2, image_data_of({0, 1, 1, 0, 1, 0, 0, 1}, 1), {2});
  cuts.push_back({"at a sub-block's size", data_start});
  cuts.push_back({"inside a sub-block", data_start + 2});
  cuts.push_back({"at the block terminator", b.size() - 1});
  cuts.push_back({"at the trailer", b.size()});
  b.trailer();

  expect_normal_end(run_file(b.bytes()), "the whole stream");
  for (const auto& [what, length] : cuts) {
    ASSERT_LT(length, b.size());
    expect_end_of_file_stop(run_file(Bytes(b.bytes().begin(), b.bytes().begin() + length)), what);
  }
}

TEST(EndOfFileStop, AFailedReadEndsLikeAnEarlyEnd) {
  TempDir dir;
  dir.write("A.GIF", harness::empty_gif());
  Scenario s = vga_scenario(dir, {"A.GIF"});
  s.config.fail_read_at = 1;
  const Outcome o = harness::run(s);
  ASSERT_TRUE(o.exited) << o.crash;
  expect_end_of_file_stop(o, "failed read");
}

// --- the blocks ----------------------------------------------------------------------

TEST(BlockLoop, ExtensionsAndStrayBytesBetweenBlocksHaveNoEffect) {
  const Bytes pixels{1, 2, 3, 0, 0, 3, 2, 1};
  auto stream = [&](bool extras) {
    Builder b;
    b.header(extras ? "xyz" : "89a").screen(4, 2, 0x81).color_table(gifenc::palette(2, 5));
    if (extras) {
      b.raw({0x00, 0x7F});        // stray bytes
      b.raw({0x21, 0xF9, 0x00});  // an extension of exactly 3 bytes
      b.graphic_control(100).comment("a comment").extension(0xFF, {{'N', 'E', 'T'}, {1, 0, 0}});
    }
    b.image_descriptor(0, 0, 4, 2, 0).image_data(2, image_data_of(pixels, 2));
    if (extras) b.raw({0x00, 0x00, 0x2B});  // stray bytes after the image
    b.trailer();
    return b.bytes();
  };
  const Outcome plain = run_file(stream(false));
  const Outcome extras = run_file(stream(true));
  expect_normal_end(plain, "plain");
  expect_normal_end(extras, "with extensions and stray bytes");
  ASSERT_EQ(plain.frames.size(), 1u);
  ASSERT_EQ(extras.frames.size(), 1u);
  EXPECT_EQ(extras.frames[0].pixels, plain.frames[0].pixels);
  EXPECT_EQ(extras.frames[0].dac, plain.frames[0].dac);
  for (uint16_t x = 0; x < 4; ++x) {
    EXPECT_EQ(plain.frames[0].pixels[x], pixels[x]);
    EXPECT_EQ(plain.frames[0].pixels[320 + x], pixels[4 + x]);
  }
}

TEST(BlockLoop, NothingAfterTheTrailerIsRequested) {
  // The trailer is the last byte held: no further read is made for it.
  Builder b;
  b.header().screen(8, 8, 0).trailer();
  const Outcome o = run_file(b.bytes());
  expect_normal_end(o, "header and trailer");
  EXPECT_EQ(o.calls_of(0x21, 0x3F00).size(), 1u);
}

// --- colour tables per stream ------------------------------------------------------------

struct TwoStreams {
  Bytes with_table, without_table;
  Bytes with_colours = gifenc::palette(2, 9);
  TwoStreams() {
    Builder a;
    a.header().screen(4, 2, 0x81).color_table(with_colours);
    a.image_descriptor(0, 0, 4, 2, 0).image_data(2, image_data_of({1, 1, 1, 1, 2, 2, 2, 2}, 2)).trailer();
    with_table = a.bytes();
    Builder b;
    b.header().screen(4, 2, 0x01);  // no global table; 4 entries named
    b.image_descriptor(0, 0, 4, 2, 0).image_data(2, image_data_of({3, 3, 3, 3, 3, 3, 3, 3}, 2)).trailer();
    without_table = b.bytes();
  }
};

Outcome run_two(const Bytes& first, const Bytes& second) {
  TempDir dir;
  dir.write("A.GIF", first);
  dir.write("B.GIF", second);
  Outcome o = harness::run(vga_scenario(dir, {"*.GIF"}));
  EXPECT_TRUE(o.exited) << o.crash;
  return o;
}

TEST(GlobalColourTable, AStreamWithoutOneAfterOneWithIt) {
  TwoStreams s;
  const Outcome o = run_two(s.with_table, s.without_table);
  expect_normal_end(o, "with, then without");
  // Only the first stream's image loads a palette; the second keeps the
  // palette its mode switch loaded and never reads the released table.
  const auto loads = o.calls_of(0x10, 0x1012);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].cx, 4);
  ASSERT_EQ(o.frames.size(), 2u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(o.frames[0].dac[i], s.with_colours[i] >> 2);
  EXPECT_NE(o.frames[1].dac, o.frames[0].dac);
  EXPECT_EQ(o.frames[1].pixels[0], 3);
  EXPECT_EQ(o.heap_blocks_in_use, 3u) << "the directory, the LZW stack and the read buffer";
}

TEST(GlobalColourTable, AStreamWithOneAfterOneWithout) {
  TwoStreams s;
  const Outcome o = run_two(s.without_table, s.with_table);
  expect_normal_end(o, "without, then with");
  const auto loads = o.calls_of(0x10, 0x1012);
  ASSERT_EQ(loads.size(), 1u);
  ASSERT_EQ(o.frames.size(), 2u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(o.frames[1].dac[i], s.with_colours[i] >> 2);
  EXPECT_EQ(o.heap_blocks_in_use, 3u);
}

TEST(GlobalColourTable, EveryImageLoadsItsOwnTable) {
  // Local table (2 entries) for the first image, the global one for the second.
  Builder b;
  b.header().screen(4, 2, 0x81).color_table(gifenc::palette(2, 1));
  b.image_descriptor(0, 0, 4, 1, 0x80).color_table({8, 12, 16, 252, 253, 254});
  b.image_data(2, image_data_of({1, 0, 1, 0}, 1));
  b.image_descriptor(0, 1, 4, 1, 0x40).image_data(2, image_data_of({3, 2, 1, 0}, 2));
  b.trailer();
  const Outcome o = run_file(b.bytes());
  expect_normal_end(o, "local then global");
  const auto loads = o.calls_of(0x10, 0x1012);
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[0].cx, 2);
  EXPECT_EQ(loads[1].cx, 4);
  EXPECT_EQ(o.heap_blocks_in_use, 3u);
}

// --- the read-ahead of the previous file -------------------------------------------------

TEST(ReadAhead, BytesAfterATrailerAreNotSeenByTheNextFile) {
  // A.GIF ends with a trailer and then a whole second stream for 640 x 480.
  // Those bytes are in the buffer when B.GIF (320 x 200) is opened; they are
  // discarded, so B.GIF is shown in its own mode.
  Builder a;
  a.header().screen(8, 8, 0).trailer();
  a.header().screen(640, 480, 0).trailer();
  Builder b;
  b.header().screen(320, 200, 0).trailer();
  TempDir dir;
  dir.write("A.GIF", a.bytes());
  dir.write("B.GIF", b.bytes());
  Scenario s = harness::in_folder(dir.path(), {"*.GIF"});  // the VESA card: 640 x 480 would be mode 101h
  const Outcome o = harness::run(s);
  ASSERT_TRUE(o.exited) << o.crash;
  expect_normal_end(o, "two files");
  EXPECT_TRUE(o.calls_of(0x10, 0x4F02).empty() || o.calls_of(0x10, 0x4F02)[0].bx != 0x101);
  EXPECT_EQ(o.calls_of(0x10, 0x0013).size(), 2u);
  EXPECT_EQ(o.calls_of(0x21, 0x3F00).size(), 2u) << "one read per file";
}

}  // namespace
