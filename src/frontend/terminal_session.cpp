#include "frontend/terminal_session.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "frontend/fd_io.h"

namespace frontend {

std::string enter_sequence(bool autowrap_off) {
  std::string s = "\x1b[?1049h\x1b[?25l";
  if (autowrap_off) s += "\x1b[?7l";
  return s + "\x1b[0m\x1b[2J";
}

std::string leave_sequence(std::optional<bool> cursor_visible, std::optional<bool> autowrap, const std::string& extra) {
  std::string s = "\x1b[0m" + extra + "\x1b[?1049l";
  s += cursor_visible.value_or(true) ? "\x1b[?25h" : "\x1b[?25l";
  if (autowrap) s += *autowrap ? "\x1b[?7h" : "\x1b[?7l";
  return s;
}

namespace {
// State the signal handlers need: plain data, written before the handlers
// are installed or only while they cannot see a half-written value.
struct Saved {
  int input_fd = -1, output_fd = -1;
  bool have_termios = false;
  termios original{};
  termios raw{};
  char enter[64] = {};
  size_t enter_len = 0;
  char leave[256] = {};
  size_t leave_len = 0;
};
Saved saved;
volatile sig_atomic_t picture_shown = 0;
volatile sig_atomic_t image_in_flight = 0;
std::atomic<uint32_t> interruptions{0};  // restores done by a signal handler
std::atomic<bool> redraw_wanted{false};

constexpr char kCancel[] = "\x18\x1b\\";  // CAN ends any string sequence; ST for those that ignore CAN
constexpr int kFatalSignals[] = {SIGHUP, SIGQUIT, SIGILL, SIGABRT, SIGBUS, SIGFPE, SIGSEGV};
struct sigaction old_fatal[sizeof kFatalSignals / sizeof kFatalSignals[0]];
struct sigaction old_winch, old_tstp;

void raw_write(const char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(saved.output_fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    count -= size_t(n);
  }
}

// Async-signal-safe: only write() and tcsetattr().
void restore_now() {
  if (image_in_flight) {
    raw_write(kCancel, sizeof kCancel - 1);
    image_in_flight = 0;
  }
  if (picture_shown) raw_write(saved.leave, saved.leave_len);
  if (saved.have_termios) tcsetattr(saved.input_fd, TCSANOW, &saved.original);
}

void on_fatal(int signal_number) {
  const int saved_errno = errno;
  restore_now();
  picture_shown = 0;
  // Hand the signal on to whoever had it before (the default action, or a
  // sanitizer's report), and let it happen again now.
  for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i)
    if (kFatalSignals[i] == signal_number) sigaction(signal_number, &old_fatal[i], nullptr);
  errno = saved_errno;
  raise(signal_number);
}

void on_winch(int) { redraw_wanted.store(true); }

void on_tstp(int) {
  const int saved_errno = errno;
  const bool shown = picture_shown != 0;
  interruptions.fetch_add(1);
  restore_now();
  // Stop for real; execution goes on here after SIGCONT.
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  struct sigaction again {};
  again.sa_handler = on_tstp;
  sigemptyset(&again.sa_mask);
  again.sa_flags = SA_NODEFER;
  sigaction(SIGTSTP, &again, nullptr);
  if (saved.have_termios) tcsetattr(saved.input_fd, TCSANOW, &saved.raw);
  if (shown) raw_write(saved.enter, saved.enter_len);
  redraw_wanted.store(true);
  errno = saved_errno;
}

void copy_into(char* buffer, size_t capacity, size_t* length, const std::string& text) {
  const size_t n = text.size() < capacity ? text.size() : capacity;
  std::memcpy(buffer, text.data(), n);
  *length = n;
}

// Signals are kept from the handlers while the saved strings change.
class BlockSignals {
 public:
  BlockSignals() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old_);
  }
  ~BlockSignals() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

std::optional<bool> remembered_cursor, remembered_autowrap;
std::string leave_extra;

void set_sequences() {
  copy_into(saved.enter, sizeof saved.enter, &saved.enter_len, enter_sequence(remembered_autowrap.has_value()));
  copy_into(saved.leave, sizeof saved.leave, &saved.leave_len,
            leave_sequence(remembered_cursor, remembered_autowrap, leave_extra));
}

// Fields of /proc/PID/stat after the command name: state, parent, group, session.
struct ProcessIds {
  pid_t parent = 0, group = 0, session = 0;
};
std::optional<ProcessIds> process_ids(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char buffer[1024];
  const ssize_t n = read(fd, buffer, sizeof buffer - 1);
  close(fd);
  if (n <= 0) return std::nullopt;
  buffer[n] = 0;
  const char* name_end = std::strrchr(buffer, ')');
  if (name_end == nullptr) return std::nullopt;
  char state = 0;
  long parent = 0, group = 0, session = 0;
  if (std::sscanf(name_end + 1, " %c %ld %ld %ld", &state, &parent, &group, &session) != 4) return std::nullopt;
  return ProcessIds{pid_t(parent), pid_t(group), pid_t(session)};
}

// A stop from the terminal's key is carried out only where some process has
// a parent in another group of the same session (a shell with job control,
// which can continue it); the kernel drops it for an orphaned group. The
// group's members are found from this process up through its ancestors.
bool job_control_can_continue() {
  const pid_t group = getpgrp(), session = getsid(0);
  pid_t pid = getpid();
  for (int depth = 0; depth < 64 && pid > 1; ++depth) {
    const auto ids = process_ids(pid);
    if (!ids) return false;
    const auto parent = process_ids(ids->parent);
    if (!parent || ids->parent <= 1) return false;
    if (parent->session != session) return false;
    if (parent->group != group) return true;
    pid = ids->parent;
  }
  return false;
}
}  // namespace

