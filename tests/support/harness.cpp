// Placeholder until the harness lands.
#include "support/harness.h"
