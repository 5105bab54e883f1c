// The host entry: machine options, the host command line turned into the DOS
// one, the front end, and the run of the program on the emulated PC.
#pragma once

namespace vistaro {

// Returns the process's exit status: the program's DOS exit status; 2 for a
// machine option that cannot be taken or nothing to show pictures on; 1 when
// the host itself failed (a snapshot or standard output that could not be
// written, no memory or file descriptors left) and the program did not fail
// on its own; 128 + the signal number after SIGTERM or SIGHUP.
int host_main(int argc, char** argv);

}  // namespace vistaro
