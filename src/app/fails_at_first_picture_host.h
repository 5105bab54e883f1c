// The host of an automatic display that found nothing to show pictures on:
// it forwards everything to the none host until the program enters a
// graphics mode, so the usage text and the messages of a run that never
// shows a picture still come out, and only then ends the run with the
// message for standard error.
#pragma once

#include <memory>
#include <string>

#include "frontend/forwarding_host.h"

namespace vistaro {

// Thrown out of the machine at the first graphics mode.
struct NothingToShowOn {
  std::string message;
};

class FailsAtFirstPictureHost : public frontend::ForwardingHost {
 public:
  FailsAtFirstPictureHost(std::unique_ptr<pc::Host> none, std::string message)
      : ForwardingHost(std::move(none)), message_(std::move(message)) {}

  void mode_changed(const pc::Screen& adapter) override;

 private:
  std::string message_;
};

}  // namespace vistaro
