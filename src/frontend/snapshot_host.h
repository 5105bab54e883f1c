// --snapshot=DIR: a host that wraps another and, each time the program
// pauses with a graphics screen that differs from the last one saved (mode,
// DAC or visible pixels), writes DIR/0001.png, DIR/0002.png, ... Text-mode
// screens are not saved. A failed write is reported once on stderr and the
// run goes on; the same screen is tried again at the next pause.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "frontend/forwarding_host.h"

namespace frontend {

class SnapshotHost : public ForwardingHost {
 public:
  SnapshotHost(std::unique_ptr<pc::Host> inner, std::string directory);

  void pause(const pc::Adapter& adapter) override;

  // Pictures written so far.
  uint32_t snapshots_written() const { return written_; }

 private:
  void take_snapshot(const pc::Adapter& adapter);

  std::string directory_;
  std::optional<uint64_t> last_hash_;
  uint32_t written_ = 0;
  bool error_reported_ = false;
};

}  // namespace frontend
