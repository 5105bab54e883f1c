#include "app/host_entry.h"

namespace vistaro {
// Placeholder until the host entry lands.
int host_main(int, char**) { return 0; }
}  // namespace vistaro
