// DOS inside the emulated PC: drives over host folders, 8.3 names with short
// aliases, find first/next, current drive and directories, open files,
// Ctrl-Break checking and the interrupt 23h handler, the clock and keyboard.
// The program-facing functions of dos.h are thin over this class.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "pc/dos.h"

namespace pc {

class Machine;

class Dos {
 public:
  explicit Dos(Machine& machine);
  ~Dos();

  // --- state for the harness and the host entry ---------------------------
  uint8_t current_drive() const;                // A = 0
  std::string current_directory(char drive) const;  // "\PICS" or "\" (upper case 8.3 path)
  uint8_t break_check() const;
  int open_handles() const;

  // --- the services (see dos.h) --------------------------------------------
  // Every entry point first counts the call, gives the host a tick, and,
  // where DOS checks for Ctrl-Break, notices a pending break and runs the
  // handler (which may end the program).
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  friend struct DosAccess;
};

}  // namespace pc
