// Program-start values for all of video output, so that one process can run
// the program many times (the fuzz target does).
#include "viewer/video/module_reset.h"
#include "viewer/video/video.h"

void reset_video_state() {
  reset_mode_table();
  reset_current_mode();
  reset_plot_state();
  reset_plotters();
  reset_bios_registers();
}
