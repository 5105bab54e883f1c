// giflib, the reference decoder of the tests and the benchmarks: a GIF held
// in memory, read whole with DGifSlurp, closed with the object.
#pragma once

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "gifenc/gifenc.h"

namespace giflib_reference {

class Slurped {
 public:
  explicit Slurped(const gifenc::Bytes& file) : reader_{&file, 0} {
    int error = 0;
    gif_ = DGifOpen(&reader_, &Slurped::read, &error);
    if (gif_ == nullptr) {
      error_ = GifErrorString(error);
    } else if (DGifSlurp(gif_) != GIF_OK) {
      error_ = GifErrorString(gif_->Error);
    }
  }
  ~Slurped() {
    int error = 0;
    if (gif_ != nullptr) DGifCloseFile(gif_, &error);
  }
  Slurped(const Slurped&) = delete;
  Slurped& operator=(const Slurped&) = delete;

  bool ok() const { return error_.empty(); }
  // giflib's message where opening or reading failed.
  const std::string& error() const { return error_; }
  // The decoded file (valid while ok()): screen, colour maps, every image's
  // raster in display order (DGifSlurp de-interlaces).
  const GifFileType& gif() const { return *gif_; }

 private:
  struct Reader {
    const gifenc::Bytes* data;
    size_t at;
  };
  static int read(GifFileType* gif, GifByteType* out, int n) {
    auto* r = static_cast<Reader*>(gif->UserData);
    const size_t k = std::min<size_t>(static_cast<size_t>(n), r->data->size() - r->at);
    std::memcpy(out, r->data->data() + r->at, k);
    r->at += k;
    return static_cast<int>(k);
  }

  Reader reader_;
  GifFileType* gif_ = nullptr;
  std::string error_;
};

}  // namespace giflib_reference
