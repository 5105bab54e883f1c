// VISTARO.COM: the viewer.
#include "dos/program.h"

// The viewer's entry (viewer/driver/driver.h, which the runtime sees only
// through the seam): a different signature there stops the link.
int vistaro_main(int argc, char** argv);

namespace dos_runtime {

int program_main(int argc, char** argv) { return vistaro_main(argc, argv); }

void before_key_wait() {}

}  // namespace dos_runtime
