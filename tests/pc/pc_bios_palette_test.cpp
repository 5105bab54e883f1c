// Functions 1000h and 1012h (palette registers and DAC blocks), 4F05h's
// registers, and the call log: every call with the registers it reads.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "support/pc_video_test_support.h"

namespace {

using pc_video_test::Bios;

using Rgb = std::array<uint8_t, 3>;

// Puts `bytes` at 0800h:`offset` and loads them with 1012h.
void load_dac(Bios& bios, uint16_t first, uint16_t count, const std::vector<uint8_t>& bytes, uint16_t offset = 0) {
  std::memcpy(program_data(offset), bytes.data(), bytes.size());
  bios.call(0x1012, first, count, offset, pc::kProgramDataSegment);
}

TEST(BiosPalette, DacBlockSetsTheRegistersGiven) {
  Bios bios;
  bios.set_mode(0x13);
  load_dac(bios, 10, 3, {1, 2, 3, 4, 5, 6, 0x3F, 0x3E, 0x3D, 9, 9, 9});
  const auto& dac = bios.adapter().dac();
  EXPECT_EQ(dac[10], (Rgb{1, 2, 3}));
  EXPECT_EQ(dac[11], (Rgb{4, 5, 6}));
  EXPECT_EQ(dac[12], (Rgb{0x3F, 0x3E, 0x3D}));
  EXPECT_EQ(dac[9], (Rgb{0x15, 0x15, 0x3F}));  // default, untouched
  EXPECT_EQ(dac[13], (Rgb{0x3F, 0x15, 0x3F}));
}

TEST(BiosPalette, DacValuesAreMaskedToSixBits) {
  Bios bios;
  load_dac(bios, 0, 2, {0xFF, 0x40, 0x80, 0xC1, 0x7F, 0x3F});
  EXPECT_EQ(bios.adapter().dac()[0], (Rgb{0x3F, 0x00, 0x00}));
  EXPECT_EQ(bios.adapter().dac()[1], (Rgb{0x01, 0x3F, 0x3F}));

  // A whole table: component c of register n holds byte 3n + c + 0x80 (mod
  // 256), of which the DAC keeps the low six bits.
  std::vector<uint8_t> table(3 * 256);
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i + 0x80);
  load_dac(bios, 0, 256, table);
  for (int n = 0; n < 256; ++n) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(bios.adapter().dac()[n][c], (3 * n + c + 0x80) % 64) << n << " " << c;
  }
}

TEST(BiosPalette, DacBlockPastRegister255IsCut) {
  struct Case {
    uint16_t first, count;
    int first_set, last_set;  // -1: none
  };
  const Case cases[] = {
      {250, 20, 250, 255}, {0, 256, 0, 255},    {255, 0xFFFF, 255, 255},
      {256, 4, -1, -1},    {0xFFFF, 2, -1, -1}, {7, 0, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "first " << c.first << " count " << c.count);
    Bios bios;
    load_dac(bios, c.first, c.count, std::vector<uint8_t>(3 * 256, 0x21));
    const auto& dac = bios.adapter().dac();
    const auto& want_default = pc::default_vga_palette();
    for (int i = 0; i < 256; ++i) {
      const bool set = c.first_set >= 0 && i >= c.first_set && i <= c.last_set;
      EXPECT_EQ(dac[i], (set ? Rgb{0x21, 0x21, 0x21} : want_default[i])) << "entry " << i;
    }
  }
}

TEST(BiosPalette, DacTableWrapsWithinItsSegment) {
  Bios bios;
  // ES:DX = 0800h:FFFEh: the table's bytes are at FFFEh, FFFFh, 0000h, ...
  program_data(0)[0] = 3;
  program_data(0)[1] = 4;
  program_data(0)[2] = 5;
  program_data(0)[3] = 6;
  pc::address_space[pc::linear_address(pc::kProgramDataSegment, 0xFFFE)] = 1;
  pc::address_space[pc::linear_address(pc::kProgramDataSegment, 0xFFFF)] = 2;
  bios.call(0x1012, 0, 2, 0xFFFE, pc::kProgramDataSegment);
  EXPECT_EQ(bios.adapter().dac()[0], (Rgb{1, 2, 3}));
  EXPECT_EQ(bios.adapter().dac()[1], (Rgb{4, 5, 6}));
}

TEST(BiosPalette, PaletteRegisters) {
  Bios bios;
  bios.set_mode(0x13);
  bios.call(0x1000, 0x3A05);  // BH = 3Ah, BL = 5
  bios.call(0x1000, 0xFF0F);  // masked to 3Fh
  bios.call(0x1000, 0x2010);  // register 16: no palette register
  std::array<uint8_t, 16> want{};
  for (int i = 0; i < 16; ++i) want[i] = static_cast<uint8_t>(i);
  want[5] = 0x3A;
  want[15] = 0x3F;
  EXPECT_EQ(bios.adapter().palette_registers(), want);
  bios.set_mode(0x13);
  EXPECT_EQ(bios.adapter().palette_registers()[5], 5);
}

