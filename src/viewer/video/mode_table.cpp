// The table of usable 256-colour modes, built once at start-up: the VGA's
// mode 13h, then the VESA modes that the VBE lists and that pass the tests
// below, in the order of the BIOS's list.
#include <cstring>

#include "viewer/seam/dos.h"
#include "viewer/seam/far_memory.h"
#include "viewer/video/module_reset.h"
#include "viewer/video/open_choices.h"
#include "viewer/video/video.h"

VideoModeEntry ModeList[16] = {};
uint16_t ModeCount = 0;

// Static records in the program's data segment, so that the BIOS reaches
// them through ES:DI and a mode list inside the controller record is a
// real-mode address like any other.
uint8_t* const VgaInfoBlock = program_data(0x000);
uint8_t* const ModeInfoBlock = program_data(0x100);

namespace {

constexpr uint16_t kModeListCapacity = 16;
constexpr uint16_t kVbeRecordBytes = 256;
constexpr uint16_t kListTerminator = 0xFFFF;

// VgaInfoBlock fields (byte offsets, VBE 1.2).
constexpr size_t kVESASignature = 0;  // 4 bytes, "VESA"
constexpr size_t kVideoModePtr = 14;  // offset word, then segment word

// ModeInfoBlock fields (byte offsets, VBE 1.2).
constexpr size_t kModeAttributes = 0;     // word
constexpr size_t kWinAAttributes = 2;     // byte
constexpr size_t kWinBAttributes = 3;     // byte
constexpr size_t kWinGranularity = 4;     // word, KB
constexpr size_t kWinSize = 6;            // word, KB
constexpr size_t kWinASegment = 8;        // word
constexpr size_t kWinBSegment = 10;       // word
constexpr size_t kBytesPerScanLine = 16;  // word
constexpr size_t kXResolution = 18;       // word
constexpr size_t kYResolution = 20;       // word
constexpr size_t kNumberOfPlanes = 24;    // byte
constexpr size_t kBitsPerPixel = 25;      // byte
constexpr size_t kNumberOfBanks = 26;     // byte
constexpr size_t kMemoryModel = 27;       // byte

// Supported by the hardware, extended information, colour, graphics; the
// BIOS text output bit (2) may be either.
constexpr uint16_t kRequiredModeAttributes = 0x1B;
// The window exists and is writable; readable (bit 1) may be either.
constexpr uint8_t kWritableWindow = 0x05;
constexpr uint8_t kPackedPixel = 4;

uint16_t record_word(const uint8_t* record, size_t offset) {
  return static_cast<uint16_t>(record[offset] | record[offset + 1] << 8);
}

// A word of the mode list, read byte by byte as real mode reads it: the
// offset of the second byte wraps within the segment.
uint16_t list_word(uint16_t segment, uint16_t offset) {
  const uint8_t low = *MK_FP(segment, offset);
  const uint8_t high = *MK_FP(segment, static_cast<uint16_t>(offset + 1));
  return static_cast<uint16_t>(low | high << 8);
}

void get_controller_info() {
  regs.x.ax = 0x4F00;
  sregs.es = FP_SEG(VgaInfoBlock);
  regs.x.di = FP_OFF(VgaInfoBlock);
  int86x(0x10, &regs, &regs, &sregs);
}

// Fills ModeInfoBlock; it is not cleared first, so a mode the BIOS refuses
// is judged by what the record held before.
void get_mode_info(uint16_t mode) {
  regs.x.ax = 0x4F01;
  regs.x.cx = mode;
  sregs.es = FP_SEG(ModeInfoBlock);
  regs.x.di = FP_OFF(ModeInfoBlock);
  int86x(0x10, &regs, &regs, &sregs);
}

// Judges the mode in ModeInfoBlock and, when it is usable, enters it at
// index ModeCount.
void enter_if_usable(uint16_t mode) {
  const uint8_t* info = ModeInfoBlock;
  if ((record_word(info, kModeAttributes) & kRequiredModeAttributes) != kRequiredModeAttributes) return;

  uint16_t window;
  uint16_t segment;
  if ((info[kWinAAttributes] & kWritableWindow) == kWritableWindow) {
    window = 0;
    segment = record_word(info, kWinASegment);
  } else if ((info[kWinBAttributes] & kWritableWindow) == kWritableWindow) {
    window = 1;
    segment = record_word(info, kWinBSegment);
  } else {
    return;
  }

  if (info[kNumberOfPlanes] != 1) return;
  if (info[kBitsPerPixel] != 8) return;
  if (info[kMemoryModel] != kPackedPixel) return;
  if (info[kNumberOfBanks] != 1) return;
  const uint16_t granularity_kb = record_word(info, kWinGranularity);
  if (!granularity_usable(granularity_kb)) return;

  ModeList[ModeCount] = VideoModeEntry{
      record_word(info, kXResolution),
      record_word(info, kBytesPerScanLine),
      record_word(info, kYResolution),
      256,
      mode,
      segment,
      window,
      record_word(info, kWinSize),
      granularity_kb,
      InitVesa8bitPacked,
      PlotVesa8bitPacked,
  };
  ++ModeCount;
}

}  // namespace

void query_video() {
  //            phys  log   height colors mode  segment  window size gran init               plot
  ModeList[0] = {320, 320, 200, 256, 0x13, kVgaSegment, 0, 0, 0, InitVga8bitPacked, PlotVga8bitPacked};
  ModeCount = 1;

  get_controller_info();
  if (std::memcmp(VgaInfoBlock + kVESASignature, "VESA", 4) != 0) return;
  dos::printf("VESA BIOS detected.\n");

  uint16_t list_offset = record_word(VgaInfoBlock, kVideoModePtr);
  const uint16_t list_segment = record_word(VgaInfoBlock, kVideoModePtr + 2);
  for (uint32_t words = 0; words < kMaxModeListWords; ++words) {
    const uint16_t mode = list_word(list_segment, list_offset);
    if (mode == kListTerminator) break;
    if (ModeCount >= kModeListCapacity) break;
    get_mode_info(mode);
    enter_if_usable(mode);
    list_offset = static_cast<uint16_t>(list_offset + 2);
  }
}

void reset_mode_table() {
  for (auto& entry : ModeList) entry = VideoModeEntry{};
  ModeCount = 0;
  std::memset(VgaInfoBlock, 0, kVbeRecordBytes);
  std::memset(ModeInfoBlock, 0, kVbeRecordBytes);
}
