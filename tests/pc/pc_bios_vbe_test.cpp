// VBE functions 4F00h and 4F01h: the controller record, the mode list in
// the ROM or in the record, and the mode records of the default card.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/pc_video_test_support.h"

namespace {

using pc_video_test::Bios;
using pc_video_test::kRecordOffset;
using pc_video_test::kRecordSegment;
using pc_video_test::record_bytes;

// Puts the low byte first whatever the host's byte order, and works at odd addresses too: bytes
// 02h 01h give 0102h.
uint16_t word_at(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The far pointer stored at `field` of the record at `record`.
const uint8_t* far_pointer_at(const uint8_t* record, int field) {
  // A stored far pointer has its offset in the first word and its segment in the second, whereas
  // MK_FP takes the segment first.
  return MK_FP(word_at(record + field + 2), word_at(record + field));
}

// ES:DI names the buffer that the BIOS fills, the one record_bytes() reads back. BX, CX and DX are
// zero because 4F00h does not read them.
REGS controller_info(Bios& bios) { return bios.call(0x4F00, 0, 0, 0, kRecordSegment, kRecordOffset); }
// The mode number travels in CX. The answer lands in the same buffer as the controller record, so
// each call replaces what the one before it left.
REGS mode_info(Bios& bios, uint16_t mode) { return bios.call(0x4F01, 0, mode, 0, kRecordSegment, kRecordOffset); }

TEST(BiosVbe, ControllerInfoOfTheDefaultCard) {
  Bios bios;
  // The filler keeps zeros or bytes from an earlier state from passing for an answer.
  std::memset(record_bytes(), 0xEE, 256);
  const REGS out = controller_info(bios);
  const uint8_t* r = record_bytes();
  EXPECT_EQ(out.x.ax, 0x004F);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r), 4), "VESA");
  EXPECT_EQ(word_at(r + 4), 0x0102);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(far_pointer_at(r, 6))), "Vistaro emulated VGA");
  // The OEM string and the list lie in the ROM at C000h.
  EXPECT_EQ(word_at(r + 8), 0xC000);
  EXPECT_EQ(word_at(r + 16), 0xC000);
  // The terminator FFFFh is compared like any mode, so the list must end right after 10Fh.
  const uint16_t want[] = {0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x107, 0x10F, 0xFFFF};
  const uint8_t* list = far_pointer_at(r, 14);
  for (size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(word_at(list + 2 * i), want[i]) << "word " << i;
  EXPECT_EQ(word_at(r + 18), 64);  // 4 MiB in 64 KB units
}

// The card's list is copied word for word: with no FFFFh in it, the BIOS adds none, and a reader
// runs on into the zero that follows in the ROM.
TEST(BiosVbe, ModeListWithoutTerminatorIsFollowedByWhatTheRomHolds) {
  pc::Card card = pc::default_vesa_card();
  card.mode_list = {0x101, 0x103};
  Bios bios(card);
  controller_info(bios);
  const uint8_t* list = far_pointer_at(record_bytes(), 14);
  EXPECT_EQ(word_at(list), 0x101);
  EXPECT_EQ(word_at(list + 2), 0x103);
  EXPECT_EQ(word_at(list + 4), 0x0000);
}

TEST(BiosVbe, ModeListLongerThanTheRomRunsToTheRomsEnd) {
  pc::Card card = pc::default_vesa_card();
  // 200,000 words are 400,000 bytes, more than the 262,144 from C0000h to FFFFFh, so the copy has
  // to be cut.
  card.mode_list.assign(200000, 0x0101);
  Bios bios(card);
  controller_info(bios);
  const uint8_t* list = far_pointer_at(record_bytes(), 14);
  // The parity of the start has to be checked by itself: both bytes of 0101h are alike, so the
  // value read at FFFFEh cannot show that a list word begins there.
  const uint32_t start = static_cast<uint32_t>(list - pc::address_space);
  // The last word of the ROM range, FFFFEh, is a list word; nothing beyond.
  EXPECT_EQ((0xFFFFEu - start) % 2, 0u);
  EXPECT_EQ(word_at(&pc::address_space[0xFFFFE]), 0x0101);
  EXPECT_EQ(pc::address_space[0x100000], 0);
}

// Here the list pointer must lead back into the caller's own buffer, so its segment and offset
// depend on the ES:DI of the call. The list starts at byte 22h of the record.
TEST(BiosVbe, ModeListInsideTheControllerRecord) {
  pc::Card card = pc::default_vesa_card();
  card.list_place = pc::Card::ListPlace::controller_record;
  card.mode_list = {0x103, 0x101, 0xFFFF};
  Bios bios(card);
  controller_info(bios);
  const uint8_t* r = record_bytes();
  EXPECT_EQ(word_at(r + 16), kRecordSegment);
  EXPECT_EQ(word_at(r + 14), kRecordOffset + 0x22);
  EXPECT_EQ(far_pointer_at(r, 14), r + 0x22);
  EXPECT_EQ(word_at(r + 0x22), 0x103);
  EXPECT_EQ(word_at(r + 0x24), 0x101);
  EXPECT_EQ(word_at(r + 0x26), 0xFFFF);
}

