// A rolling demo nobody watches and nothing saves (--display=none on the
// virtual clock, no --snapshot) would show the same files again for ever,
// a core busy and nothing to show for it: this host ends it, as a user
// break through the stop channel, when the search for the second round
// begins.
#pragma once

#include <cstdint>
#include <memory>

#include "frontend/forwarding_host.h"

namespace vistaro {

class OneRoundHost : public frontend::ForwardingHost {
 public:
  explicit OneRoundHost(std::unique_ptr<pc::Host> inner) : ForwardingHost(std::move(inner)) {}

  void search_begun() override;

 private:
  uint32_t searches_ = 0;
};

}  // namespace vistaro
