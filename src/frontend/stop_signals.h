// SIGINT, SIGTERM and SIGHUP (where asked: the terminal front end lets a
// hang-up end the run its own way) become stop requests: the program ends
// through its user break, as with Ctrl-C. A signal handler may run before the
// machine exists or after it is gone, so it only records the request and
// wakes a self-pipe; the host passes it on through its stop channel at its
// next call from the machine (forward()).
#pragma once

#include <csignal>

#include "pc/host.h"

namespace frontend {

// A signal ignored when the process started (nohup) stays ignored.
class StopSignals {
 public:
  // Catches SIGINT, SIGTERM and SIGHUP from the first moment of the
  // process: a signal that comes before the machine exists is kept and
  // passed on once it does, instead of killing the process unseen.
  static void catch_from_start();

  explicit StopSignals(bool also_hangup);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Readable while a signal is pending: for poll() in blocking waits.
  int wake_fd() const;
  // Passes a pending signal on to `stop` as a stop request; true if there
  // was one. Only call from the machine's thread.
  bool forward(const pc::StopChannel& stop);

  // SIGTERM or SIGHUP if one came since the process started (the first of
  // them), else 0: the run then ends with 128 + that number, as scripts and
  // supervisors expect; SIGINT is the user's break and leaves the status be.
  static int ending_signal();
  // True while a signal waits to be passed on (safe from any thread).
  static bool pending();

 private:
  bool hangup_;
  struct sigaction old_int_ {
  }, old_term_{}, old_hup_{};
};

}  // namespace frontend
