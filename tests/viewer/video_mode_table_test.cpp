// The table of usable modes as query_video builds it from raw VBE records:
// the controller record's signature, the walk of the mode list, and the tests
// each mode record must pass.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "pc/memory.h"
#include "support/video_test_machine.h"
#include "viewer/video/video.h"

namespace {

using video_test::TestMachine;

// The fields of a VBE 1.2 ModeInfoBlock, written at their offsets by hand.
struct ModeFields {
  // 1Bh sets bits 0, 1, 3 and 4: supported, extended information present, colour, graphics. Bit 2
  // is clear and makes no difference, as the 1Fh case shows.
  uint16_t attributes = 0x1B;
  // In a window byte, bit 0 means the window exists, bit 1 readable and bit 2 writable; 07h is all
  // three, 00h no window.
  uint8_t win_a = 0x07, win_b = 0x00;
  uint16_t granularity_kb = 64, size_kb = 64;
  uint16_t seg_a = 0xA000, seg_b = 0x0000;
  uint16_t bytes_per_line = 640, x_res = 640, y_res = 480;
  // The one format that is accepted: a single plane, 8 bits per pixel, a single bank and memory
  // model 4, packed pixel.
  uint8_t planes = 1, bits = 8, banks = 1, model = 4;
};

// The record starts zeroed, so bytes without a field here, such as the window function pointer at
// 12 to 15, stay zero.
pc::VbeRecord mode_record(const ModeFields& f) {
  pc::VbeRecord r{};
  // Stores the low byte first, as the PC does: 640 is 0280h and becomes 80h, 02h.
  auto word = [&r](size_t at, uint16_t v) {
    r[at] = static_cast<uint8_t>(v);
    r[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  word(0, f.attributes);
  r[2] = f.win_a;
  r[3] = f.win_b;
  word(4, f.granularity_kb);
  word(6, f.size_kb);
  word(8, f.seg_a);
  word(10, f.seg_b);
  word(16, f.bytes_per_line);
  word(18, f.x_res);
  word(20, f.y_res);
  r[24] = f.planes;
  r[25] = f.bits;
  r[26] = f.banks;
  r[27] = f.model;
  return r;
}

// A card whose list holds `modes` (terminated) with one record for all of them.
pc::Card card_with(const std::vector<uint16_t>& modes, const ModeFields& fields = {}) {
  pc::Card card;
  card.has_vbe = true;
  card.mode_list = modes;
  // FFFFh ends the list, so callers pass only the mode numbers.
  card.mode_list.push_back(0xFFFF);
  // Drops the records the card came with, so only the listed modes have one.
  card.mode_records.clear();
  for (uint16_t m : modes) card.mode_records[m] = mode_record(fields);
  return card;
}

// With no VBE on the card, the table is the built-in entry alone; the other tests therefore look
// for their first VESA mode at index 1.
TEST(ModeTable, TheBuiltInEntryComesFirstWithItsFixedValues) {
  TestMachine pc(pc::vga_card());
  query_video();
  ASSERT_EQ(ModeCount, 1);
  const VideoModeEntry& e = ModeList[0];
  EXPECT_EQ(e.physical_width, 320);
  EXPECT_EQ(e.logical_width, 320);
  EXPECT_EQ(e.physical_height, 200);
  EXPECT_EQ(e.colors, 256);
  EXPECT_EQ(e.video_mode, 0x13);
  EXPECT_EQ(e.video_segment, 0xA000);
  EXPECT_EQ(e.window_number, 0);
  EXPECT_EQ(e.window_size, 0);
  EXPECT_EQ(e.window_granularity, 0);
  EXPECT_EQ(e.plot_init, &InitVga8bitPacked);
  EXPECT_EQ(e.plot_pixel, &PlotVga8bitPacked);
  EXPECT_EQ(pc.output(), "");
}

TEST(ModeTable, ControllerInformationIsAskedForIntoTheControllerRecord) {
  TestMachine pc(card_with({0x101}));
  query_video();
  const auto calls = pc.bios_calls(0x4F00);
  ASSERT_EQ(calls.size(), 1u);
  // Linear addresses are compared because different segment and offset pairs can name the same
  // byte: A000:0010 and A001:0000 are both A0010h.
  EXPECT_EQ(pc::linear_address(calls[0].es, calls[0].di), pc::linear_address(pc::kProgramDataSegment, 0x000));
  const auto info = pc.bios_calls(0x4F01);
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0].cx, 0x101);
  // The mode record goes 100h bytes after the start of the controller record, so the two have
  // separate places.
  EXPECT_EQ(pc::linear_address(info[0].es, info[0].di), pc::linear_address(pc::kProgramDataSegment, 0x100));
}

// The signature the card reports, and whether query_video should then take the card as having a
// VBE.
struct SignatureCase {
  std::array<uint8_t, 4> signature;
  bool detected;
};

// Letter case, order and the fourth byte all count. A wrong signature means no message, no 4F01h
// call and a table with only the built-in entry.
TEST(ModeTable, OnlyTheExactFourBytesVesaCountAsAVbe) {
  const SignatureCase cases[] = {
      {{'V', 'E', 'S', 'A'}, true},  {{'v', 'e', 's', 'a'}, false}, {{'V', 'E', 'S', 'a'}, false},
      {{'V', 'E', 'S', 0}, false},   {{'X', 'E', 'S', 'A'}, false}, {{'V', 'E', 'S', 'B'}, false},
      {{'A', 'S', 'E', 'V'}, false}, {{0, 0, 0, 0}, false},
  };
  for (const auto& c : cases) {
    pc::Card card = card_with({0x101});
    card.signature = c.signature;
    TestMachine pc(card);
    query_video();
    // Built from the iterator range so that zero bytes are kept; a C string would end at the first
    // one.
    const std::string sig(c.signature.begin(), c.signature.end());
    EXPECT_EQ(pc.output(), c.detected ? "VESA BIOS detected.\n" : "") << "signature " << sig;
    EXPECT_EQ(ModeCount, c.detected ? 2 : 1) << "signature " << sig;
    EXPECT_EQ(pc.bios_calls(0x4F01).size(), c.detected ? 1u : 0u) << "signature " << sig;
  }
}

TEST(ModeTable, ACardWithoutVbeGivesTheBuiltInModeAndNoMessage) {
  TestMachine pc(pc::vga_card());
  query_video();
  EXPECT_EQ(ModeCount, 1);
  EXPECT_EQ(pc.output(), "");
}

// The signature alone decides the message: the card counts as detected although its list offers
// nothing.
TEST(ModeTable, AListWhoseFirstWordIsTheTerminatorGivesOnlyTheBuiltInEntry) {
  TestMachine pc(card_with({}));
  query_video();
  EXPECT_EQ(pc.output(), "VESA BIOS detected.\n");
  EXPECT_EQ(ModeCount, 1);
  EXPECT_TRUE(pc.bios_calls(0x4F01).empty());
}

// The line length in bytes becomes the logical width, 1056, which equals pixels at 8 bits each.
// Window size and granularity stay in kilobytes, 64 and 4; init_video turns them into bytes later.
TEST(ModeTable, AnAcceptedModeBecomesAnEntryWithTheRecordsValues) {
  ModeFields f;
  f.x_res = 1024;
  f.y_res = 768;
  f.bytes_per_line = 1056;
  f.size_kb = 64;
  f.granularity_kb = 4;
  f.seg_a = 0xA000;
  TestMachine pc(card_with({0x105}, f));
  query_video();
  ASSERT_EQ(ModeCount, 2);
  const VideoModeEntry& e = ModeList[1];
  EXPECT_EQ(e.physical_width, 1024);
  EXPECT_EQ(e.logical_width, 1056);
  EXPECT_EQ(e.physical_height, 768);
  EXPECT_EQ(e.colors, 256);
  EXPECT_EQ(e.video_mode, 0x105);
  EXPECT_EQ(e.video_segment, 0xA000);
  EXPECT_EQ(e.window_number, 0);
  EXPECT_EQ(e.window_size, 64);
  EXPECT_EQ(e.window_granularity, 4);
  EXPECT_EQ(e.plot_init, &InitVesa8bitPacked);
  EXPECT_EQ(e.plot_pixel, &PlotVesa8bitPacked);
}

// The table takes sixteen entries and the built-in one uses the first, which leaves fifteen for
// VESA modes.
TEST(ModeTable, TwentyAcceptableModesLetTheFirstFifteenIn) {
  std::vector<uint16_t> modes;
  for (uint16_t m = 0x120; m < 0x120 + 20; ++m) modes.push_back(m);
  TestMachine pc(card_with(modes));
  query_video();
  ASSERT_EQ(ModeCount, 16);
  // Entry 1 holds 0x120 and entry 15 holds 0x12E, so the last five modes are the ones left out.
  for (int i = 1; i <= 15; ++i) EXPECT_EQ(ModeList[i].video_mode, 0x120 + i - 1) << "entry " << i;
  // The walk stops at the full table: the rest of the list is not examined.
  EXPECT_EQ(pc.bios_calls(0x4F01).size(), 15u);
}

// The window and segment are compared only for accepted records, so rejected rows leave them at
// their defaults.
struct RecordCase {
  const char* what;
  ModeFields fields;
  bool accepted;
  uint16_t window = 0;
  uint16_t segment = 0;
};

// Windows A and B get different segments, so the segment in the entry shows which window was
// taken. The change is a plain function pointer, so the lambdas passed in cannot capture anything.
ModeFields with(void (*change)(ModeFields&)) {
  ModeFields f;
  f.seg_a = 0xA000;
  f.seg_b = 0xB000;
  change(f);
  return f;
}

// All four bits of 1Bh must be set and other bits are ignored, hence FFFFh passes. A window is
// usable if it exists and is writable, bits 0 and 2; readability does not matter, so 05h passes
// while 03h and 04h fail. A is taken if usable, otherwise B, otherwise the mode is rejected.
TEST(ModeTable, EachModeRecordIsJudgedByItsAttributesWindowsAndFormat) {
  // Each format row changes one field of an otherwise acceptable record, so a rejection can only
  // come from that field.
  const RecordCase cases[] = {
      {"attributes 1Bh", with([](ModeFields& f) { f.attributes = 0x1B; }), true, 0, 0xA000},
      {"attributes 1Fh", with([](ModeFields& f) { f.attributes = 0x1F; }), true, 0, 0xA000},
      {"attributes FFFFh", with([](ModeFields& f) { f.attributes = 0xFFFF; }), true, 0, 0xA000},
      {"attributes 1Ah: not supported", with([](ModeFields& f) { f.attributes = 0x1A; }), false},
      {"attributes 19h: no extended information", with([](ModeFields& f) { f.attributes = 0x19; }), false},
      {"attributes 13h: monochrome", with([](ModeFields& f) { f.attributes = 0x13; }), false},
      {"attributes 0Bh: text mode", with([](ModeFields& f) { f.attributes = 0x0B; }), false},
      {"A and B writable: A", with([](ModeFields& f) { f.win_a = 0x07, f.win_b = 0x07; }), true, 0, 0xA000},
      {"A read-only, B 05h: B", with([](ModeFields& f) { f.win_a = 0x03, f.win_b = 0x05; }), true, 1, 0xB000},
      {"A read-only, B 07h: B", with([](ModeFields& f) { f.win_a = 0x03, f.win_b = 0x07; }), true, 1, 0xB000},
      {"A 05h without read: A", with([](ModeFields& f) { f.win_a = 0x05, f.win_b = 0x07; }), true, 0, 0xA000},
      {"neither writable", with([](ModeFields& f) { f.win_a = 0x03, f.win_b = 0x03; }), false},
      {"writable but absent", with([](ModeFields& f) { f.win_a = 0x04, f.win_b = 0x06; }), false},
      {"no windows", with([](ModeFields& f) { f.win_a = 0, f.win_b = 0; }), false},
      {"memory model 3 (planar)", with([](ModeFields& f) { f.model = 3; }), false},
      {"memory model 5 (non-chain 4)", with([](ModeFields& f) { f.model = 5; }), false},
      {"memory model 6 (direct colour)", with([](ModeFields& f) { f.model = 6; }), false},
      {"4 bits per pixel", with([](ModeFields& f) { f.bits = 4; }), false},
      {"16 bits per pixel", with([](ModeFields& f) { f.bits = 16; }), false},
      {"4 planes", with([](ModeFields& f) { f.planes = 4; }), false},
      {"0 planes", with([](ModeFields& f) { f.planes = 0; }), false},
      {"2 banks", with([](ModeFields& f) { f.banks = 2; }), false},
      {"0 banks", with([](ModeFields& f) { f.banks = 0; }), false},
  };
  for (const auto& c : cases) {
    TestMachine pc(card_with({0x101}, c.fields));
    query_video();
    // An assertion rather than an expectation, because the checks below read entry 1, which exists
    // only if the mode was accepted.
    ASSERT_EQ(ModeCount, c.accepted ? 2 : 1) << c.what;
    EXPECT_EQ(pc.output(), "VESA BIOS detected.\n") << c.what;
    if (!c.accepted) continue;
    EXPECT_EQ(ModeList[1].window_number, c.window) << c.what;
    EXPECT_EQ(ModeList[1].video_segment, c.segment) << c.what;
  }
}

// The bad records belong to the first and third modes, so the good ones must close up: 0x101 moves
// to entry 1 and 0x103 to entry 2, with no gaps.
TEST(ModeTable, RejectedModesAreSkippedAndTheRestKeepListOrder) {
  pc::Card card = card_with({0x100, 0x101, 0x102, 0x103});
  ModeFields planar;
  planar.model = 3;
  // Replaces the good record that card_with stored for this mode.
  card.mode_records[0x102] = mode_record(planar);
  ModeFields mono;
  mono.attributes = 0x13;
  card.mode_records[0x100] = mode_record(mono);
  TestMachine pc(card);
  query_video();
  ASSERT_EQ(ModeCount, 3);
  EXPECT_EQ(ModeList[1].video_mode, 0x101);
  EXPECT_EQ(ModeList[2].video_mode, 0x103);
}

// Duplicates are not merged. Which of two equal sizes is used is settled later, when init_video
// chooses.
TEST(ModeTable, AModeListedTwiceGivesTwoEqualEntries) {
  TestMachine pc(card_with({0x101, 0x101}));
  query_video();
  ASSERT_EQ(ModeCount, 3);
  EXPECT_EQ(ModeList[1].video_mode, 0x101);
  EXPECT_EQ(ModeList[2].video_mode, 0x101);
  EXPECT_EQ(ModeList[1].physical_width, ModeList[2].physical_width);
  EXPECT_EQ(ModeList[1].physical_height, ModeList[2].physical_height);
  EXPECT_EQ(ModeList[1].video_segment, ModeList[2].video_segment);
}

// The list pointer leads into the program's own copy of the controller record instead of ROM, and
// the same modes must come out in the same order.
TEST(ModeTable, AListInsideTheControllerRecordIsWalkedLikeOneInRom) {
  ModeFields small;
  small.x_res = 800;
  small.y_res = 600;
  small.bytes_per_line = 800;
  // Both modes share this one record, so 0x101 also reports 800 x 600 here.
  pc::Card card = card_with({0x103, 0x101}, small);
  card.list_place = pc::Card::ListPlace::controller_record;
  TestMachine pc(card);
  query_video();
  ASSERT_EQ(ModeCount, 3);
  EXPECT_EQ(ModeList[1].video_mode, 0x103);
  EXPECT_EQ(ModeList[2].video_mode, 0x101);
  EXPECT_EQ(ModeList[1].physical_width, 800);
}

// The mode record is not cleared before each 4F01h call: a mode that the BIOS
// refuses is judged by what the record still holds from the mode before.
TEST(ModeTable, AModeTheBiosRefusesIsJudgedByTheRecordLeftFromTheModeBefore) {
  pc::Card card = card_with({0x101});
  // This assignment replaces the list that card_with ended, so it has to bring its own FFFFh.
  card.mode_list = {0x101, 0x1FF, 0xFFFF};  // 0x1FF has no record
  TestMachine pc(card);
  query_video();
  ASSERT_EQ(ModeCount, 3);
  // The mode number comes from the list and the width from the record, so this entry pairs 0x1FF
  // with the 640 left by 0x101.
  EXPECT_EQ(ModeList[2].video_mode, 0x1FF);
  EXPECT_EQ(ModeList[2].physical_width, 640);
}

}  // namespace
