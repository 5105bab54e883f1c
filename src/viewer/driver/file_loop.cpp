// The program's entry: banner and arguments, the start-up that makes the
// file specification's drive and directory current, and the loop that shows
// every matching file with a pause between files.
#include <strings.h>

#include <cstring>
#include <string>

#include "viewer/driver/driver.h"
#include "viewer/driver/version.h"
#include "viewer/gif/gif.h"
#include "viewer/lzw/lzw.h"
#include "viewer/video/video.h"

dos::ffblk ffblk{};
uint8_t rolling_demo = 0;
int16_t file_handle = 0;
uint8_t* stack_area = nullptr;

namespace {

constexpr uint16_t kSavedDirectoryBytes = 128;
constexpr uint16_t kBeepHz = 2200;
constexpr uint16_t kBeepMs = 17;
constexpr int32_t kRollingPauseHundredths = 1000;
constexpr int32_t kDayHundredths = 24 * 60 * 60 * 100;
constexpr uint8_t kCarriageReturn = 13;

void write_banner() {
  dos::printf("Vistaro Version " VISTARO_VERSION "\n");
  dos::printf("Copyright (C) 2026 The Vistaro developers.\n");
  dos::printf("\n");
}

void write_usage() {
  dos::printf(
      "Usage:  VISTARO  filespec.gif  [/r]\n\n"
      "filespec may contain wild cards.\n"
      "/r       - selects rolling demo mode.\n");
}

// The drive and directory that are current at start-up, as "C:\PATH", in a
// 128-byte heap block. Without it no stop could put them back, so a start-up
// that cannot save them ends here, before anything has been changed.
void save_current_directory() {
  CurrentWorkingDirectory = static_cast<char*>(dos::farmalloc(kSavedDirectoryBytes));
  if (CurrentWorkingDirectory == nullptr) {
    dos::printf("*** Not enough memory to save the current directory ***\n");
    dos::terminate(1);
  }
  CurrentWorkingDirectory[0] = static_cast<char>('A' + dos::get_current_drive());
  CurrentWorkingDirectory[1] = ':';
  CurrentWorkingDirectory[2] = '\\';
  if (!dos::get_current_directory(0, CurrentWorkingDirectory + 3, kSavedDirectoryBytes - 3)) {
    dos::printf("*** The current directory is too long to be saved ***\n");
    dos::terminate(1);
  }
}

int32_t hundredths_of_day(const dos::time& t) {
  return ((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
}

// Ten seconds by the DOS clock, across midnight too.
void rolling_pause() {
  dos::time start{};
  dos::get_time(&start);
  const int32_t begin = hundredths_of_day(start);
  for (;;) {
    dos::time now{};
    dos::get_time(&now);
    int32_t elapsed = hundredths_of_day(now) - begin;
    if (elapsed < 0) elapsed += kDayHundredths;
    if (elapsed >= kRollingPauseHundredths) return;
  }
}

void beep_and_wait_for_enter() {
  dos::sound(kBeepHz);
  dos::delay(kBeepMs);
  dos::nosound();
  while (dos::key_without_echo() != kCarriageReturn) {
  }
}

}  // namespace

int vistaro_main(int argc, char** argv) {
  write_banner();
  if (argc < 2 || argv[1][0] == '?') {
    write_usage();
    return 0;
  }
  const char* filespec = argv[1];
  if (!dos::find_first(filespec, &ffblk, 0)) {
    dos::printf("No file(s) matching '%s' found.\n", filespec);
    dos::terminate(1);
  }

  query_video();
  save_current_directory();
  break_setting = dos::get_break_check();
  // The handler goes in before anything is changed: a Ctrl-Break that DOS
  // notices from here on (at the change of drive or directory, or at the
  // call that installs the handler once checking is on) is then the user
  // break stop, which puts back what was found, instead of DOS's own exit,
  // which would leave the drive and Ctrl-Break checking as the run set them.
  dos::set_break_handler(user_break);

  // The file specification's drive and directory become current; matched names
  // are opened relative to them. Only the backslash separates directories.
  const char* path_part = filespec;
  if (filespec[1] == ':') {
    dos::select_disk(static_cast<uint8_t>((filespec[0] | 0x20) - 0x61));
    path_part = filespec + 2;
  }
  const char* name_part = filespec;
  if (const char* last_backslash = std::strrchr(path_part, '\\')) {
    const std::string directory =
        last_backslash == path_part ? std::string("\\") : std::string(path_part, last_backslash);
    dos::change_directory(directory.c_str());
    name_part = last_backslash + 1;
  }

  allocate_stack_area();
  dos::set_break_check(1);

  for (int i = 2; i < argc; ++i) {
    if (strcasecmp(argv[i], "/r") == 0) rolling_demo = 1;
  }

  for (;;) {
    file_handle = dos::open_file(ffblk.ff_name, 0);
    if (file_handle < 0) {
      set_video_mode(3);
      dos::printf("Error Opening File %s\n", ffblk.ff_name);
      restore_dos_state();
      dos::terminate(1);
    }
    discard_read_ahead();
    display_file();
    dos::close_file(file_handle);

    if (rolling_demo) {
      rolling_pause();
    } else {
      beep_and_wait_for_enter();
    }

    if (dos::find_next(&ffblk)) continue;
    if (rolling_demo && dos::find_first(name_part, &ffblk, 0)) continue;
    break;
  }
  return restore_console_state();
}

void allocate_stack_area() { stack_area = check_malloc(kStackAreaBytes); }

void reset_driver_state() {
  ffblk = dos::ffblk{};
  rolling_demo = 0;
  file_handle = 0;
  stack_area = nullptr;
  reset_console_state();
}

void reset_program_state() {
  reset_driver_state();
  reset_gif_state();
  reset_lzw_state();
  reset_video_state();
}
