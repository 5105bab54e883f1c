// A host that wraps another and passes every call on to it, the stop channel
// included. A wrapper overrides the calls it adds to and calls the base's.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "pc/host.h"

namespace frontend {

class ForwardingHost : public pc::Host {
 public:
  explicit ForwardingHost(std::unique_ptr<pc::Host> inner) : inner_(std::move(inner)) {}

  void mode_changed(const pc::Screen& adapter) override { inner_->mode_changed(adapter); }
  void refresh(const pc::Screen& adapter) override { inner_->refresh(adapter); }
  void pause(const pc::Screen& adapter) override { inner_->pause(adapter); }
  std::optional<uint8_t> poll_key() override { return inner_->poll_key(); }
  std::optional<uint8_t> wait_key() override { return inner_->wait_key(); }
  void tone(uint16_t hz, uint16_t ms) override { inner_->tone(hz, ms); }
  void write_stdout(const char* bytes, size_t count) override { inner_->write_stdout(bytes, count); }
  void sleep_ms(uint32_t ms) override { inner_->sleep_ms(ms); }
  void file_opened(const std::string& dos_name, const std::string& host_path) override {
    inner_->file_opened(dos_name, host_path);
  }
  void search_begun() override { inner_->search_begun(); }
  void connect(pc::StopChannel stop) override {
    pc::Host::connect(stop);
    inner_->connect(stop);
  }

 private:
  std::unique_ptr<pc::Host> inner_;
};

}  // namespace frontend
