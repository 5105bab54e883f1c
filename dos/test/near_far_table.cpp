// A program that names the decoder's table the way it names a small static:
// with a 16-bit address. dos/com.ld puts that table past 64 KB, so linking
// this must fail (dos/test/run.sh).
#include <cstdint>

uint16_t decom_table[8192];

extern "C" void _start() { decom_table[5] = 1; }
