// The video BIOS (interrupt 10h) and its VBE 1.2, thin over the adapter.
//
//   00h    set mode (AL; bit 7 keeps video memory)
//   1000h  set palette register (BL register, BH value)
//   1012h  set DAC block (BX first, CX count, ES:DX table of red, green, blue)
//   4F00h  controller information into ES:DI
//   4F01h  mode information for mode CX into ES:DI
//   4F02h  set VBE mode (BX; bit 15 keeps video memory)
//   4F05h  window control (BH 0: set window BL to DX granules; BH 1: get DX)
//
// VBE functions answer AX = 004Fh on success and 014Fh on failure. Each call
// is logged with the registers that the function reads. A function this BIOS
// does not know is logged with the detail "unhandled" and leaves every
// register as it was; so do the VBE functions on a card without VBE (detail
// "no VBE"), as a plain VGA BIOS leaves AH = 4Fh alone.
#include <algorithm>
#include <cstring>

#include "pc/adapter.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/video_rom.h"
#include "viewer/seam/regs.h"

namespace {

constexpr uint16_t kVbeSuccess = 0x004F;
constexpr uint16_t kVbeFailure = 0x014F;

// Function 1012h: the table of CX entries at ES:DX into the DAC from register
// BX on. Registers past 255 are cut; the registers are left as they were.
void load_dac_block(pc::Machine& machine, const REGS& r, uint16_t es) {
  const uint16_t first = r.x.bx;
  if (first > 255) return;
  const uint16_t count = std::min<uint16_t>(r.x.cx, static_cast<uint16_t>(256 - first));
  const uint32_t bytes = 3u * count;
  const uint32_t start = pc::linear_address(es, r.x.dx);
  if (uint32_t{r.x.dx} + bytes <= 0x10000 && (start + bytes <= pc::kVideoStart || start >= pc::kVideoEnd)) {
    // The table lies in RAM or ROM without wrapping within ES: read in place.
    machine.adapter().set_dac(static_cast<uint8_t>(first), &pc::address_space[start], count);
  } else {
    uint8_t table[256 * 3];
    for (uint16_t i = 0; i < bytes; ++i) {
      table[i] = *MK_FP(es, static_cast<uint16_t>(r.x.dx + i));
    }
    machine.adapter().set_dac(static_cast<uint8_t>(first), table, count);
  }
  pc::MachineCalls::palette_loaded(machine);
}

class VideoBios {
 public:
  VideoBios(pc::Machine& machine, REGS& r, const SREGS& s)
      : machine_(machine), adapter_(machine.adapter()), r_(r), s_(s), logging_(machine.config().log_calls) {}

  void call() {
    switch (r_.h.ah) {
      case 0x00: set_mode(); break;
      case 0x10:
        if (r_.h.al == 0x00) {
          set_palette_register();
        } else if (r_.h.al == 0x12) {
          set_dac_block();
        } else {
          unhandled();
        }
        break;
      case 0x4F: vbe(); break;
      default: unhandled(); break;
    }
  }

 private:
  struct Read {  // the registers a function reads, for the log
    bool bx = false, cx = false, dx = false, es = false, di = false;
  };

  // An ordinary run keeps no log: then nothing is built, and the test is all
  // a call pays.
  void log(Read read, const char* detail = "") {
    if (logging_) [[unlikely]]
      append_to_log(read, detail);
  }

  [[gnu::noinline]] void append_to_log(Read read, const char* detail) {
    pc::CallRecord record;
    record.interrupt = 0x10;
    record.ax = r_.x.ax;
    if (read.bx) record.bx = r_.x.bx;
    if (read.cx) record.cx = r_.x.cx;
    if (read.dx) record.dx = r_.x.dx;
    if (read.es) record.es = s_.es;
    if (read.di) record.di = r_.x.di;
    record.detail = detail;
    machine_.log(std::move(record));
  }

  void unhandled(const char* detail = "unhandled") { log({true, true, true, true, true}, detail); }

  void set_mode() {
    const uint8_t mode = r_.h.al & 0x7F;
    const bool keep_memory = (r_.h.al & 0x80) != 0;
    if (mode != 0x03 && mode != 0x13) return unhandled();
    log({});
    adapter_.set_bios_mode(mode, keep_memory);
    machine_.host().mode_changed(adapter_);
    pc::MachineCalls::mode_set(machine_);
  }

  void set_palette_register() {
    log({.bx = true});
    adapter_.set_palette_register(r_.h.bl, r_.h.bh);
  }

  void set_dac_block() {
    log({.bx = true, .cx = true, .dx = true, .es = true});
    load_dac_block(machine_, r_, s_.es);
  }

  void vbe() {
    const pc::Card& card = adapter_.card();
    switch (r_.h.al) {
      case 0x00:
        if (!card.has_vbe) return unhandled("no VBE");
        log({.es = true, .di = true});
        controller_info(card);
        break;
      case 0x01:
        if (!card.has_vbe) return unhandled("no VBE");
        log({.cx = true, .es = true, .di = true});
        mode_info(card);
        break;
      case 0x02:
        if (!card.has_vbe) return unhandled("no VBE");
        log({.bx = true});
        set_vbe_mode();
        break;
      case 0x05:
        if (!card.has_vbe) return unhandled("no VBE");
        log({.bx = true, .dx = r_.h.bh == 0x00});
        window_control();
        break;
      default: unhandled(); break;
    }
  }

