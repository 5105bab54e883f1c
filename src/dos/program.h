// What differs between the programs built on the runtime.
#pragma once

namespace dos_runtime {

// The program itself, called with DOS's command line split into words;
// returns the exit status.
int program_main(int argc, char** argv);

// Runs at every wait for a key (function 07h), before the wait.
void before_key_wait();

}  // namespace dos_runtime