TEST(BiosCallLog, EachCallWithTheRegistersItReads) {
  Bios bios;
  // Garbage in the registers a function does not read must not show.
  bios.call(0x0013, 0x1111, 0x2222, 0x3333, 0x4444, 0x5555);
  bios.call(0x1000, 0x0102, 0x2222, 0x3333, 0x4444, 0x5555);
  bios.call(0x1012, 0x0004, 0x0002, 0x0010, 0x0800, 0x5555);
  bios.call(0x4F00, 0x1111, 0x2222, 0x3333, 0x0800, 0x0100);
  bios.call(0x4F01, 0x1111, 0x0101, 0x3333, 0x0800, 0x0100);
  bios.call(0x4F02, 0x0101, 0x2222, 0x3333, 0x4444, 0x5555);
  bios.call(0x4F05, 0x0000, 0x2222, 0x0003, 0x4444, 0x5555);
  bios.call(0x4F05, 0x0100, 0x2222, 0x3333, 0x4444, 0x5555);
  struct Want {
    uint16_t ax, bx, cx, dx, es, di;
  };
  const Want want[] = {
      {0x0013, 0, 0, 0, 0, 0},
      {0x1000, 0x0102, 0, 0, 0, 0},
      {0x1012, 0x0004, 0x0002, 0x0010, 0x0800, 0},
      {0x4F00, 0, 0, 0, 0x0800, 0x0100},
      {0x4F01, 0, 0x0101, 0, 0x0800, 0x0100},
      {0x4F02, 0x0101, 0, 0, 0, 0},
      {0x4F05, 0x0000, 0, 0x0003, 0, 0},
      {0x4F05, 0x0100, 0, 0, 0, 0},
  };
  const auto& log = bios.machine.call_log();
  ASSERT_EQ(log.size(), std::size(want));
  for (size_t i = 0; i < log.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "call " << i << " AX " << std::hex << want[i].ax);
    EXPECT_EQ(log[i].interrupt, 0x10);
    EXPECT_EQ(log[i].ax, want[i].ax);
    EXPECT_EQ(log[i].bx, want[i].bx);
    EXPECT_EQ(log[i].cx, want[i].cx);
    EXPECT_EQ(log[i].dx, want[i].dx);
    EXPECT_EQ(log[i].es, want[i].es);
    EXPECT_EQ(log[i].di, want[i].di);
    EXPECT_EQ(log[i].detail, "");
  }
}

TEST(BiosCallLog, UnknownFunctionsAreLoggedAndLeaveTheRegisters) {
  struct Case {
    int interrupt;
    uint16_t ax;
  };
  const Case cases[] = {{0x10, 0x0E41}, {0x10, 0x1001}, {0x10, 0x4F03}, {0x10, 0x4F09}, {0x16, 0x0000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "int " << std::hex << c.interrupt << " AX " << c.ax);
    Bios bios;
    REGS in{};
    in.x.ax = c.ax;
    in.x.bx = 0x1111;
    in.x.cx = 0x2222;
    in.x.dx = 0x3333;
    in.x.si = 0x4444;
    in.x.di = 0x5555;
    SREGS s{0x0800, 0, 0, 0};
    REGS out{};
    EXPECT_EQ(int86x(c.interrupt, &in, &out, &s), c.ax);
    EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);
    const auto& log = bios.machine.call_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].interrupt, c.interrupt);
    EXPECT_EQ(log[0].ax, c.ax);
    EXPECT_EQ(log[0].bx, 0x1111);
    EXPECT_EQ(log[0].es, 0x0800);
    EXPECT_EQ(log[0].detail, "unhandled");
  }
}

TEST(BiosCallLog, NothingIsKeptWhenLoggingIsOff) {
  harness::TestHost host;
  pc::MachineConfig config = test_setups::logging_config(pc::default_vesa_card());
  config.log_calls = false;
  pc::Machine machine(config, host);
  REGS r{};
  r.x.ax = 0x0013;
  SREGS s{};
  int86x(0x10, &r, &r, &s);
  EXPECT_TRUE(machine.call_log().empty());
  EXPECT_EQ(machine.adapter().mode(), 0x13);
}

// What a sequence of window moves, palette register calls and DAC blocks
// leaves: the registers after each call, then the window positions, the
// palette registers, the DAC and the adapter's generation.
struct CallsOutcome {
  std::vector<std::array<uint16_t, 4>> registers;  // AX, BX, CX, DX after each call
  std::array<std::optional<uint16_t>, 2> windows;
  std::array<uint8_t, 16> palette{};
  std::array<std::array<uint8_t, 3>, 256> dac{};
  uint64_t generation = 0;
  bool operator==(const CallsOutcome&) const = default;
};

