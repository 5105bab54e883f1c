// Placeholder until the driver lands.
#include "driver/driver.h"

// Storage for the externs of driver.h. Globals without an initialiser start zeroed, so both
// pointers are null until something assigns them.
dos::ffblk ffblk;
uint8_t rolling_demo;
int16_t file_handle;
uint8_t* stack_area;
char* CurrentWorkingDirectory;
uint16_t break_setting;

int vistaro_main(int, char**) { return 0; }
void set_video_mode(int16_t) {}
int restore_console_state() { return 0; }
uint8_t* check_malloc(uint16_t size) { return static_cast<uint8_t*>(dos::farmalloc(size)); }
int user_break() { return 0; }
void reset_program_state() {}
void reset_driver_state() {}
