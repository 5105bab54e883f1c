/*
 * Issues real-mode interrupts from 32-bit code and converts between pointers and segment:offset
 * addresses. call copies the caller's registers into the one global record, the assembly loads
 * them from there and stores the results back, and the caller gets a copy. Callers prepare pointer
 * arguments with ds_dx, ds_si or es_di, which rest on real_address; pointer_to goes the other way
 * for addresses that DOS or the BIOS hands back.
 */
#include "dos/interrupt.h"

// The record that the assembly below reads and writes by its absolute
// address, through CS (DS may be another segment during the call).
extern "C" {
// C linkage gives it the plain symbol name that the assembly spells out.
dos_runtime::Registers interrupt_registers;
}

namespace dos_runtime {
namespace {

// Loads the record, calls the interrupt, stores the record and puts the
// segment limits back up (start.S). EBP is the frame pointer, so it is saved
// by hand; every other general register is the call's.
#define CALL_INTERRUPT(number)                      \
  asm volatile(                                     \
      "pushl %%ebp\n\t"                             \
      "push %%ds\n\t"                               \
      "push %%es\n\t"                               \
      "movl %%cs:interrupt_registers+0, %%eax\n\t"  \
      "movl %%cs:interrupt_registers+4, %%ebx\n\t"  \
      "movl %%cs:interrupt_registers+8, %%ecx\n\t"  \
      "movl %%cs:interrupt_registers+12, %%edx\n\t" \
      "movl %%cs:interrupt_registers+16, %%esi\n\t" \
      "movl %%cs:interrupt_registers+20, %%edi\n\t" \
      "movw %%cs:interrupt_registers+26, %%es\n\t"  \
      "movw %%cs:interrupt_registers+24, %%ds\n\t"  \
      "int $" #number                               \
      "\n\t"                                        \
      "movl %%eax, %%cs:interrupt_registers+0\n\t"  \
      "movl %%ebx, %%cs:interrupt_registers+4\n\t"  \
      "movl %%ecx, %%cs:interrupt_registers+8\n\t"  \
      "movl %%edx, %%cs:interrupt_registers+12\n\t" \
      "movl %%esi, %%cs:interrupt_registers+16\n\t" \
      "movl %%edi, %%cs:interrupt_registers+20\n\t" \
      "pushf\n\t"                                   \
      "popw %%cs:interrupt_registers+28\n\t"        \
      "pop %%es\n\t"                                \
      "pop %%ds\n\t"                                \
      "popl %%ebp\n\t"                              \
      "cld\n\t"                                     \
      "call raise_segment_limits"                   \
      :                                             \
      :                                             \
      : "eax", "ebx", "ecx", "edx", "esi", "edi", "memory", "cc")

}  // namespace

// The assembly has these offsets written in as numbers, so a field moved in Registers must be
// moved there too. Six 4-byte registers, three 2-byte fields and 2 bytes of padding make the 32.
static_assert(sizeof(Registers) == 32 && __builtin_offsetof(Registers, ds) == 24 &&
              __builtin_offsetof(Registers, es) == 26 && __builtin_offsetof(Registers, flags) == 28);

Registers call(Interrupt number, Registers registers) {
  // Zero stands for "not set", so a caller cannot ask for segment 0 itself.
  if (registers.ds == 0) registers.ds = program_segment();
  if (registers.es == 0) registers.es = program_segment();
  interrupt_registers = registers;
  // The int instruction holds its number as a constant, so each interrupt needs its own expansion;
  // a new Interrupt value needs a case here.
  switch (number) {
    case Interrupt::video: CALL_INTERRUPT(0x10); break;
    case Interrupt::system: CALL_INTERRUPT(0x15); break;
    case Interrupt::keyboard: CALL_INTERRUPT(0x16); break;
    case Interrupt::dos: CALL_INTERRUPT(0x21); break;
  }
  return interrupt_registers;
}

// Replaces all of EDX as well as DS. ds_si sets DS too, so of the two only the later call's
// segment survives in a record.
void Registers::ds_dx(const void* pointer) {
  const RealAddress at = real_address(pointer);
  ds = at.segment;
  edx = at.offset;
}

void Registers::ds_si(const void* pointer) {
  const RealAddress at = real_address(pointer);
  ds = at.segment;
  esi = at.offset;
}

void Registers::es_di(const void* pointer) {
  const RealAddress at = real_address(pointer);
  es = at.segment;
  edi = at.offset;
}

uint16_t program_segment() {
  uint16_t segment;
  asm("mov %%cs, %0" : "=r"(segment));
  return segment;
}

// With the program at segment 1234h, pointer 5678h is linear 179B8h and becomes 179B:0008. The
// linear address must be below 1 MB, because the segment keeps 16 bits.
RealAddress real_address(const void* pointer) {
  const uint32_t linear = uint32_t{program_segment()} * 16 + reinterpret_cast<uint32_t>(pointer);
  return {static_cast<uint16_t>(linear >> 4), static_cast<uint16_t>(linear & 15)};
}

// An address below the program's segment wraps to a large 32-bit offset, and real_address wraps it
// back by the same addition. The round trip keeps the address but not the pair: 0040:006C returns
// as 0046:000C.
uint8_t* pointer_to(uint16_t segment, uint16_t offset) {
  return reinterpret_cast<uint8_t*>(uint32_t{segment} * 16 + offset - uint32_t{program_segment()} * 16);
}

}  // namespace dos_runtime
