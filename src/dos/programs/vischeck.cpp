// VISCHECK.COM: the viewer, saving the screen at every wait for a key (the
// DOS tests compare those pictures with the emulated PC's snapshots).
#include "dos/program.h"
#include "dos/screen_capture.h"

// The viewer's entry (see vistaro.cpp).
int vistaro_main(int argc, char** argv);

namespace dos_runtime {

int program_main(int argc, char** argv) {
  choose_capture_folder();
  return vistaro_main(argc, argv);
}

void before_key_wait() { capture_screen(); }

}  // namespace dos_runtime
