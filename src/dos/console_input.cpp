/*
 * Reads one key per call, from the keyboard or from redirected input, after asking DOS once which
 * it is.
 */
#include "dos/console_input.h"

#include "dos/interrupt.h"

namespace dos_runtime {
namespace {

constexpr uint8_t kEnter = 13;

// Whether standard input is a file (IOCTL 4400h: DX bit 7 clear), asked once.
enum class Input : uint8_t { unknown, device, file };
Input input = Input::unknown;

Input standard_input() {
  if (input == Input::unknown) {
    Registers r;
    r.eax = 0x4400;
    r.ebx = 0;
    const Registers out = call(Interrupt::dos, r);
    // A failed query counts as a device, so the keyboard is read.
    input = !out.carry() && (out.edx & 0x80) == 0 ? Input::file : Input::device;
  }
  return input;
}

}  // namespace

uint8_t read_key() {
  if (standard_input() == Input::device) {
    Registers r;
    r.eax = 0x0700;
    return call(Interrupt::dos, r).al();
  }
  uint8_t byte = 0;
  Registers r;
  r.eax = 0x3F00;
  r.ebx = 0;
  r.ecx = 1;
  r.ds_dx(&byte);
  const Registers out = call(Interrupt::dos, r);
  // AX is the number of bytes read; zero is the end of the file.
  if (out.carry() || out.ax() == 0) return kEnter;
  return byte;
}

}  // namespace dos_runtime
