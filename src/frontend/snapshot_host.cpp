#include "frontend/snapshot_host.h"

#include "frontend/snapshot.h"
#include "frontend/stop_signals.h"
#include "pc/screen.h"

namespace frontend {

SnapshotHost::SnapshotHost(std::unique_ptr<pc::Host> inner, std::string directory)
    : ForwardingHost(std::move(inner)),
      folder_(std::move(directory), [this] { return stop().requested() || StopSignals::pending(); }) {}

void SnapshotHost::take_snapshot(const pc::Screen& adapter) {
  if (!adapter.graphics()) return;
  const ProgramPlace place = place_ ? place_() : ProgramPlace{};
  if (place.round != round_) {
    // A new round: the one before it showed nothing new, so none will.
    if (round_ != 0 && !new_in_round_ && end_stale_rolling_demo_) stop().request();
    round_ = place.round;
    new_in_round_ = false;
    tried_.insert(tried_this_round_.begin(), tried_this_round_.end());
    tried_this_round_.clear();
  }
  const uint64_t hash = shown_screen_hash(adapter);
  if (last_hash_ == hash && last_visit_ == place.visit) return;
  last_hash_ = hash;
  last_visit_ = place.visit;
  std::pair<std::string, uint64_t> screen{place.file.host_path, hash};
  if (tried_.count(screen) != 0) return;  // an earlier round had it
  tried_this_round_.insert(std::move(screen));
  new_in_round_ = true;
  folder_.save(adapter, place.file);
}

void SnapshotHost::pause(const pc::Screen& adapter) {
  take_snapshot(adapter);
  ForwardingHost::pause(adapter);
}

}  // namespace frontend
