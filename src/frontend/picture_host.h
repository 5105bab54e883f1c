// One input of a batch (--batch=OUT): a host that wraps another and saves
// the first graphics screen the program pauses at (a file is shown whole
// when the program beeps and waits after it) as one PNG under a given name,
// never replacing a file. Later pauses save nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "frontend/forwarding_host.h"
#include "frontend/snapshot.h"

namespace frontend {

class PictureHost : public ForwardingHost {
 public:
  PictureHost(std::unique_ptr<pc::Host> inner, std::string path);

  void pause(const pc::Screen& adapter) override;

  // Whether a graphics screen was met, and what saving it gave.
  bool taken() const { return taken_; }
  const PictureWrite& written() const { return written_; }
  // The mode and size of the screen saved (0 before).
  uint16_t mode() const { return mode_; }
  uint16_t width() const { return width_; }
  uint16_t height() const { return height_; }

 private:
  std::string path_;
  bool taken_ = false;
  PictureWrite written_;
  uint16_t mode_ = 0, width_ = 0, height_ = 0;
};

}  // namespace frontend
