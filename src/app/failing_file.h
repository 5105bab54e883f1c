// Which file a failed run was reading. The program's own message goes to
// standard output as it always has, which a window or a file manager's
// launch leaves unseen; the host then also says on standard error which file
// it was, and when that file is no GIF at all.
#pragma once

#include <optional>
#include <string>

#include "frontend/forwarding_host.h"

namespace vistaro {

// Passes everything on and notes the file the program opened last, and
// whether the program paused since (a picture shown and waited on: a failure
// after that is not this file's).
class FailingFileWatch : public frontend::ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;

  void file_opened(const std::string& dos_name, const std::string& host_path) override;
  void pause(const pc::Screen& screen) override;
  void mode_changed(const pc::Screen& screen) override;
  void write_stdout(const char* bytes, size_t count) override;

  // The file being read when the program stopped, if it stopped while
  // reading one.
  std::optional<std::string> file_in_hand() const;
  // A graphics mode was set while that file was read (a window was open).
  bool shown_in_hand() const { return shown_since_; }
  // What the program wrote since it opened that file (at most 4 KB).
  const std::string& said_since() const { return said_since_; }

 private:
  std::string last_;
  bool paused_since_ = false;
  bool shown_since_ = false;
  std::string said_since_;
};

// The line for standard error after a run that ended with `status` 1 while
// `file` was being read: its name, and what its first bytes say it is when
// they are not a GIF's ("GIF87a" or "GIF89a").
std::string failing_file_line(const std::string& file);

}  // namespace vistaro
