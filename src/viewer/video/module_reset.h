// Each file of video output puts its own state back to its program-start
// value; reset_video_state() calls them all.
#pragma once

void reset_mode_table();      // ModeList, ModeCount, the VBE records
void reset_current_mode();    // the current-mode settings and the hooks
void reset_plot_state();      // PlotState
void reset_plotters();        // the plotters' resolved window
void reset_bios_registers();  // regs, sregs