TerminalSession::TerminalSession(int input_fd, int output_fd) : input_fd_(input_fd), output_fd_(output_fd) {
  BlockSignals block;
  saved = Saved{};
  saved.input_fd = input_fd;
  saved.output_fd = output_fd;
  picture_shown = 0;
  image_in_flight = 0;
  redraw_wanted.store(false);
  remembered_cursor.reset();
  remembered_autowrap.reset();
  leave_extra.clear();
  if (isatty(input_fd) && tcgetattr(input_fd, &saved.original) == 0) {
    saved.raw = saved.original;
    saved.raw.c_lflag &= tcflag_t(~(ICANON | ECHO | ISIG | IEXTEN));
    saved.raw.c_iflag &= tcflag_t(~(ICRNL | INLCR | IGNCR | IXON | ISTRIP));
    saved.raw.c_cc[VMIN] = 1;
    saved.raw.c_cc[VTIME] = 0;
    saved.have_termios = tcsetattr(input_fd, TCSANOW, &saved.raw) == 0;
  }
  set_sequences();

  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_NODEFER;
  action.sa_handler = on_fatal;
  // A signal ignored at start (nohup, a background job) stays ignored.
  auto install_unless_ignored = [&action](int signal_number, struct sigaction* old) {
    sigaction(signal_number, nullptr, old);
    if (old->sa_handler != SIG_IGN) sigaction(signal_number, &action, nullptr);
  };
  for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i)
    install_unless_ignored(kFatalSignals[i], &old_fatal[i]);
  action.sa_handler = on_tstp;
  install_unless_ignored(SIGTSTP, &old_tstp);
  action.sa_flags = 0;  // interrupts a wait, so that a resize is drawn at once
  action.sa_handler = on_winch;
  sigaction(SIGWINCH, &action, &old_winch);
}

TerminalSession::~TerminalSession() {
  leave_picture();
  BlockSignals block;
  if (saved.have_termios) tcsetattr(input_fd_, TCSANOW, &saved.original);
  saved.have_termios = false;
  for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i)
    sigaction(kFatalSignals[i], &old_fatal[i], nullptr);
  sigaction(SIGTSTP, &old_tstp, nullptr);
  sigaction(SIGWINCH, &old_winch, nullptr);
}

bool TerminalSession::raw() const { return saved.have_termios; }

std::string TerminalSession::query(const std::string& queries, int timeout_ms, bool (*done)(std::string_view)) {
  std::string answers;
  if (!raw()) return answers;
  if (!write_all(output_fd_, queries)) return answers;
  const uint64_t deadline = now_ms() + uint64_t(timeout_ms);
  while (!done(answers)) {
    const uint64_t now = now_ms();
    if (now >= deadline) break;
    const Ready ready = wait_readable(input_fd_, -1, int(deadline - now));
    if (ready == Ready::timeout || ready == Ready::closed) break;
    if (ready != Ready::data) continue;
    char buffer[512];
    const ssize_t n = read(input_fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    answers.append(buffer, size_t(n));
    if (answers.size() > 65536) break;  // a terminal that talks without end
  }
  return answers;
}

void TerminalSession::remember_modes(std::optional<bool> cursor_visible, std::optional<bool> autowrap) {
  BlockSignals block;
  remembered_cursor = cursor_visible;
  remembered_autowrap = autowrap;
  set_sequences();
}

void TerminalSession::set_leave_extra(const std::string& bytes) {
  BlockSignals block;
  leave_extra = bytes;
  set_sequences();
}

void TerminalSession::enter_picture() {
  if (picture_shown) return;
  write_all(output_fd_, saved.enter, saved.enter_len);
  picture_shown = 1;
}

void TerminalSession::leave_picture() {
  if (!picture_shown) return;
  BlockSignals block;
  write_all(output_fd_, saved.leave, saved.leave_len);
  picture_shown = 0;
}

bool TerminalSession::in_picture() const { return picture_shown != 0; }

void TerminalSession::write(std::string_view bytes) { write_all(output_fd_, bytes.data(), bytes.size()); }

bool TerminalSession::write_image(std::string_view bytes) {
  const uint32_t before = interruptions.load();
  image_in_flight = 1;
  constexpr size_t kPiece = 16384;
  for (size_t at = 0; at < bytes.size(); at += kPiece) {
    // A stop in between has cancelled the sequence: the rest would show as text.
    if (interruptions.load() != before) return false;
    if (!write_all(output_fd_, bytes.data() + at, std::min(kPiece, bytes.size() - at))) break;
  }
  image_in_flight = 0;
  return interruptions.load() == before;
}

WindowSize TerminalSession::size() const {
  winsize ws{};
  if (ioctl(output_fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return {};
  return {ws.ws_col, ws.ws_row, ws.ws_xpixel, ws.ws_ypixel};
}

std::optional<uint8_t> TerminalSession::suspend_key() const {
  if (!saved.have_termios || (saved.original.c_lflag & ISIG) == 0) return std::nullopt;
  const cc_t key = saved.original.c_cc[VSUSP];
  if (key == _POSIX_VDISABLE) return std::nullopt;
  return uint8_t(key);
}

bool TerminalSession::suspend() {
  if (!job_control_can_continue()) return false;
  // The whole group, as the terminal's key would (a pipeline stops together).
  return kill(0, SIGTSTP) == 0;
}

bool TerminalSession::take_redraw() { return redraw_wanted.exchange(false); }

}  // namespace frontend
