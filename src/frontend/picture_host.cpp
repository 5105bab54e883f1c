/*
 * Saves one graphics screen on its way through pause, then passes the pause on.
 */
#include "frontend/picture_host.h"

#include "pc/screen.h"

namespace frontend {

PictureHost::PictureHost(std::unique_ptr<pc::Host> inner, std::string path)
    : ForwardingHost(std::move(inner)), path_(std::move(path)) {}

void PictureHost::pause(const pc::Screen& adapter) {
  if (!taken_ && adapter.graphics()) {
    // Set before the write, so a failed save is not tried again.
    taken_ = true;
    mode_ = adapter.mode();
    width_ = adapter.width();
    height_ = adapter.height();
    written_ = write_png_picture(adapter, path_);
  }
  ForwardingHost::pause(adapter);
}

}  // namespace frontend
