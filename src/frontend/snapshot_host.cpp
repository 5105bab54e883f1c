#include "frontend/snapshot_host.h"

#include <cstdio>

#include "frontend/snapshot.h"
#include "pc/adapter.h"

namespace frontend {

SnapshotHost::SnapshotHost(std::unique_ptr<pc::Host> inner, std::string directory)
    : ForwardingHost(std::move(inner)), directory_(std::move(directory)) {}

void SnapshotHost::take_snapshot(const pc::Adapter& adapter) {
  if (!adapter.graphics()) return;
  const uint64_t hash = shown_screen_hash(adapter);
  if (last_hash_ == hash) return;
  char name[32];
  std::snprintf(name, sizeof name, "%04u.png", static_cast<unsigned>(written_ + 1));
  const std::string path = directory_.empty() || directory_.back() == '/' ? directory_ + name : directory_ + "/" + name;
  std::string error;
  if (!write_png_snapshot(adapter, path, &error)) {
    if (!error_reported_) {
      std::fprintf(stderr, "vistaro: cannot write the snapshot %s: %s\n", path.c_str(), error.c_str());
      error_reported_ = true;
    }
    return;
  }
  last_hash_ = hash;
  ++written_;
}

void SnapshotHost::pause(const pc::Adapter& adapter) {
  take_snapshot(adapter);
  ForwardingHost::pause(adapter);
}

}  // namespace frontend
