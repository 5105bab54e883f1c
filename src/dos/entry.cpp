// From start.S to the program: the zeroed data, the critical error handler,
// the constructors of statics, the arguments, and the program's status.
#include <cstdint>
#include <cstring>

#include "dos/command_line.h"
#include "dos/interrupt.h"
#include "dos/program.h"
#include "viewer/seam/dos.h"

// The linker script's marks.
extern "C" {
extern char __bss_start[], __bss_end[], __far_bss_start[], __far_bss_end[];
extern void (*__init_array_start[])(), (*__init_array_end[])();
extern char critical_error_entry[];
}

namespace {

dos_runtime::Arguments arguments;
char program_name[] = "";  // DOS 3 keeps the path after the environment; nothing reads it

void install_critical_error_handler() {
  dos_runtime::Registers r;
  r.eax = 0x2524;
  // The vector is CS:offset: the handler runs in the program's own segment.
  r.edx = reinterpret_cast<uint32_t>(critical_error_entry);
  dos_runtime::call(dos_runtime::Interrupt::dos, r);
}

}  // namespace

extern "C" [[noreturn]] void dos_start() {
  std::memset(__bss_start, 0, static_cast<size_t>(__bss_end - __bss_start));
  std::memset(__far_bss_start, 0, static_cast<size_t>(__far_bss_end - __far_bss_start));
  install_critical_error_handler();
  for (auto* constructor = __init_array_start; constructor != __init_array_end; ++constructor) (*constructor)();
  // The command tail at PSP offset 80h: offset 80h of the program's segment.
  dos_runtime::split_command_tail(reinterpret_cast<const uint8_t*>(0x80), program_name, arguments);
  const int status = dos_runtime::program_main(arguments.count, arguments.values);
  dos::terminate(static_cast<uint8_t>(status));
}
