#include "frontend/snapshot_host.h"

#include <cstdio>

#include "frontend/snapshot.h"
#include "pc/adapter.h"

namespace frontend {

SnapshotHost::SnapshotHost(std::unique_ptr<pc::Host> inner, std::string directory)
    : inner_(std::move(inner)), directory_(std::move(directory)) {}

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

void SnapshotHost::mode_changed(const pc::Adapter& adapter) { inner_->mode_changed(adapter); }
void SnapshotHost::refresh(const pc::Adapter& adapter) { inner_->refresh(adapter); }

void SnapshotHost::pause(const pc::Adapter& adapter) {
  take_snapshot(adapter);
  inner_->pause(adapter);
}

std::optional<uint8_t> SnapshotHost::poll_key() { return inner_->poll_key(); }
std::optional<uint8_t> SnapshotHost::wait_key() { return inner_->wait_key(); }
void SnapshotHost::tone(uint16_t hz, uint16_t ms) { inner_->tone(hz, ms); }
void SnapshotHost::write_stdout(const char* bytes, size_t count) { inner_->write_stdout(bytes, count); }
void SnapshotHost::sleep_ms(uint32_t ms) { inner_->sleep_ms(ms); }

}  // namespace frontend
