// The browser front end: the screen goes to the page's canvas, the program's
// output to its text area, the speaker to Web Audio; keys and stops come from
// the page. Every wait (a key, a timed wait) hands control back to the
// browser until it ends, so the page never freezes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pc/host.h"

namespace web {

class WebHost : public pc::Host {
 public:
  void mode_changed(const pc::Screen& adapter) override;
  void refresh(const pc::Screen& adapter) override;
  void pause(const pc::Screen& adapter) override;
  std::optional<uint8_t> poll_key() override;
  std::optional<uint8_t> wait_key() override;
  void tone(uint16_t hz, uint16_t ms) override;
  void write_stdout(const char* bytes, size_t count) override;
  void sleep_ms(uint32_t ms) override;
  // The page names the file on its status line and the picture after it.
  void file_opened(const std::string& dos_name, const std::string& host_path) override;

  // Sends the screen to the page when it differs from what the page shows,
  // as the canvas's RGBA bytes (the palette applied here, where a table
  // look-up per pixel is several times faster than in the page's script).
  // The page draws only when the program hands control back, at its waits
  // and at its end, so the screen is sent then and not at every mode set.
  // Rows are compared with the last ones sent where they are, and only a
  // row that differs is copied and converted: the picture's screen is
  // looked at twice (at the beep's wait and at the wait for Enter), and a
  // whole-screen copy and byte-wise comparison each time cost more than
  // decoding a 1024x768 picture.
  void show(const pc::Screen& adapter);
  // Writes a failure of the host to the page's text area, as a line,
  // without allocating (it may be that memory ran out).
  static void write_failure(std::string_view message);

 private:
  // Hands a stop pressed on the page to the machine; true when one is waiting.
  bool forward_stop();
  // Makes sure the block a wait saves the call stack into can be had, else
  // ends the run as out of memory: Asyncify takes that block with a malloc
  // whose failure it does not check, and would save the stack over the start
  // of memory and end the run as a success.
  static void make_room_to_wait();

  // What the page was sent last: the mode, its size (0 in text mode), the
  // colour indices and the palette in the canvas's byte order, and the
  // pixels in it. Not cleared when allocated, every pixel being written.
  uint16_t shown_mode_ = 3;
  int width_ = 0, height_ = 0;
  std::unique_ptr<uint8_t[]> indices_;
  std::array<uint32_t, 256> colours_{};
  std::unique_ptr<uint32_t[]> rgba_;
  size_t pixels_size_ = 0;
  const pc::Screen* adapter_ = nullptr;  // from the first mode set on
};

}  // namespace web
