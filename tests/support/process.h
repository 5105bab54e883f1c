// Runs the real vistaro binary (or a tool) as a child process for the front
// end tests: environment, working directory, output captured to a file.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace frontend_test {

// build/vistaro: beside the tests' folder (build/tests/vistaro_tests).
inline std::string vistaro_binary() {
#ifdef VISTARO_BINARY
  return VISTARO_BINARY;
#else
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "vistaro";
  std::string path(self, size_t(n));
  path = path.substr(0, path.rfind('/'));  // build/tests
  path = path.substr(0, path.rfind('/'));  // build
  return path + "/vistaro";
#endif
}

// The viewer where another user (nobody) can run it: a copy in `folder`,
// which that user must reach. The build folder may lie below one that only
// its owner enters (a clone in /root), so the build's own binary may not do.
inline std::string vistaro_binary_in(const std::string& folder, const std::string& binary = vistaro_binary()) {
  const std::string copy = folder + "/vistaro";
  if (access(copy.c_str(), X_OK) != 0) {
    std::filesystem::copy_file(binary, copy, std::filesystem::copy_options::overwrite_existing);
    chmod(copy.c_str(), 0755);
  }
  return copy;
}

// The folder of the front-end tests' scripts.
inline std::string scripts_dir() { return std::string(VISTARO_TESTS_SOURCE_DIR) + "/frontend"; }

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Output of a shell command (stdout), and its status.
inline std::string shell(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  const int rc = pclose(p);
  if (status != nullptr) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

// Polls `condition` every 50 ms until it holds or `seconds` pass. The
// default bound is a minute: a wait for state ends as soon as the state is
// there, and a loaded two-core machine may take many seconds to start an X
// server, a terminal and the viewer.
template <typename F>
bool eventually(F condition, double seconds = 60) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

class Child {
 public:
  // Runs argv with extra environment ("NAME=value") in `dir`; standard input
  // from `in_path` (a FIFO keeps the run waiting for keys), standard output
  // and error into files; as user and group `run_as` when that is not -1.
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& dir,
        const std::string& out_path, const std::string& err_path, const std::string& in_path = "/dev/null",
        int run_as = -1) {
    pid_ = fork();
    if (pid_ == 0) {
      for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
      if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
      const int in = open(in_path.c_str(), O_RDONLY);
      const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      if (run_as >= 0 && (setgid(gid_t(run_as)) != 0 || setuid(uid_t(run_as)) != 0)) _exit(125);
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
  }
  ~Child() {
    if (pid_ > 0 && !done_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }
  // Waits up to `seconds`; true when it exited, with the status in *status
  // (128 + the signal when a signal ended it).
  bool wait(int* status, double seconds = 20) {
    if (!done_) {
      eventually([&] { return done_ = waitpid(pid_, &raw_, WNOHANG) == pid_; }, seconds);
    }
    if (!done_) return false;
    *status = WIFEXITED(raw_) ? WEXITSTATUS(raw_) : 128 + (WIFSIGNALED(raw_) ? WTERMSIG(raw_) : 0);
    return true;
  }

 private:
  pid_t pid_ = -1;
  bool done_ = false;
  int raw_ = 0;
};

}  // namespace frontend_test
