// --display=window: an SDL2 window that opens with the first graphics mode
// and closes on the return to text mode. The 8-bit screen goes through a
// 256-entry colour table into a streaming ARGB texture, is repeated by whole
// numbers into a sharp texture and smoothed from there to the monitor's 4:3
// shape in the window. Keys go to the program as DOS character codes.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "frontend/beeper.h"
#include "frontend/front_end.h"
#include "frontend/geometry.h"
#include "frontend/screen_frame.h"
#include "frontend/stop_signals.h"
#include "pc/host.h"

namespace frontend {

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

// True when SDL can show windows here: SDL2 installed, a display in the
// environment that opens, and a video driver that is not one of SDL's
// invisible ones. Leaves SDL's video initialised on success; `why` says what
// was missing otherwise.
bool window_available(std::string* why);

// A last screen for a run that failed while its window was open (the window
// closes with the return to text mode): a message box with `text`, shown
// until it is dismissed. Call only while SDL's video is initialised (a
// WindowHost lives).
void show_last_screen(const std::string& text);

class WindowHost : public pc::Host {
 public:
  // Call only after window_available() said yes.
  explicit WindowHost(const Options& options);
  ~WindowHost() override;

  void mode_changed(const pc::Screen& adapter) override;
  void refresh(const pc::Screen& adapter) override;
  void pause(const pc::Screen& adapter) override;
  std::optional<uint8_t> poll_key() override;
  std::optional<uint8_t> wait_key() override;
  void tone(uint16_t hz, uint16_t ms) override;
  void write_stdout(const char* bytes, size_t count) override;
  void sleep_ms(uint32_t ms) override;
  void file_opened(const std::string& dos_name, const std::string& host_path) override;

 private:
  void open_window();
  void close_window();
  // The windowed size for the current mode: the largest whole multiple of
  // its shape (up to --scale) that fits the usable screen, frame included.
  Size windowed_size();
  struct Borders {
    int top = 0, left = 0, bottom = 0, right = 0;
    bool known = false;
  };
  Borders borders();
  // Follows a mode change: resizes only a window that is in its windowed
  // state and still at the size we gave it, keeping its centre on screen;
  // a minimised, maximised or full-screen window catches up when restored.
  void size_window_for_mode();
  void apply_windowed_size();
  // Whether the window has the whole size of a display: full screen, also
  // where the window manager made it so (which SDL does not report in its
  // flags). The size alone decides: the position SDL reports can lag behind,
  // since a window manager may grow the window before it moves its frame to
  // the display's corner, and SDL places the window by the frame as it was
  // when the news of the new size came.
  bool covers_display();
  // Waits up to `wait_ms` for an event, a signal or the end of the time.
  // Under X11 a poll() of our own on the X connection and the signals' pipe:
  // SDL's own wait (SDL_WaitEventTimeout) wakes itself with a message to our
  // window sent over a second X connection, and the X server keeps no order
  // between connections, so it may take that message after the window's
  // destruction from the first one; X's BadWindow error then ends the
  // process with status 1 as SDL shuts down (seen on closing under load).
  // With no window open, only the signals' pipe is waited on.
  void wait_for_events(int wait_ms);
  // Handles the events that came, after waiting up to `wait_ms` for one.
  void handle_events(int wait_ms);
  void on_window_event(uint8_t event);
  void on_key(int sym, unsigned mod, int scancode);
  void toggle_full_screen();
  void take_screenshot();
  // The title: the file shown, or for a moment a note (a screenshot saved).
  void show_title();
  void show_note(const std::string& note);
  // Hidden in full screen, and after a moment without movement in a window.
  void show_cursor(bool visible);
  void check_timers();
  // Draws the frame when it changed or `force`; presents at most every
  // `min_interval_ms` unless forced.
  void update(const pc::Screen& adapter, bool force);
  void draw();
  void forward_signals();

  Options options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  int x11_fd_ = -1;                // the X connection, under X11 while the window is open
  SDL_Texture* screen_ = nullptr;  // mode size, streaming ARGB
  SDL_Texture* sharp_ = nullptr;   // whole-number multiple, render target
  int screen_w_ = 0, screen_h_ = 0, sharp_w_ = 0, sharp_h_ = 0;
  Frame frame_;
  bool uploaded_ = false;
  bool full_screen_ = false;
  uint64_t last_present_ms_ = 0;
  int shown_w_ = 0, shown_h_ = 0;  // the mode size the window was sized for
  Size given_{};                   // the windowed size we last gave the window
  bool size_pending_ = false;      // a mode came while the window could not follow
  Borders borders_{};              // the window manager's frame, once known
  bool user_sized_ = false;        // the user gave the window a size of their own
  bool covered_display_ = false;   // as covers_display() said at the last move or resize
  std::string title_;              // as last set
  std::string picture_;            // host path of the file the program opened last
  std::string note_;               // shown in the title until note_until_ms_
  uint64_t note_until_ms_ = 0;
  bool cursor_visible_ = true;
  uint64_t last_motion_ms_ = 0;
  const pc::Screen* adapter_ = nullptr;  // the machine's, for screenshots
  std::deque<uint8_t> keys_;
  std::unique_ptr<Beeper> beeper_;
  StopSignals signals_{true};
};

}  // namespace frontend
