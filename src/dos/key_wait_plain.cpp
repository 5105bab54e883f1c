#include "dos/key_wait.h"

namespace dos_runtime {

void before_key_wait() {}

}  // namespace dos_runtime