TEST(BiosVbe, ListInsideTheRecordIsCutAtTheRecordsEnd) {
  pc::Card card = pc::default_vesa_card();
  card.list_place = pc::Card::ListPlace::controller_record;
  card.mode_list.clear();
  // Each word is different, so the last one that fits tells how many were copied: index 110 holds
  // 26Eh.
  for (uint16_t i = 0; i < 200; ++i) card.mode_list.push_back(0x200 + i);
  Bios bios(card);
  // Twice the record's size is filled, so that the bytes behind the record show a write past its
  // end.
  std::memset(record_bytes(), 0xEE, 512);
  controller_info(bios);
  const uint8_t* r = record_bytes();
  // (256 - 22h) / 2 = 111 words fit: the last fills bytes 254 and 255.
  EXPECT_EQ(word_at(r + 0x22), 0x200);
  EXPECT_EQ(word_at(r + 254), 0x200 + 110);
  // Word 111 would land in bytes 256 and 257 if the list were not cut.
  EXPECT_EQ(r[256], 0xEE);
  EXPECT_EQ(r[257], 0xEE);
}

// Without VBE the call is not even refused: AX keeps the function number, where a refusal would
// put 014Fh there.
TEST(BiosVbe, CardWithoutVbeLeavesTheRecordAndTheRegisters) {
  Bios bios(pc::vga_card());
  std::memset(record_bytes(), 0x00, 256);
  const REGS out = controller_info(bios);
  EXPECT_EQ(out.x.ax, 0x4F00);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(record_bytes()[i], 0) << "byte " << i;
  // Checked before the next two calls, which add entries of their own to the log.
  ASSERT_EQ(bios.machine.call_log().size(), 1u);
  EXPECT_EQ(bios.machine.call_log()[0].detail, "no VBE");
  EXPECT_EQ(mode_info(bios, 0x101).x.ax, 0x4F01);
  EXPECT_EQ(bios.set_vbe_mode(0x101).x.ax, 0x4F02);
  // The refused 4F02h must not have switched the adapter out of text mode.
  EXPECT_FALSE(bios.adapter().graphics());
}

// The values expected at fixed offsets of a mode record. bytes_per_line counts one plane: 800
// pixels at one bit each make 100 in mode 102h, while 320 pixels of three bytes make 960 in mode
// 10Fh.
struct ModeRecordCase {
  uint16_t mode;
  uint16_t width, height, bytes_per_line;
  uint8_t planes, bits, model;
};

TEST(BiosVbe, ModeInfoOfTheDefaultCard) {
  const ModeRecordCase cases[] = {
      {0x100, 640, 400, 640, 1, 8, 4},    {0x101, 640, 480, 640, 1, 8, 4},  {0x102, 800, 600, 100, 4, 4, 3},
      {0x103, 800, 600, 800, 1, 8, 4},    {0x104, 1024, 768, 128, 4, 4, 3}, {0x105, 1024, 768, 1024, 1, 8, 4},
      {0x107, 1280, 1024, 1280, 1, 8, 4}, {0x10F, 320, 200, 960, 1, 24, 6},
  };
  Bios bios;
  for (const ModeRecordCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << std::hex << c.mode);
    const REGS out = mode_info(bios, c.mode);
    const uint8_t* r = record_bytes();
    EXPECT_EQ(out.x.ax, 0x004F);
    // The mask picks bits 0, 1, 3 and 4; the other attribute bits are left open by this test.
    EXPECT_EQ(word_at(r + 0) & 0x1B, 0x1B);  // supported, extended, colour, graphics
    EXPECT_EQ(r[2], 0x07);                   // window A: exists, readable, writable
    EXPECT_EQ(r[3], 0x00);                   // no window B
    EXPECT_EQ(word_at(r + 4), 64);           // granularity, KB
    EXPECT_EQ(word_at(r + 6), 64);           // size, KB
    EXPECT_EQ(word_at(r + 8), 0xA000);
    EXPECT_EQ(word_at(r + 16), c.bytes_per_line);
    EXPECT_EQ(word_at(r + 18), c.width);
    EXPECT_EQ(word_at(r + 20), c.height);
    EXPECT_EQ(r[24], c.planes);
    EXPECT_EQ(r[25], c.bits);
    EXPECT_EQ(r[26], 1);  // banks
    EXPECT_EQ(r[27], c.model);
  }
}

TEST(BiosVbe, ModeInfoCopiesTheCardsRecordAsItStands) {
  pc::VbeRecord record{};
  // Bytes run from 255 down to 0, each value once, so a shifted, swapped or recomputed field would
  // show in the comparison.
  for (int i = 0; i < 256; ++i) record[i] = static_cast<uint8_t>(255 - i);
  Bios bios(pc_video_test::card_with_record(record));
  std::memset(record_bytes(), 0, 256);
  EXPECT_EQ(mode_info(bios, 0x120).x.ax, 0x004F);
  EXPECT_EQ(std::memcmp(record_bytes(), record.data(), 256), 0);
}

// 014Fh has 4Fh in AL, the function exists, and 1 in AH, the call failed. The filler shows that a
// refused call writes nothing, not even part of a record.
TEST(BiosVbe, ModeInfoOfAnUnknownModeIsRefusedAndLeavesTheRecord) {
  Bios bios;
  std::memset(record_bytes(), 0x77, 256);
  EXPECT_EQ(mode_info(bios, 0x155).x.ax, 0x014F);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(record_bytes()[i], 0x77) << "byte " << i;
}

TEST(BiosVbe, RecordAtTheEndOfASegmentWrapsWithinIt) {
  Bios bios;
  // ES:DI = 1000h:FFF0h: from byte 16 on the record wraps to 1000h:0000h,
  // so XResolution (byte 18) lies at 1000h:0002h.
  bios.call(0x4F01, 0, 0x101, 0, 0x1000, 0xFFF0);
  EXPECT_EQ(word_at(&pc::address_space[0x10002]), 640);
  // Without the wrap, byte 18 would lie at 10000h + FFF0h + 12h = 20002h.
  EXPECT_EQ(word_at(&pc::address_space[0x20002]), 0);
}

}  // namespace