CallsOutcome window_and_palette_calls(pc::Card card, bool log_calls) {
  harness::TestHost host;
  pc::MachineConfig config = test_setups::logging_config(std::move(card));
  config.log_calls = log_calls;
  pc::Machine machine(config, host);
  CallsOutcome outcome;
  // DAC tables at 0800h:0010h and, wrapping within the segment, at 0800h:FFFEh.
  const uint8_t table[] = {0x41, 0x02, 0x03, 0xFF, 0x3F, 0x00};
  std::memcpy(program_data(0x10), table, sizeof table);
  pc::address_space[pc::linear_address(pc::kProgramDataSegment, 0xFFFE)] = 0x11;
  pc::address_space[pc::linear_address(pc::kProgramDataSegment, 0xFFFF)] = 0x12;
  program_data(0)[0] = 0x13;
  struct Call {
    uint16_t ax, bx, cx, dx, es = 0;
  };
  const Call calls[] = {
      {0x4F05, 0x0000, 0x1111, 0x0003},                           // set window A in text mode: refused
      {0x4F02, 0x0101, 0, 0},                                     // mode 101h
      {0x4F05, 0x0000, 0x1111, 0x0003},                           // set window A to granule 3
      {0x4F05, 0x0001, 0x2222, 0x0004},                           // window B: absent
      {0x4F05, 0x0002, 0x3333, 0x0005},                           // no window 2
      {0x4F05, 0x0100, 0x4444, 0x7777},                           // get window A: DX = 3
      {0x1000, 0x3A05, 0x5555, 0x6666},                           // register 5 = 3Ah
      {0x1000, 0x2010, 0x5555, 0x6666},                           // register 16: none
      {0x1000, 0xFF0F, 0, 0},                                     // register 15, masked to 3Fh
      {0x1012, 0x0004, 0x0002, 0x0010, pc::kProgramDataSegment},  // DAC 4 and 5, masked
      {0x1012, 0x00FF, 0x0002, 0x0010, pc::kProgramDataSegment},  // DAC 255 only
      {0x1012, 0x0100, 0x0001, 0x0013, pc::kProgramDataSegment},  // register 256: none
      {0x1012, 0x0007, 0x0001, 0xFFFE, pc::kProgramDataSegment},  // DAC 7 from FFFEh, FFFFh, 0000h
  };
  for (const auto& [ax, bx, cx, dx, es] : calls) {
    REGS r{};
    r.x.ax = ax;
    r.x.bx = bx;
    r.x.cx = cx;
    r.x.dx = dx;
    SREGS s{};
    s.es = es;
    int86x(0x10, &r, &r, &s);
    outcome.registers.push_back({r.x.ax, r.x.bx, r.x.cx, r.x.dx});
  }
  for (uint8_t w = 0; w < 2; ++w) {
    uint16_t position = 0;
    if (machine.adapter().get_window(w, &position)) outcome.windows[w] = position;
  }
  outcome.palette = machine.adapter().palette_registers();
  outcome.dac = machine.adapter().dac();
  outcome.generation = machine.adapter().generation();
  return outcome;
}

// Without a log the calls of every row and palette load take a shorter way
// through int86x; what they answer and change is the same as with it.
TEST(BiosCallLog, WindowAndPaletteCallsAnswerTheSameWithoutTheLog) {
  const CallsOutcome vesa = window_and_palette_calls(pc::default_vesa_card(), false);
  EXPECT_EQ(vesa, window_and_palette_calls(pc::default_vesa_card(), true));
  ASSERT_EQ(vesa.registers.size(), 13u);
  EXPECT_EQ(vesa.registers[0][0], 0x014F);
  EXPECT_EQ(vesa.registers[2], (std::array<uint16_t, 4>{0x004F, 0x0000, 0x1111, 0x0003}));
  EXPECT_EQ(vesa.registers[3][0], 0x014F);
  EXPECT_EQ(vesa.registers[4][0], 0x014F);
  EXPECT_EQ(vesa.registers[5], (std::array<uint16_t, 4>{0x004F, 0x0100, 0x4444, 0x0003}));
  EXPECT_EQ(vesa.registers[6], (std::array<uint16_t, 4>{0x1000, 0x3A05, 0x5555, 0x6666}));
  EXPECT_EQ(vesa.windows[0], 3);
  EXPECT_FALSE(vesa.windows[1].has_value());
  EXPECT_EQ(vesa.palette[5], 0x3A);
  EXPECT_EQ(vesa.palette[15], 0x3F);
  // 1012h answers with the registers as they were.
  EXPECT_EQ(vesa.registers[9], (std::array<uint16_t, 4>{0x1012, 0x0004, 0x0002, 0x0010}));
  EXPECT_EQ(vesa.dac[4], (Rgb{0x01, 0x02, 0x03}));
  EXPECT_EQ(vesa.dac[5], (Rgb{0x3F, 0x3F, 0x00}));
  EXPECT_EQ(vesa.dac[255], (Rgb{0x01, 0x02, 0x03}));
  EXPECT_EQ(vesa.dac[7], (Rgb{0x11, 0x12, 0x13}));
  EXPECT_EQ(vesa.dac[6], pc::default_vga_palette()[6]);

  // A VGA without VBE leaves AH = 4Fh calls alone.
  const CallsOutcome vga = window_and_palette_calls(pc::vga_card(), false);
  EXPECT_EQ(vga, window_and_palette_calls(pc::vga_card(), true));
  EXPECT_EQ(vga.registers[2], (std::array<uint16_t, 4>{0x4F05, 0x0000, 0x1111, 0x0003}));
  EXPECT_EQ(vga.palette[5], 0x3A);
}

}  // namespace
