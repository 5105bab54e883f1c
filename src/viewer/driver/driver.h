// The driver: the program's entry, the file loop, the console state it saves
// and puts back, the one mode switch, allocation that never fails, and the
// Ctrl-Break handler.
#pragma once

#include <cstdint>

#include "viewer/seam/dos.h"

// --- file loop -------------------------------------------------------------
extern dos::ffblk ffblk;      // the find record, alive for the whole run
extern uint8_t rolling_demo;  // 1 with the option /r
extern int16_t file_handle;   // DOS handle of the file being shown; < 0: failed
extern uint8_t* stack_area;   // the 4,100-byte LZW output stack (far heap)

// --- console state found at start-up --------------------------------------
extern char* CurrentWorkingDirectory;  // "C:\PATH", 128-byte far heap block
extern uint16_t break_setting;         // Ctrl-Break checking: 0 off, 1 on

// The program's entry: returns the status of a normal end; every other way
// out ends the program through dos::terminate.
int vistaro_main(int argc, char** argv);

// Every mode change goes through here: BIOS 00h below 100h, VBE 4F02h above.
void set_video_mode(int16_t mode);
// Text mode, Ctrl-Break checking, drive, directory; 0, or -1 when the saved
// directory cannot be entered again.
int restore_console_state();
// The last three of those steps (Ctrl-Break checking, drive, directory),
// for the stops that switch the display themselves or need not switch it.
int restore_dos_state();
// Takes the LZW output stack (stack_area) from the far heap, as the run does
// once its file specification matched.
void allocate_stack_area();
// A far heap block of `size` bytes; never null (out of memory ends the run).
uint8_t* check_malloc(uint16_t size);
// The Ctrl-Break handler: restores the console and returns 0 (end, status 0).
int user_break();

// Puts every module's state back to its program-start value, so that a
// process can run the program more than once (the fuzz target does).
void reset_program_state();
void reset_driver_state();
void reset_console_state();
