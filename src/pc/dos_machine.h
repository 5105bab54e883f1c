// DOS inside the emulated PC: drives over host folders, 8.3 names with short
// aliases, Find First/Next, current drive and directories, open files,
// Ctrl-Break checking and the interrupt 23h handler, keyboard, clock and
// speaker. The program-facing functions of dos.h forward to this class.
//
// Every service first counts itself as a DOS call (for a Ctrl-Break pressed
// before the n-th call), logs itself, gives the host a tick and, where DOS
// checks for Ctrl-Break, notices a pending break before it does its work.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "pc/dos_clock.h"
#include "pc/dos_drives.h"
#include "pc/dos_names.h"
#include "viewer/seam/dos.h"

namespace pc {

class Machine;
struct CallRecord;

class Dos {
 public:
  explicit Dos(Machine& machine);
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  // --- state for the harness and the host entry ---------------------------
  uint8_t current_drive() const;                    // A = 0
  std::string current_directory(char drive) const;  // "\PICS" or "\" (upper-case 8.3 path); "" if no such drive
  uint8_t break_check() const { return break_check_; }
  int open_handles() const;
  uint32_t dos_calls() const { return calls_; }  // DOS calls made so far
  Clock& clock() { return clock_; }
  // Folder reads so far (the listing cache's misses).
  uint32_t folder_reads() const;
  // What DOS does at the end of a program: closes the files it left open.
  void close_all();

  // --- the services (see dos.h) --------------------------------------------
  bool find_first(const char* filespec, dos::ffblk* record, uint8_t attrib);
  bool find_next(dos::ffblk* record);
  uint8_t get_current_drive();
  bool get_current_directory(uint8_t drive, char* path, size_t capacity);
  uint8_t select_disk(uint8_t drive);
  int change_directory(const char* path);
  uint8_t get_break_check();
  void set_break_check(uint8_t state);
  void set_break_handler(dos::BreakHandler handler);
  int16_t open_file(const char* name, uint8_t mode);
  int32_t read(int16_t handle, void* buffer, uint16_t count);
  void close_file(int16_t handle);
  uint8_t key_without_echo();
  void get_time(dos::time* now);
  void write(const char* bytes, size_t count);
  [[noreturn]] void terminate(uint8_t status);
  // Not DOS calls: no count, no log entry, no Ctrl-Break check.
  void sound(uint16_t hz);
  void nosound();
  void delay(uint16_t ms);

 private:
  // Where a service stands on Ctrl-Break: checked while checking is on,
  // console output (checked even while it is off), or never (key input).
  enum class BreakRule { checked, console, never };
  void enter(BreakRule rule, const CallRecord& record);
  void notice_break();

  // A Find First/Next in progress: the listing taken at Find First.
  struct Search {
    uint32_t serial = 0;  // 0: free
    uint64_t last_use = 0;
    std::shared_ptr<const Listing> listing;
    dosname::Pattern pattern{""};
    uint8_t attrib = 0;
  };
  bool continue_search(Search& search, dos::ffblk* record);
  Search* search_of(const dos::ffblk* record);

  Machine& machine_;
  Drives drives_;
  Clock clock_;

  uint32_t calls_ = 0;
  uint32_t reads_ = 0;
  uint8_t break_check_ = 0;
  dos::BreakHandler break_handler_ = nullptr;
  bool in_break_handler_ = false;

  static constexpr int16_t kFirstHandle = 5;  // 0-4: the standard devices
  static constexpr size_t kHandles = 20;
  std::array<int, kHandles> files_;  // host descriptors, -1 when free

  static constexpr size_t kSearches = 32;
  std::array<std::unique_ptr<Search>, kSearches> searches_;
  uint32_t search_serial_ = 0;

  uint16_t sound_hz_ = 0;
  uint64_t sound_ms_ = 0;  // delays made while the tone sounds
};

}  // namespace pc
