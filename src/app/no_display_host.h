// The host of an automatic display that found nothing to show pictures on:
// it works as the none host until the program enters a graphics mode, so the
// usage text and the messages of a run that never shows a picture still come
// out, and only then ends the run with the message for standard error.
#pragma once

#include <memory>
#include <string>

#include "pc/host.h"

namespace vistaro {

// Thrown out of the machine at the first graphics mode.
struct NothingToShowOn {
  std::string message;
};

class NoDisplayHost : public pc::Host {
 public:
  NoDisplayHost(std::unique_ptr<pc::Host> none, std::string message)
      : none_(std::move(none)), message_(std::move(message)) {}

  void mode_changed(const pc::Adapter& adapter) override;
  std::optional<uint8_t> poll_key() override { return none_->poll_key(); }
  std::optional<uint8_t> wait_key() override { return none_->wait_key(); }
  void write_stdout(const char* bytes, size_t count) override { none_->write_stdout(bytes, count); }
  void sleep_ms(uint32_t ms) override { none_->sleep_ms(ms); }

 private:
  std::unique_ptr<pc::Host> none_;
  std::string message_;
};

}  // namespace vistaro
