// The bank windows: where a byte written through the window lands in video
// memory, banks past the end of memory, and records with absurd window values.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "support/pc_video_test_support.h"

namespace {

using pc_video_test::Bios;
using pc_video_test::card_with_record;

constexpr uint16_t kOffset = 0x1234;

// Where the byte written at A000h:kOffset (through window_span and, as a
// second byte, through MK_FP) lands after the window is moved to `position`.
struct Landing {
  std::optional<uint32_t> span;  // nullopt: dropped (nowhere in video memory)
  std::optional<uint32_t> far_pointer;
};

std::optional<uint32_t> find_byte(const pc::Adapter& adapter, uint8_t value) {
  const auto& vram = adapter.video_memory();
  std::optional<uint32_t> found;
  for (uint32_t i = 0; i < vram.size(); ++i) {
    if (vram[i] != value) continue;
    EXPECT_FALSE(found.has_value()) << "byte " << int(value) << " landed twice";
    found = i;
  }
  return found;
}

Landing write_at(Bios& bios, uint16_t segment, uint16_t position) {
  bios.set_window(0, position);
  window_span(segment)[kOffset] = 0xA5;
  *MK_FP(segment, kOffset + 1) = 0x5A;
  return {find_byte(bios.adapter(), 0xA5), find_byte(bios.adapter(), 0x5A)};
}

TEST(AdapterWindow, Granularity64KBMovesTheWindowBy64KB) {
  struct Case {
    uint16_t position;
    uint32_t lands_at;
  };
  const Case cases[] = {{0, kOffset}, {1, 0x10000 + kOffset}, {5, 5 * 0x10000 + kOffset}, {63, 63 * 0x10000 + kOffset}};
  for (const Case& c : cases) {
    Bios bios;
    ASSERT_EQ(bios.set_vbe_mode(0x101).x.ax, 0x004F);
    const REGS out = bios.set_window(0, c.position);
    EXPECT_EQ(out.x.ax, 0x004F);
    const Landing got = write_at(bios, 0xA000, c.position);
    EXPECT_EQ(got.span, c.lands_at) << "position " << c.position;
    EXPECT_EQ(got.far_pointer, c.lands_at + 1) << "position " << c.position;
  }
}

TEST(AdapterWindow, Granularity4KBMovesTheWindowBy4KB) {
  const uint16_t positions[] = {0, 1, 15, 16, 1000};
  for (uint16_t position : positions) {
    Bios bios(card_with_record(pc::packed_mode_record(640, 480, 640, 64, 4)));
    ASSERT_EQ(bios.set_vbe_mode(0x120).x.ax, 0x004F);
    const Landing got = write_at(bios, 0xA000, position);
    EXPECT_EQ(got.span, position * 4096u + kOffset) << "position " << position;
    EXPECT_EQ(got.far_pointer, position * 4096u + kOffset + 1) << "position " << position;
  }
}

TEST(AdapterWindow, GetWindowReturnsThePosition) {
  Bios bios;
  bios.set_vbe_mode(0x101);
  bios.set_window(0, 7);
  const REGS out = bios.call(0x4F05, 0x0100);
  EXPECT_EQ(out.x.ax, 0x004F);
  EXPECT_EQ(out.x.dx, 7);
}

TEST(AdapterWindow, AbsentWindowBIsRefused) {
  Bios bios;
  bios.set_vbe_mode(0x101);
  EXPECT_EQ(bios.set_window(1, 1).x.ax, 0x014F);
  EXPECT_EQ(bios.call(0x4F05, 0x0101).x.ax, 0x014F);
}

TEST(AdapterWindow, WindowBAtItsOwnSegment) {
  pc::VbeRecord record = pc::packed_mode_record(640, 480, 640);
  record[pc::mode_info::kWinAAttributes] = 0x03;  // read only
  record[pc::mode_info::kWinBAttributes] = 0x05;  // writable
  pc::set_record_word(record, pc::mode_info::kWinBSegment, 0xB000);
  Bios bios(card_with_record(record));
  bios.set_vbe_mode(0x120);
  EXPECT_EQ(bios.set_window(1, 2).x.ax, 0x004F);
  window_span(0xB000)[10] = 0xA5;
  EXPECT_EQ(find_byte(bios.adapter(), 0xA5), 2 * 0x10000u + 10);
}

TEST(AdapterWindow, Mode13hSegmentA000IsTheFirst64KB) {
  Bios bios;
  bios.set_mode(0x13);
  window_span(0xA000)[63999] = 0xA5;
  *MK_FP(0xA000, 320) = 0x5A;
  EXPECT_EQ(find_byte(bios.adapter(), 0xA5), 63999u);
  EXPECT_EQ(find_byte(bios.adapter(), 0x5A), 320u);
  EXPECT_EQ(bios.adapter().screen_row(1)[0], 0x5A);
  EXPECT_EQ(bios.adapter().screen_row(199)[319], 0xA5);
  // No bank switching in mode 13h.
  EXPECT_EQ(bios.set_window(0, 1).x.ax, 0x014F);
}

TEST(AdapterWindow, BankPastVideoMemoryIsDropped) {
  // 256 KB of memory: banks 0-3 exist, bank 4 on lies past the end.
  Bios bios(card_with_record(pc::packed_mode_record(640, 480, 640), 256 * 1024));
  bios.set_vbe_mode(0x120);
  EXPECT_EQ(bios.set_window(0, 4).x.ax, 0x004F);  // accepted, maps to nothing
  uint8_t* span = window_span(0xA000);
  std::memset(span, 0xA5, 65536);
  *MK_FP(0xA000, 0xFFFF) = 0x5A;
  EXPECT_TRUE(bios.vram_all_zero());
  // Bank 3 is the last one in memory.
  bios.set_window(0, 3);
  window_span(0xA000)[0] = 0x11;
  EXPECT_EQ(bios.vram(3 * 65536), 0x11);
}

// A card that reads only DL as the position and refuses a bank past its
// memory (DOSBox's S3): the refused call fails and leaves the bank it had.
TEST(AdapterWindow, ACardThatRefusesABankPastMemoryKeepsTheBankItHad) {
  pc::Card card = card_with_record(pc::packed_mode_record(640, 480, 640), 256 * 1024);
  card.bank_position_bits = 8;
  card.bank_past_memory = pc::Card::BankPastMemory::refuse;
  Bios bios(card);
  bios.set_vbe_mode(0x120);
  struct Case {
    uint16_t position;
    uint16_t ax;
    uint32_t lands_in_bank;  // where a write at A000h:kOffset lands afterwards
  };
  const Case cases[] = {
      {3, 0x004F, 3},       // the last bank in memory
      {4, 0x014F, 3},       // past memory: refused, bank 3 stays
      {0x0101, 0x004F, 1},  // 101h read as 01h
      {0x0104, 0x014F, 1},  // 104h read as 04h: past memory
  };
  uint8_t value = 1;
  for (const Case& c : cases) {
    EXPECT_EQ(bios.set_window(0, c.position).x.ax, c.ax) << c.position;
    window_span(0xA000)[kOffset] = value;
    EXPECT_EQ(bios.vram(c.lands_in_bank * 65536 + kOffset), value) << c.position;
    ++value;
  }
}

// A plotter resolves its window again after every window call; a mode set
// puts the window back at bank 0 and clears what was written through the
// spans handed out before it, also where the position was 0 all along.
TEST(AdapterWindow, AModeSetPutsTheWindowAtBankZeroAndClearsWhatItsSpansWrote) {
  Bios bios(card_with_record(pc::packed_mode_record(640, 480, 640)));
  ASSERT_EQ(bios.set_vbe_mode(0x120).x.ax, 0x004F);
  bios.set_window(0, 2);
  window_span(0xA000)[0] = 0x11;
  EXPECT_EQ(bios.vram(2 * 65536), 0x11);
  ASSERT_EQ(bios.set_vbe_mode(0x120).x.ax, 0x004F);
  EXPECT_TRUE(bios.vram_all_zero());
  window_span(0xA000)[5] = 0x22;  // no window call: bank 0
  EXPECT_EQ(bios.vram(5), 0x22);
  ASSERT_EQ(bios.set_vbe_mode(0x120).x.ax, 0x004F);
  EXPECT_TRUE(bios.vram_all_zero());
  bios.set_window(0, 0);
  window_span(0xA000)[7] = 0x33;
  ASSERT_EQ(bios.set_vbe_mode(0x120).x.ax, 0x004F);
  EXPECT_TRUE(bios.vram_all_zero()) << "a write at bank 0, resolved after the mode set before, is cleared by the next";
}

TEST(AdapterWindow, BankRunningPastTheEndStaysInsideOurMemory) {
  // 96 KB: bank 1 starts inside memory and ends 32 KB past it.
  Bios bios(card_with_record(pc::packed_mode_record(320, 200, 320), 96 * 1024));
  bios.set_vbe_mode(0x120);
  bios.set_window(0, 1);
  std::memset(window_span(0xA000), 0xA5, 65536);
  for (uint32_t offset = 0; offset < 0x10000; offset += 0x1000) *MK_FP(0xA000, static_cast<uint16_t>(offset)) = 0xA5;
  EXPECT_EQ(bios.vram(64 * 1024), 0xA5);
  EXPECT_EQ(bios.vram(96 * 1024 - 1), 0xA5);
}

TEST(AdapterWindow, OtherSegmentsInTheVideoRangeAndRomGiveScratch) {
  Bios bios;
  bios.set_vbe_mode(0x101);
  const uint16_t segments[] = {0xA800, 0xB000, 0xB800, 0x9800, 0xC000, 0xF000, 0xFFFF};
  for (uint16_t segment : segments) {
    EXPECT_EQ(window_span(segment), bios.adapter().scratch()) << std::hex << segment;
  }
  // RAM segments are RAM.
  EXPECT_EQ(window_span(0x1000), &pc::address_space[0x10000]);
  EXPECT_EQ(window_span(0x9000), &pc::address_space[0x90000]);
  // In text mode segment A000h is no window.
  bios.set_mode(0x03);
  EXPECT_EQ(window_span(0xA000), bios.adapter().scratch());
}

// Records with window values no card should report. Each one must set up a
// mode that keeps every write inside memory of ours and never divides by 0.
TEST(AdapterWindow, AbsurdRecordsAreSafe) {
  struct Case {
    const char* what;
    uint16_t granularity_kb, size_kb, segment;
    uint16_t position;
    std::optional<uint32_t> lands_at;  // of the byte at A000h:kOffset
    uint16_t window_answer;            // AX after 4F05h
  };
  const Case cases[] = {
      {"granularity 0 keeps bank 0", 0, 64, 0xA000, 5, kOffset, 0x004F},
      {"window size 0", 64, 0, 0xA000, 1, 0x10000 + kOffset, 0x004F},
      {"window size above 64", 4, 200, 0xA000, 3, 3 * 4096 + kOffset, 0x004F},
      {"granularity 65535 KB: past memory", 0xFFFF, 64, 0xA000, 1, std::nullopt, 0x004F},
      {"granularity 65535 KB, last position", 0xFFFF, 64, 0xA000, 0xFFFF, std::nullopt, 0x004F},
      {"window in ROM", 64, 64, 0xC000, 1, std::nullopt, 0x014F},
      {"window at FFFFh", 64, 64, 0xFFFF, 1, std::nullopt, 0x014F},
      {"window in RAM", 64, 64, 0x2000, 1, std::nullopt, 0x014F},
      {"window at B800h", 64, 64, 0xB800, 1, std::nullopt, 0x014F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::VbeRecord record = pc::packed_mode_record(640, 480, 640, c.size_kb, c.granularity_kb);
    pc::set_record_word(record, pc::mode_info::kWinASegment, c.segment);
    Bios bios(card_with_record(record));
    ASSERT_EQ(bios.set_vbe_mode(0x120).x.ax, 0x004F);
    EXPECT_EQ(bios.set_window(0, c.position).x.ax, c.window_answer);
    // Fill the whole span at the record's segment, then mark one byte.
    uint8_t* span = window_span(c.segment);
    std::memset(span, 0x01, 65536);
    window_span(0xA000)[kOffset] = 0xA5;
    EXPECT_EQ(find_byte(bios.adapter(), 0xA5), c.lands_at);
    EXPECT_EQ(bios.adapter().visible_screen().size(), 640u * 480u);
  }
}

TEST(AdapterWindow, AbsurdResolutionsAreRefused) {
  struct Case {
    uint16_t width, height;
  };
  const Case cases[] = {{0, 480}, {640, 0}, {65535, 65535}, {4097, 4096}};
  for (const Case& c : cases) {
    Bios bios(card_with_record(pc::packed_mode_record(c.width, c.height, 640)));
    bios.set_mode(0x13);
    EXPECT_EQ(bios.set_vbe_mode(0x120).x.ax, 0x014F) << c.width << "x" << c.height;
    EXPECT_EQ(bios.adapter().mode(), 0x13);
  }
  Bios largest(card_with_record(pc::packed_mode_record(4096, 4096, 4096)));
  EXPECT_EQ(largest.set_vbe_mode(0x120).x.ax, 0x004F);
}

TEST(AdapterWindow, RowsPastVideoMemoryShowBlack) {
  // 65,535 bytes per line: row 63 ends inside 4 MiB, row 64 does not.
  Bios bios(card_with_record(pc::packed_mode_record(640, 480, 65535)));
  ASSERT_EQ(bios.set_vbe_mode(0x120).x.ax, 0x004F);
  const uint32_t row63 = 63u * 65535u, row64 = 64u * 65535u;
  ASSERT_LE(row63 + 640, 4u << 20);
  ASSERT_GT(row64 + 640, 4u << 20);
  bios.set_window(0, static_cast<uint16_t>(row63 >> 16));
  window_span(0xA000)[row63 & 0xFFFF] = 0xA5;
  bios.set_window(0, static_cast<uint16_t>(row64 >> 16));
  window_span(0xA000)[row64 & 0xFFFF] = 0x5A;
  EXPECT_EQ(bios.adapter().screen_row(63)[0], 0xA5);
  EXPECT_EQ(bios.adapter().screen_row(64)[0], 0x00);
  const std::vector<uint8_t> screen = bios.adapter().visible_screen();
  EXPECT_EQ(screen[63 * 640], 0xA5);
  EXPECT_EQ(screen[64 * 640], 0x00);
}

}  // namespace
