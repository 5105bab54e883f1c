/*
 * Runs the tmux client as a child process, collects its standard output through a pipe and turns
 * the one line it prints into a TmuxReport. The parser needs no process, so it works on any
 * string. The format, the parser and the final check in ask_tmux share the tag "vistaro " and must
 * change together.
 */
#include "frontend/tmux_report.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "frontend/fd_io.h"

extern char** environ;

namespace frontend {

const char kTmuxReportFormat[] = "vistaro #{cursor_flag} #{client_termfeatures}";

TmuxReport parse_tmux_report(std::string_view line) {
  TmuxReport report;
  constexpr std::string_view kTag = "vistaro ";
  const size_t at = line.find(kTag);
  if (at == std::string_view::npos) return report;
  line = line.substr(at + kTag.size());
  const size_t space = line.find(' ');
  const std::string_view cursor = line.substr(0, space);
  // Any other value leaves the field empty, so an unknown cursor state stays distinct from a
  // hidden one.
  if (cursor == "1") report.cursor_visible = true;
  if (cursor == "0") report.cursor_visible = false;
  if (space == std::string_view::npos) return report;
  std::string_view features = line.substr(space + 1);
  const size_t end = features.find_first_of("\r\n");
  if (end != std::string_view::npos) features = features.substr(0, end);
  // Whole items are compared: in "256,RGB" the first comma is at 3, the second item runs from 4 to
  // 7, and from = 8 ends the loop.
  for (size_t from = 0; from <= features.size();) {
    const size_t comma = std::min(features.find(',', from), features.size());
    if (features.substr(from, comma - from) == "RGB") report.rgb = true;
    from = comma + 1;
  }
  return report;
}

std::optional<TmuxReport> ask_tmux(int timeout_ms) {
  const char* socket = std::getenv("TMUX");
  if (socket == nullptr || *socket == 0) return std::nullopt;
  const char* pane = std::getenv("TMUX_PANE");
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {"tmux", "display-message", "-p"};
  if (pane != nullptr && *pane != 0) args.insert(args.end(), {"-t", pane});
  args.push_back(kTmuxReportFormat);
  std::vector<char*> argv;
  // The pointers lead into the strings of `args`, which must not grow or change from here until
  // the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, "tmux", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With our copy of the write end open, read() would never report the end of the output.
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return std::nullopt;
  }
  std::string out;
  const uint64_t deadline = now_ms() + uint64_t(timeout_ms);
  for (;;) {
    const uint64_t now = now_ms();
    if (now >= deadline) break;
    const Ready ready = wait_readable(fds[0], -1, int(deadline - now));
    if (ready == Ready::timeout) break;
    if (ready == Ready::woken) continue;
    char buffer[512];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, size_t(n));
    if (out.size() > 4096) break;
  }
  close(fds[0]);
  // A tmux that does not answer in time is not waited for.
  if (waitpid(pid, nullptr, WNOHANG) != pid) {
    // Killed first, so that the blocking wait, which reaps the child, is short. What was read
    // before still counts.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  if (out.find("vistaro ") == std::string::npos) return std::nullopt;
  return parse_tmux_report(out);
}

}  // namespace frontend
