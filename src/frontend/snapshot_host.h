// --snapshot=DIR: a host that wraps another and saves the screen into a
// SnapshotFolder each time the program pauses with a graphics screen that is
// new: one that differs from the last one saved (mode, DAC or visible
// pixels), or a file shown anew. In a rolling demo a screen that an earlier
// round saved is not saved again. Text-mode screens are not saved. A failed
// write is named on stderr, the run goes on, and the same screen is not
// tried again at every following pause.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "frontend/forwarding_host.h"
#include "frontend/snapshot_folder.h"

namespace frontend {

class SnapshotHost : public ForwardingHost {
 public:
  SnapshotHost(std::unique_ptr<pc::Host> inner, std::string directory);

  // A run nobody watches: a rolling demo ends (through the stop channel, as
  // a user break) after a whole round that brought nothing new.
  void end_stale_rolling_demo() { end_stale_rolling_demo_ = true; }

  void pause(const pc::Screen& adapter) override;
  // Where the program stands, as its DOS tells the host: the file shown and
  // which opening of a file that is, and the search round (a rolling demo
  // begins its search again for each round).
  void file_opened(const std::string& dos_name, const std::string& host_path) override;
  void search_begun() override;

  // Pictures written so far, and snapshots that failed.
  uint32_t snapshots_written() const { return folder_.written(); }
  uint32_t snapshots_failed() const { return folder_.failed(); }

 private:
  void take_snapshot(const pc::Screen& adapter);

  SnapshotFolder folder_;
  ShownFile file_;
  uint32_t visit_ = 0;  // files opened so far
  uint32_t searches_ = 0;
  bool end_stale_rolling_demo_ = false;
  std::optional<uint64_t> last_hash_;
  uint32_t last_visit_ = 0;
  uint32_t round_ = 0;
  bool new_in_round_ = false;
  // (host path, screen) of every screen tried, for the rounds that follow.
  std::set<std::pair<std::string, uint64_t>> tried_;
  std::set<std::pair<std::string, uint64_t>> tried_this_round_;
};

}  // namespace frontend
