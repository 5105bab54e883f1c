// SIGINT, SIGTERM (and SIGHUP where asked) become stop requests. A signal
// handler may run before the machine exists or after it is gone, so it only
// records the request and wakes a self-pipe; the host hands it to the machine
// at its next call from the machine (forward()).
#pragma once

#include <csignal>

namespace frontend {

class StopSignals {
 public:
  explicit StopSignals(bool also_hangup);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Readable while a signal is pending: for poll() in blocking waits.
  int wake_fd() const;
  // Passes a pending signal to the machine as a stop request; true if there
  // was one. Only call from the machine's thread while the machine exists.
  bool forward();

 private:
  bool hangup_;
  struct sigaction old_int_ {
  }, old_term_{}, old_hup_{};
};

}  // namespace frontend
