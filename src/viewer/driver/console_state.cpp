// The console state that the program changes and puts back, the one mode
// switch, allocation that ends the run when memory runs out, and the
// Ctrl-Break handler.
#include "viewer/driver/driver.h"
#include "viewer/video/video.h"

char* CurrentWorkingDirectory = nullptr;
uint16_t break_setting = 0;

void set_video_mode(int16_t mode) {
  // Mode numbers are compared signed: BIOS modes below 100h, VESA modes above.
  if (mode < 0x100) {
    regs.h.ah = 0x00;
    regs.h.al = static_cast<uint8_t>(mode & 0xFF);
  } else {
    regs.x.ax = 0x4F02;
    regs.x.bx = static_cast<uint16_t>(mode);
  }
  int86x(0x10, &regs, &regs, &sregs);
}

int restore_dos_state() {
  dos::set_break_check(static_cast<uint8_t>(break_setting));
  dos::select_disk(static_cast<uint8_t>(CurrentWorkingDirectory[0] - 0x41));
  return dos::change_directory(CurrentWorkingDirectory);
}

int restore_console_state() {
  set_video_mode(3);
  return restore_dos_state();
}

uint8_t* check_malloc(uint16_t size) {
  auto* block = static_cast<uint8_t*>(dos::farmalloc(size));
  if (block != nullptr) return block;
  set_video_mode(3);
  dos::printf("\a**** Out of memory! ****\n");
  restore_dos_state();
  dos::terminate(1);
}

int user_break() {
  set_video_mode(3);
  dos::printf("**** User Break! ****\n");
  restore_dos_state();
  return 0;
}

void reset_console_state() {
  CurrentWorkingDirectory = nullptr;
  break_setting = 0;
}
