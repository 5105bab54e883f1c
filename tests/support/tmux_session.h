// A tmux server of the test's own, for the terminal tests: its socket in a
// temporary folder that also holds the test's files, no configuration read,
// killed with the object. The pane the tests watch is window "t".
#pragma once

#include <filesystem>
#include <string>

#include "support/process.h"
#include "support/temp_dir.h"

namespace frontend_test {

class TmuxSession {
 public:
  TmuxSession() : command_("tmux -S " + (dir() / "socket").string() + " -f /dev/null") {}
  ~TmuxSession() { shell(command_ + " kill-server 2>/dev/null"); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  std::filesystem::path dir() const { return temp_.path(); }
  // A tmux command against this server; its output and errors.
  std::string tmux(const std::string& args) const { return shell(command_ + " " + args + " 2>&1"); }
  std::string screen() const { return tmux("capture-pane -p -t t"); }
  // The picture as the block renderer draws it: the alternate screen full of half blocks.
  bool picture_shown() const {
    return tmux("display -p -t t '#{alternate_on}'") == "1\n" && screen().find("\xe2\x96\x80") != std::string::npos;
  }

 private:
  harness::TempDir temp_;
  std::string command_;
};

}  // namespace frontend_test