  // Writes a record byte by byte through the address space, the offset
  // wrapping within ES as a real-mode write would.
  void put_byte(uint16_t offset, uint8_t value) { *MK_FP(s_.es, static_cast<uint16_t>(r_.x.di + offset)) = value; }
  void put_word(uint16_t offset, uint16_t value) {
    put_byte(offset, static_cast<uint8_t>(value));
    put_byte(static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
  }

  void controller_info(const pc::Card& card) {
    using namespace pc::vbe_info;
    for (uint16_t i = 0; i < 256; ++i) put_byte(i, 0);
    for (uint16_t i = 0; i < 4; ++i) put_byte(kSignature + i, card.signature[i]);
    put_word(kVersion, card.vbe_version);
    put_word(kOemStringPtr, pc::kRomOemStringOffset);
    put_word(kOemStringPtr + 2, pc::kVideoRomSegment);
    put_word(kCapabilities, static_cast<uint16_t>(card.capabilities));
    put_word(kCapabilities + 2, static_cast<uint16_t>(card.capabilities >> 16));
    if (card.list_place == pc::Card::ListPlace::controller_record) {
      put_word(kVideoModePtr, static_cast<uint16_t>(r_.x.di + kListInRecord));
      put_word(kVideoModePtr + 2, s_.es);
      const size_t fits = (256 - kListInRecord) / 2;
      for (size_t i = 0; i < card.mode_list.size() && i < fits; ++i) {
        put_word(static_cast<uint16_t>(kListInRecord + 2 * i), card.mode_list[i]);
      }
    } else {
      put_word(kVideoModePtr, pc::kRomModeListOffset);
      put_word(kVideoModePtr + 2, pc::kVideoRomSegment);
    }
    const uint32_t units = card.video_memory_bytes / 65536;
    put_word(kTotalMemory, static_cast<uint16_t>(std::min<uint32_t>(units, 0xFFFF)));
    r_.x.ax = kVbeSuccess;
  }

  void mode_info(const pc::Card& card) {
    const auto found = card.mode_records.find(r_.x.cx);
    if (found == card.mode_records.end()) {
      r_.x.ax = kVbeFailure;
      return;
    }
    for (uint16_t i = 0; i < 256; ++i) put_byte(i, found->second[i]);
    r_.x.ax = kVbeSuccess;
  }

  void set_vbe_mode() {
    const uint16_t mode = r_.x.bx & 0x7FFF;
    const bool keep_memory = (r_.x.bx & 0x8000) != 0;
    if (!adapter_.set_vbe_mode(mode, keep_memory)) {
      r_.x.ax = kVbeFailure;
      return;
    }
    r_.x.ax = kVbeSuccess;
    machine_.host().mode_changed(adapter_);
    pc::MachineCalls::mode_set(machine_);
  }

  void window_control() {
    bool ok = false;
    if (r_.h.bh == 0x00) {
      ok = adapter_.set_window(r_.h.bl, r_.x.dx);
    } else if (r_.h.bh == 0x01) {
      uint16_t position = 0;
      ok = adapter_.get_window(r_.h.bl, &position);
      if (ok) r_.x.dx = position;
    }
    r_.x.ax = ok ? kVbeSuccess : kVbeFailure;
  }

  pc::Machine& machine_;
  pc::Adapter& adapter_;
  REGS& r_;
  const SREGS& s_;
  const bool logging_;
};

// Every call but the short ones below; out of line, so that those pay for
// no frame of the rest.
[[gnu::noinline]] int serve(pc::Machine& machine, int intno, const REGS* in, REGS* out, const SREGS* seg) {
  REGS r = *in;
  const SREGS s = seg ? *seg : SREGS{};
  if (intno == 0x10) {
    VideoBios(machine, r, s).call();
  } else {
    machine.log({static_cast<uint8_t>(intno), r.x.ax, r.x.bx, r.x.cx, r.x.dx, s.es, r.x.di, "unhandled"});
  }
  *out = r;
  return out->x.ax;
}

// 1012h where no log is kept; out of line, so that int86x keeps no
// registers across the load.
[[gnu::noinline]] int answer_dac_block(pc::Machine& machine, const REGS* in, REGS* out, const SREGS* seg) {
  load_dac_block(machine, *in, seg != nullptr ? seg->es : 0);
  *out = *in;
  return out->x.ax;
}

// The calls of every image row (4F05h set window) and of every palette
// load (1012h once, 1000h sixteen times), where no log is kept: what
// VideoBios does for them, without its call frame. Every other call goes to
// serve.
inline int answer(pc::Machine& machine, int intno, REGS* in, REGS* out, SREGS* seg) {
  if (intno == 0x10 && !machine.config().log_calls) {
    pc::Adapter& adapter = machine.adapter();
    if (in->x.ax == 0x4F05 && in->h.bh == 0x00 && adapter.card().has_vbe) {
      const bool ok = adapter.set_window(in->h.bl, in->x.dx);
      *out = *in;
      out->x.ax = ok ? kVbeSuccess : kVbeFailure;
      return out->x.ax;
    }
    if (in->x.ax == 0x1000) {
      adapter.set_palette_register(in->h.bl, in->h.bh);
      *out = *in;
      return out->x.ax;
    }
    if (in->x.ax == 0x1012) return answer_dac_block(machine, in, out, seg);
  }
  return serve(machine, intno, in, out, seg);
}

// A call at which the clock is read: out of line, so that the others keep
// no registers across the refresh.
[[gnu::noinline]] int answer_after_refresh(pc::Machine& machine, int intno, REGS* in, REGS* out, SREGS* seg) {
  pc::MachineCalls::refresh_if_due(machine);
  return answer(machine, intno, in, out, seg);
}

}  // namespace

int int86x(int intno, REGS* in, REGS* out, SREGS* seg) {
  pc::Machine& machine = pc::Machine::current();
  if (pc::MachineCalls::count_call(machine)) [[unlikely]]
    return answer_after_refresh(machine, intno, in, out, seg);
  return answer(machine, intno, in, out, seg);
}
