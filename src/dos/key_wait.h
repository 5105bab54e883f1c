// The hook at every wait for a key (function 07h): nothing in VISTARO.COM;
// in VISCHECK.COM, the screen saved as a PNG (key_wait_capture.cpp).
#pragma once

namespace dos_runtime {

void before_key_wait();

}  // namespace dos_runtime
