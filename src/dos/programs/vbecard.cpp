// VBECARD.COM: the card of the PC it runs on, as a card file of the viewer
// (cards/*.toml) on standard output, read from the card's own VBE: 4F00h
// for the controller, 4F01h for every listed mode, and two window calls in
// an 8-bit mode for how 4F05h answers a bank past video memory. The DOS
// tests check the shipped DOSBox profile against what it writes.
#include <cstdint>
#include <cstring>

#include "dos/interrupt.h"
#include "dos/program.h"
#include "viewer/seam/dos.h"

namespace dos_runtime {
namespace {

uint8_t controller[512];
uint8_t info[256];

uint16_t word_at(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint16_t video_call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, void* record = nullptr) {
  Registers r;
  r.eax = ax;
  r.ebx = bx;
  r.ecx = cx;
  r.edx = dx;
  if (record != nullptr) {
    const RealAddress at = real_address(record);
    r.es = at.segment;
    r.edi = at.offset;
  }
  return call(Interrupt::video, r).ax();
}

bool read_mode(uint16_t mode) {
  std::memset(info, 0, sizeof info);
  return video_call(0x4F01, 0, mode, 0, info) == 0x004F;
}

void print_string_field(const char* name, const char* text) {
  dos::printf("%s = \"", name);
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '"' || *p == '\\') {
      dos::printf("\\%c", *p);
    } else if (static_cast<uint8_t>(*p) < 0x20 || static_cast<uint8_t>(*p) > 0x7E) {
      dos::printf("\\u%04x", static_cast<uint8_t>(*p));
    } else {
      dos::printf("%c", *p);
    }
  }
  dos::printf("\"\n");
}

// How 4F05h answers in `mode` (8-bit, 64 KB banks): the positions past video
// memory refused or not, and the bits of the position read. A marker byte in
// bank 1 tells which bank stays mapped.
void measure_banks(uint16_t mode, uint32_t memory_bytes, uint32_t granularity_bytes) {
  if (video_call(0x4F02, mode) != 0x004F) return;
  uint8_t* window = pointer_to(0xA000, 0);
  const auto banks = static_cast<uint16_t>(memory_bytes / granularity_bytes);
  video_call(0x4F05, 0, 0, 0);
  window[0] = 0x00;
  video_call(0x4F05, 0, 0, 1);
  window[0] = 0xB1;
  const uint16_t past = video_call(0x4F05, 0, 0, banks);
  const bool refused = past != 0x004F && window[0] == 0xB1;
  // 101h read with 8 bits is bank 1 again.
  video_call(0x4F05, 0, 0, 0);
  const uint16_t wrapped = video_call(0x4F05, 0, 0, 0x0101);
  const bool eight_bits = wrapped == 0x004F && window[0] == 0xB1;
  video_call(0x0003);
  if (eight_bits) dos::printf("bank_position_bits = 8\n");
  dos::printf("bank_past_memory = \"%s\"\n", refused ? "refuse" : "accept");
}

}  // namespace

int program_main(int, char**) {
  std::memset(controller, 0, sizeof controller);
  std::memcpy(controller, "VBE2", 4);
  if (video_call(0x4F00, 0, 0, 0, controller) != 0x004F || std::memcmp(controller, "VESA", 4) != 0) {
    dos::printf("vbe = false\n");
    return 0;
  }
  const uint16_t version = word_at(controller + 4);
  const char* oem = reinterpret_cast<const char*>(pointer_to(word_at(controller + 8), word_at(controller + 6)));
  const uint32_t memory = uint32_t{word_at(controller + 18)} * 65536;
  // Copied before any other call: the list may lie in the record that 4F01h's
  // calls do not touch, or in a buffer of the BIOS that they may.
  static uint16_t modes[256];
  uint16_t count = 0;
  const auto* list = reinterpret_cast<const uint16_t*>(pointer_to(word_at(controller + 16), word_at(controller + 14)));
  while (count < 255 && list[count] != 0xFFFF) {
    modes[count] = list[count];
    ++count;
  }
  dos::printf("vbe_version = \"%u.%u\"\n", version >> 8, version & 0xFF);
  print_string_field("oem_string", oem);
  if (memory % (1024 * 1024) == 0) {
    dos::printf("video_memory = \"%uM\"\n", memory / (1024 * 1024));
  } else {
    dos::printf("video_memory = \"%uK\"\n", memory / 1024);
  }
  dos::printf("capabilities = 0x%08x\n", word_at(controller + 10) | uint32_t{word_at(controller + 12)} << 16);
  dos::printf("mode_list = [");
  for (uint16_t i = 0; i < count; ++i) dos::printf("%s0x%03x", i == 0 ? "" : ", ", modes[i]);
  dos::printf("]\n");
  // The first 8-bit packed mode with 64 KB windows at A000h, for the bank test.
  uint16_t bank_mode = 0;
  uint32_t granularity = 0;
  for (uint16_t i = 0; i < count; ++i) {
    if (!read_mode(modes[i])) continue;
    if (bank_mode == 0 && info[0x19] == 8 && info[0x1B] == 4 && word_at(info + 8) == 0xA000 && (info[0] & 1) != 0) {
      bank_mode = modes[i];
      granularity = uint32_t{word_at(info + 4)} * 1024;
    }
  }
  if (bank_mode != 0 && granularity != 0) measure_banks(bank_mode, memory, granularity);
  for (uint16_t i = 0; i < count; ++i) {
    if (!read_mode(modes[i])) continue;
    dos::printf("\n[[mode]]\nnumber = 0x%03x\n", modes[i]);
    dos::printf("x_resolution = %u\ny_resolution = %u\n", word_at(info + 0x12), word_at(info + 0x14));
    dos::printf("mode_attributes = 0x%02x\n", word_at(info));
    dos::printf("win_a_attributes = 0x%02x\nwin_b_attributes = 0x%02x\n", info[2], info[3]);
    dos::printf("win_granularity = %u\nwin_size = %u\n", word_at(info + 4), word_at(info + 6));
    dos::printf("win_a_segment = 0x%04x\nwin_b_segment = 0x%04x\n", word_at(info + 8), word_at(info + 10));
    dos::printf("bytes_per_scan_line = %u\n", word_at(info + 0x10));
    dos::printf("x_char_size = %u\ny_char_size = %u\n", info[0x16], info[0x17]);
    dos::printf("number_of_planes = %u\nbits_per_pixel = %u\n", info[0x18], info[0x19]);
    dos::printf("number_of_banks = %u\nmemory_model = %u\n", info[0x1A], info[0x1B]);
    dos::printf("bank_size = %u\nnumber_of_image_pages = %u\n", info[0x1C], info[0x1D]);
  }
  return 0;
}

void before_key_wait() {}

}  // namespace dos_runtime
