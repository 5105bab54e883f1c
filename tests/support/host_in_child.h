// host_main run in a forked child, as a file manager or a script without a
// terminal would start the viewer: standard input empty (every key read is
// Enter), standard output and error in pipes, no display named.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/host_entry.h"

namespace support {

struct HostRun {
  int status = -1;  // the exit status, or -1 if the child did not exit
  std::string out, err;
};

// Reads both pipes to their ends, whichever the child fills first.
inline void drain(int out_fd, std::string& out, int err_fd, std::string& err) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* texts[2] = {&out, &err};
  for (int open_pipes = 2; open_pipes > 0;) {
    if (poll(fds, 2, -1) < 0) return;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char chunk[4096];
      const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        texts[i]->append(chunk, static_cast<size_t>(n));
      } else {
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
}

// Runs host_main with `args` (the program's name is put in front) in
// `folder`, or in the test's own working folder when it is empty.
inline HostRun run_host_in_child(std::vector<std::string> args, const std::string& folder = {}) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(open("/dev/null", O_RDONLY), 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(99);
    args.insert(args.begin(), "vistaro");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int status = vistaro::host_main(static_cast<int>(args.size()), argv.data());
    std::fflush(nullptr);
    _exit(status);
  }
  close(out[1]);
  close(err[1]);
  HostRun run;
  drain(out[0], run.out, err[0], run.err);
  close(out[0]);
  close(err[0]);
  int wstatus = 0;
  if (pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  return run;
}

}  // namespace support
