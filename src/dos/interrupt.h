// Software interrupts from the compiled code: the registers go in and come
// back through one record, so that the call itself needs no register of the
// compiler's (every general register, and DS and ES, may be set for it).
#pragma once

#include <cstdint>

namespace dos_runtime {

struct Registers {
  uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0;
  uint16_t ds = 0, es = 0;  // 0: the program's segment (pointers below 64 KB need nothing more)
  uint16_t flags = 0;       // as the interrupt returned them

  // DS:DX, DS:SI or ES:DI for a pointer, near or far (the call reaches it
  // by its real-mode address).
  void ds_dx(const void* pointer);
  void ds_si(const void* pointer);
  void es_di(const void* pointer);

  bool carry() const { return (flags & 1) != 0; }
  uint8_t al() const { return static_cast<uint8_t>(eax); }
  uint16_t ax() const { return static_cast<uint16_t>(eax); }
};

// The interrupts the runtime uses.
enum class Interrupt : uint8_t { video = 0x10, system = 0x15, keyboard = 0x16, dos = 0x21 };

// Calls interrupt `number` with `registers` and returns what it left in them.
Registers call(Interrupt number, Registers registers);

// The program's segment (CS = DS = ES = SS): a pointer p stands for the real
// address program_segment() * 16 + p.
uint16_t program_segment();

// The real-mode segment:offset of a pointer, normalised (offset below 16).
struct RealAddress {
  uint16_t segment;
  uint16_t offset;
};
RealAddress real_address(const void* pointer);
// The pointer for a real-mode address.
uint8_t* pointer_to(uint16_t segment, uint16_t offset);

}  // namespace dos_runtime
