#include "frontend/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "pc/host.h"

namespace frontend {

namespace {
std::atomic<bool> signal_pending{false};
std::atomic<int> first_ending_signal{0};
int pipe_fds[2] = {-1, -1};

void on_stop_signal(int signal_number) {
  // The handler may interrupt code that is about to read errno, so the value is restored at the
  // end.
  const int saved_errno = errno;
  signal_pending.store(true);
  if (signal_number != SIGINT) {
    int none = 0;
    // Stores only while the value is 0: SIGTERM followed by SIGHUP stays SIGTERM.
    first_ending_signal.compare_exchange_strong(none, signal_number);
  }
  if (pipe_fds[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(pipe_fds[1], &byte, 1);  // a full pipe is awake already
  }
  errno = saved_errno;
}

void drain_pipe() {
  char buffer[64];
  while (read(pipe_fds[0], buffer, sizeof buffer) > 0) {
  }
}

// How the process found the stop signals: caught_from_start() keeps that
// in mind, so that one ignored at start stays ignored.
struct sigaction start_int {
}, start_term{}, start_hup{};
bool start_known = false;

void open_pipe() {
  if (pipe_fds[0] < 0 && pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) pipe_fds[0] = pipe_fds[1] = -1;
}

// Installs the handler unless the signal is ignored (nohup, a background
// job of a shell without job control): the handler it had goes to `old`.
void install(int signal_number, struct sigaction* old) {
  sigaction(signal_number, nullptr, old);
  if (old->sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking read returns with EINTR
  sigaction(signal_number, &action, nullptr);
}
}  // namespace

void StopSignals::catch_from_start() {
  // The wake pipe comes with the host, once standard input, output and
  // error are sure to be open (a pipe made now could take their numbers).
  install(SIGINT, &start_int);
  install(SIGTERM, &start_term);
  install(SIGHUP, &start_hup);
  start_known = true;
}

StopSignals::StopSignals(bool also_hangup) : hangup_(also_hangup) {
  open_pipe();
  // A signal caught from the start is kept for the machine; else one from
  // an earlier machine of this process is not.
  if (!start_known) signal_pending.store(false);
  install(SIGINT, &old_int_);
  install(SIGTERM, &old_term_);
  if (hangup_) {
    install(SIGHUP, &old_hup_);
  } else if (start_known) {
    // A hang-up is the host's own to handle, as the process found it.
    sigaction(SIGHUP, &start_hup, &old_hup_);
  }
}

StopSignals::~StopSignals() {
  sigaction(SIGINT, &old_int_, nullptr);
  sigaction(SIGTERM, &old_term_, nullptr);
  if (hangup_ || start_known) sigaction(SIGHUP, &old_hup_, nullptr);
}

int StopSignals::ending_signal() { return first_ending_signal.load(); }

bool StopSignals::pending() { return signal_pending.load(); }

int StopSignals::wake_fd() const { return pipe_fds[0]; }

bool StopSignals::forward(const pc::StopChannel& stop) {
  if (pipe_fds[0] >= 0) drain_pipe();  // first, so that no stale byte keeps poll() awake
  // Reads and clears in one step, so several signals before one call make a single request.
  if (!signal_pending.exchange(false)) return false;
  stop.request();
  return true;
}

}  // namespace frontend
