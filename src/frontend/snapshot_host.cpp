/*
 * Saves the screen at each pause, before the wrapped host handles it. File openings and searches
 * only move counters on, which the next pause compares with its own copies to tell a new visit or
 * round.
 */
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
  if (searches_ != round_) {
    // A new round: the one before it showed nothing new, so none will.
    if (round_ != 0 && !new_in_round_ && end_stale_rolling_demo_) stop().request();
    round_ = searches_;
    new_in_round_ = false;
    // Merged only now, so a screen met twice within one round, its file opened again, is still
    // saved twice.
    tried_.insert(tried_this_round_.begin(), tried_this_round_.end());
    tried_this_round_.clear();
  }
  const uint64_t hash = shown_screen_hash(adapter);
  // With the same hash, visit 3 after visit 2 goes on; a second pause in visit 3 stops here.
  if (last_hash_ == hash && last_visit_ == visit_) return;
  last_hash_ = hash;
  last_visit_ = visit_;
  std::pair<std::string, uint64_t> screen{file_.host_path, hash};
  if (tried_.count(screen) != 0) return;  // an earlier round had it
  // Noted before the save, whatever its outcome.
  tried_this_round_.insert(std::move(screen));
  new_in_round_ = true;
  folder_.save(adapter, file_);
}

void SnapshotHost::file_opened(const std::string& dos_name, const std::string& host_path) {
  file_ = {dos_name, host_path};
  ++visit_;
  ForwardingHost::file_opened(dos_name, host_path);
}

void SnapshotHost::search_begun() {
  ++searches_;
  ForwardingHost::search_begun();
}

void SnapshotHost::pause(const pc::Screen& adapter) {
  take_snapshot(adapter);
  ForwardingHost::pause(adapter);
}

}  // namespace frontend
