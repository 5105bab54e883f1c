#include "frontend/beeper.h"

#if VISTARO_HAVE_WINDOW
#include <fcntl.h>
#include <unistd.h>

#include "frontend/sdl_library.h"
#endif

#include "frontend/fd_io.h"

namespace frontend {

std::vector<int16_t> square_wave(uint32_t hz, uint32_t ms, uint32_t rate, int16_t amplitude) {
  const uint64_t count = uint64_t(rate) * ms / 1000;
  std::vector<int16_t> samples(count);
  for (uint64_t i = 0; i < count; ++i) {
    // Half periods counted exactly in integers: sample i lies in half period
    // floor(2 * hz * i / rate); even ones are high.
    const uint64_t half = 2 * uint64_t(hz) * i / rate;
    samples[i] = (half % 2 == 0) ? amplitude : int16_t(-amplitude);
  }
  return samples;
}

#if VISTARO_HAVE_WINDOW

namespace {
// Some audio libraries complain on standard error when there is no sound
// card; the missing beep is not worth a message, so they talk to /dev/null.
class QuietStderr {
 public:
  QuietStderr() : saved_(dup(2)) {
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null_fd >= 0) dup2(null_fd, 2);
    if (null_fd >= 0) close(null_fd);
  }
  ~QuietStderr() {
    if (saved_ >= 0) {
      dup2(saved_, 2);
      close(saved_);
    }
  }

 private:
  int saved_;
};
}  // namespace

Beeper::Beeper() {
  QuietStderr quiet;
  if (sdl().InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  subsystem_ = true;
  SDL_AudioSpec want{};
  want.freq = int(kRate);
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device takes.
  device_ = sdl().OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ != 0) sdl().PauseAudioDevice(device_, 0);
}

Beeper::~Beeper() {
  if (device_ != 0) {
    // A beep just queued still plays (bounded: a beep is short).
    const uint64_t give_up = now_ms() + 1000;
    while (sdl().GetQueuedAudioSize(device_) > 0 && now_ms() < give_up) sdl().Delay(5);
    sdl().Delay(60);  // the device's own buffer
    sdl().CloseAudioDevice(device_);
  }
  if (subsystem_) sdl().QuitSubSystem(SDL_INIT_AUDIO);
}

void Beeper::beep(uint16_t hz, uint16_t ms) {
  if (device_ == 0 || hz == 0 || ms == 0) return;
  const std::vector<int16_t> samples = square_wave(hz, ms, kRate, 6000);
  sdl().QueueAudio(device_, samples.data(), uint32_t(samples.size() * sizeof(int16_t)));
}

#else

Beeper::Beeper() {}
Beeper::~Beeper() {}
void Beeper::beep(uint16_t, uint16_t) {}

#endif

}  // namespace frontend
