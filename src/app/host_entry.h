// The host entry: machine options, the host command line turned into the DOS
// one, the front end, and the run of the program on the emulated PC.
#pragma once

namespace vistaro {

// Returns the process's exit status: the program's DOS exit status, or 2 for
// a machine option that cannot be taken.
int host_main(int argc, char** argv);

}  // namespace vistaro
