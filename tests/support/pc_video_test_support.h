// An emulated PC in the test's own process for the adapter, BIOS and
// snapshot tests: a quiet host, the call log on, and short ways to make the
// interrupt 10h calls a program makes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/adapter.h"
#include "pc/card.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "support/machine_setups.h"
#include "support/test_host.h"
#include "viewer/seam/regs.h"

namespace pc_video_test {

// A card whose only mode, 120h, has the given record.
inline pc::Card card_with_record(const pc::VbeRecord& record, uint32_t memory_bytes = 4u << 20) {
  pc::Card card;
  card.mode_list = {0x120, 0xFFFF};
  card.mode_records[0x120] = record;
  card.video_memory_bytes = memory_bytes;
  return card;
}

struct Bios {
  explicit Bios(pc::Card card = pc::default_vesa_card())
      : machine(test_setups::logging_config(std::move(card)), host) {}

  pc::Adapter& adapter() { return machine.adapter(); }

  // Interrupt 10h with the registers given; returns the registers after.
  REGS call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, uint16_t es = 0, uint16_t di = 0) {
    REGS r{};
    r.x.ax = ax;
    r.x.bx = bx;
    r.x.cx = cx;
    r.x.dx = dx;
    r.x.di = di;
    SREGS s{};
    s.es = es;
    int86x(0x10, &r, &r, &s);
    return r;
  }
  REGS set_mode(uint8_t mode) { return call(mode); }
  REGS set_vbe_mode(uint16_t mode) { return call(0x4F02, mode); }
  REGS set_window(uint8_t window, uint16_t position) { return call(0x4F05, window, 0, position); }

  // A byte of video memory.
  uint8_t vram(uint32_t offset) { return adapter().video_memory().at(offset); }
  bool vram_all_zero() {
    for (uint8_t b : adapter().video_memory())
      if (b != 0) return false;
    return true;
  }

  harness::TestHost host;
  pc::Machine machine;
};

// Where the tests keep VBE records: the program's data segment.
inline constexpr uint16_t kRecordSegment = pc::kProgramDataSegment;
inline constexpr uint16_t kRecordOffset = 0x0100;
inline uint8_t* record_bytes() { return program_data(kRecordOffset); }

}  // namespace pc_video_test
