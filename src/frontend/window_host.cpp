#include "frontend/window_host.h"

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <variant>

#include "frontend/dos_keys.h"
#include "frontend/fd_io.h"
#include "frontend/geometry.h"
#include "frontend/printable_text.h"
#include "frontend/program_output.h"
#include "frontend/screenshot.h"
#include "frontend/sdl_library.h"
#include "pc/screen.h"

namespace frontend {

namespace {
// While the program draws, the window shows its progress this often; every
// pause shows the finished picture at once.
constexpr uint64_t kWindowProgressIntervalMs = 100;
// How long an idle wait sleeps between looks at signals.
constexpr int kEventWaitMs = 50;
// How long a note stays in the title, and the cursor over a still window.
constexpr uint64_t kNoteMs = 4000;
constexpr uint64_t kCursorIdleMs = 2000;

bool invisible_driver(const char* name) {
  return name == nullptr || std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0 ||
         std::strcmp(name, "evdev") == 0;
}

// The descriptor of the X connection SDL draws `window` through, or -1 where
// SDL's driver is not X11 (Wayland, for one). Xlib is SDL's already: it is
// looked up, never loaded.
int x11_connection_fd(SDL_Window* window) {
  const char* driver = sdl().GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return -1;
  SDL_SysWMinfo info{};
  info.version = {2, 0, 0};
  if (sdl().GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
      info.info.x11.display == nullptr)
    return -1;
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return -1;
  using ConnectionNumber = int (*)(void* display);
  const auto connection_number = reinterpret_cast<ConnectionNumber>(dlsym(xlib, "XConnectionNumber"));
  const int fd = connection_number != nullptr ? connection_number(info.info.x11.display) : -1;
  dlclose(xlib);
  return fd;
}

// The renderer for a new window. Under X11, SDL's software renderer drawing
// into the window's own X image (through shared memory where the server has
// it; SDL_FRAMEBUFFER_ACCELERATION is turned off for that, or SDL would pass
// the image through OpenGL after all). It needs nothing started but the
// window, where the OpenGL renderer first loads and starts OpenGL: with Mesa's
// llvmpipe (Xvfb, or a machine without a GPU driver) 100 of the 170 ms to the
// first picture. The price is the scaling done by the processor: a few ms a
// frame in a window, 20-30 ms in full screen at 1920x1080, and frames are
// drawn only when the picture changes. Elsewhere (Wayland, where SDL2 draws a
// window only through OpenGL) and wherever that fails, the accelerated
// renderer as before, then the software one on SDL's own window surface.
// SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in the environment still
// decide.
SDL_Renderer* create_renderer(SDL_Window* window) {
  const char* driver = sdl().GetCurrentVideoDriver();
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
    sdl().SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Renderer* renderer = sdl().CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE)) return renderer;
  }
  if (SDL_Renderer* renderer = sdl().CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC))
    return renderer;
  return sdl().CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

bool window_available(std::string* why) {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool has_x11 = x11 != nullptr && *x11 != '\0';
  const bool has_wayland = wayland != nullptr && *wayland != '\0';
  if (!has_x11 && !has_wayland) {
    *why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  const auto library = load_sdl();
  if (const auto* error = std::get_if<std::string>(&library)) {
    *why = *error;
    return false;
  }
  // Our own handlers turn SIGINT and SIGTERM into stop requests.
  sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Only the drivers of the displays named (SDL_VIDEODRIVER still wins):
  // probing the others ends in an invisible driver, after complaints of
  // their own on standard error.
  sdl().SetHint(SDL_HINT_VIDEODRIVER, has_x11 && has_wayland ? "x11,wayland" : has_x11 ? "x11" : "wayland");
  const std::string name = has_x11 ? std::string(x11) : std::string(wayland);
  if (sdl().InitSubSystem(SDL_INIT_VIDEO) != 0) {
    // A driver named in the environment is what failed, not the display.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen != nullptr && *chosen != '\0') {
      *why = "SDL cannot start the video driver '" + printable(chosen) +
             "' that SDL_VIDEODRIVER names for the display " + printable(name) + " (" + printable(sdl().GetError()) +
             ")";
    } else {
      *why = "the display " + name + " cannot be opened";
    }
    return false;
  }
  const char* driver = sdl().GetCurrentVideoDriver();
  if (invisible_driver(driver)) {
    *why = "the display " + name + " cannot be opened (SDL chose its invisible driver " +
           (driver != nullptr ? driver : "none") + ")";
    sdl().QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  return true;
}

void show_last_screen(const std::string& text) {
  sdl().ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Vistaro", text.c_str(), nullptr);
}

// No window yet: the first change to a graphics mode opens it.
WindowHost::WindowHost(const Options& options) : options_(options), full_screen_(options.full_screen) {
  beeper_ = std::make_unique<Beeper>();
}

WindowHost::~WindowHost() {
  // The window goes before the video subsystem it lives in. The beeper is reset by hand because
  // members are otherwise destroyed after this body, and so after Quit().
  close_window();
  beeper_.reset();
  sdl().QuitSubSystem(SDL_INIT_VIDEO);
  sdl().Quit();
}

// Called before stop() is looked at in the waiting loops, so a signal that arrives during a wait
// is noticed after at most about one kEventWaitMs slice.
void WindowHost::forward_signals() { signals_.forward(stop()); }

void WindowHost::file_opened(const std::string& /*dos_name*/, const std::string& host_path) {
  // The whole path is kept because screenshots are saved with it; the title cuts it down to the
  // file name. Without a window only the path is stored, and open_window() sets the title later.
  picture_ = host_path;
  show_title();
}

void WindowHost::open_window() {
  if (window_ != nullptr) return;
  // Created hidden at the mode's size, then shown: no flash of another size.
  const Size size = windowed_size();
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (full_screen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  title_.clear();
  window_ = sdl().CreateWindow("Vistaro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h, flags);
  if (window_ == nullptr) return;
  given_ = size;
  user_sized_ = false;
  shown_w_ = frame_.width;
  shown_h_ = frame_.height;
  sdl().SetWindowMinimumSize(window_, 1, 1);
  renderer_ = create_renderer(window_);
  if (renderer_ == nullptr) {
    sdl().DestroyWindow(window_);
    window_ = nullptr;
    return;
  }
  x11_fd_ = x11_connection_fd(window_);
  show_title();
  sdl().StartTextInput();
  sdl().ShowWindow(window_);
  last_motion_ms_ = now_ms();
  show_cursor(!full_screen_);
}

void WindowHost::close_window() {
  if (screen_ != nullptr) sdl().DestroyTexture(screen_);
  if (sharp_ != nullptr) sdl().DestroyTexture(sharp_);
  if (renderer_ != nullptr) sdl().DestroyRenderer(renderer_);
  if (window_ != nullptr) sdl().DestroyWindow(window_);
  screen_ = sharp_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  x11_fd_ = -1;
  screen_w_ = screen_h_ = sharp_w_ = sharp_h_ = 0;
  shown_w_ = shown_h_ = 0;
  size_pending_ = false;
  covered_display_ = false;
  uploaded_ = false;
  keys_.clear();
}

Size WindowHost::windowed_size() {
  const Size shape =
      display_shape(frame_.width, frame_.height, frame_.aspect_x, frame_.aspect_y, options_.square_pixels);
  // Also called before the window exists, when display 0 is assumed; the max turns SDL's negative
  // error result into 0 as well.
  const int display = window_ != nullptr ? std::max(0, sdl().GetWindowDisplayIndex(window_)) : 0;
  SDL_Rect usable{0, 0, 1024, 768};
  sdl().GetDisplayUsableBounds(display, &usable);
  const Borders frame = borders();
  // Before the frame is known (the window not yet shown with it), a tenth
  // of the screen is left for it.
  const Size room = frame.known ? Size{usable.w - frame.left - frame.right, usable.h - frame.top - frame.bottom}
                                : Size{usable.w * 9 / 10, usable.h * 9 / 10};
  // With a usable area of 1024x768 and no known borders, the room is 921x691, as the division
  // rounds down.
  return initial_window_size(shape, options_.scale, room);
}

WindowHost::Borders WindowHost::borders() {
  // Known once the window manager has framed the window; a full-screen
  // window has none, so the last known frame is kept.
  int top = 0, left = 0, bottom = 0, right = 0;
  // Borders that are all zero count as not known and leave borders_ as it was.
  if (window_ != nullptr && sdl().GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
      top + left + bottom + right > 0)
    borders_ = {top, left, bottom, right, true};
  return borders_;
}

void WindowHost::size_window_for_mode() {
  if (window_ == nullptr || frame_.empty()) return;
  // Only the frame's width and height count: a new mode of the same size leaves the window alone.
  if (shown_w_ == frame_.width && shown_h_ == frame_.height) return;
  shown_w_ = frame_.width;
  shown_h_ = frame_.height;
  size_pending_ = true;
  apply_windowed_size();
}

// Finds full screen set by the window manager, which SDL's flags need not show: the window has
// exactly the size of some display, wherever it is placed.
bool WindowHost::covers_display() {
  if (window_ == nullptr) return false;
  int w = 0, h = 0;
  sdl().GetWindowSize(window_, &w, &h);
  const int displays = sdl().GetNumVideoDisplays();
  for (int i = 0; i < displays; ++i) {
    SDL_Rect bounds{0, 0, 0, 0};
    if (sdl().GetDisplayBounds(i, &bounds) == 0 && w == bounds.w && h == bounds.h) return true;
  }
  return false;
}

void WindowHost::apply_windowed_size() {
  if (!size_pending_ || window_ == nullptr) return;
  const Uint32 flags = sdl().GetWindowFlags(window_);
  // Returning here or just below leaves size_pending_ set, so that the shown, restored or
  // end-of-full-screen events try again. Past these checks the request is used up, even where the
  // user's size wins.
  if ((flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_HIDDEN | SDL_WINDOW_FULLSCREEN)) != 0) return;
  if (covers_display()) return;  // full screen by the window manager
  size_pending_ = false;
  if (user_sized_) return;  // the user's size stays; the picture is fitted into it
  const Size want = windowed_size();
  // Leaves the window's position alone too when the size is already right.
  if (want.w == given_.w && want.h == given_.h) return;
  int x = 0, y = 0, w = 0, h = 0;
  sdl().GetWindowPosition(window_, &x, &y);
  sdl().GetWindowSize(window_, &w, &h);
  // The same centre, kept on the usable screen with the frame.
  const int display = std::max(0, sdl().GetWindowDisplayIndex(window_));
  SDL_Rect usable{0, 0, 1024, 768};
  sdl().GetDisplayUsableBounds(display, &usable);
  const Borders frame = borders();
  // A 640 wide window at x 50 growing to 800 would start at 50 + 320 - 400 = -30; with a left
  // border of 5 on a screen starting at 0, it is moved to 5. The inner max keeps the upper bound
  // from falling below the lower one, which std::clamp requires, when the window is wider than the
  // screen.
  const int nx = std::clamp(x + w / 2 - want.w / 2, usable.x + frame.left,
                            std::max(usable.x + frame.left, usable.x + usable.w - frame.right - want.w));
  const int ny = std::clamp(y + h / 2 - want.h / 2, usable.y + frame.top,
                            std::max(usable.y + frame.top, usable.y + usable.h - frame.bottom - want.h));
  // Set before the resize, so that the size event it causes matches given_ and is not taken for
  // the user's.
  given_ = want;
  sdl().SetWindowSize(window_, want.w, want.h);
  sdl().SetWindowPosition(window_, nx, ny);
}

void WindowHost::mode_changed(const pc::Screen& adapter) {
  forward_signals();
  adapter_ = &adapter;
  capture(adapter, &frame_);
  if (!adapter.graphics()) {
    close_window();
    return;
  }
  open_window();
  size_window_for_mode();
  update(adapter, true);
}

void WindowHost::refresh(const pc::Screen& adapter) {
  forward_signals();
  handle_events(0);
  const uint64_t now = now_ms();
  if (now - last_present_ms_ >= kWindowProgressIntervalMs) update(adapter, false);
}

void WindowHost::pause(const pc::Screen& adapter) {
  forward_signals();
  handle_events(0);
  update(adapter, false);
}

void WindowHost::update(const pc::Screen& adapter, bool force) {
  adapter_ = &adapter;
  if (window_ == nullptr) return;
  const bool changed = capture(adapter, &frame_);
  if (frame_.empty()) return;
  size_window_for_mode();
  if (changed || !uploaded_) {
    if (screen_ == nullptr || screen_w_ != frame_.width || screen_h_ != frame_.height) {
      if (screen_ != nullptr) sdl().DestroyTexture(screen_);
      screen_ = sdl().CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frame_.width,
                                    frame_.height);
      if (screen_ == nullptr) return;
      sdl().SetTextureScaleMode(screen_, SDL_ScaleModeNearest);
      screen_w_ = frame_.width;
      screen_h_ = frame_.height;
    }
    uint32_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = frame_.argb(uint8_t(i));
    void* pixels = nullptr;
    int pitch = 0;
    if (sdl().LockTexture(screen_, nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < frame_.height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + size_t(y) * size_t(pitch));
      const uint8_t* in = frame_.pixels.data() + size_t(y) * size_t(frame_.width);
      for (int x = 0; x < frame_.width; ++x) row[x] = table[in[x]];
    }
    sdl().UnlockTexture(screen_);
    uploaded_ = true;
    force = true;
  }
  if (force) draw();
}

// Draws what was last uploaded without capturing again, so events can call it at any time.
void WindowHost::draw() {
  if (renderer_ == nullptr || screen_ == nullptr || frame_.empty()) return;
  last_present_ms_ = now_ms();
  int out_w = 0, out_h = 0;
  sdl().GetRendererOutputSize(renderer_, &out_w, &out_h);  // pixels, also on HiDPI screens
  sdl().SetRenderTarget(renderer_, nullptr);
  sdl().SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  sdl().RenderClear(renderer_);
  const Size shape =
      display_shape(frame_.width, frame_.height, frame_.aspect_x, frame_.aspect_y, options_.square_pixels);
  // What the target does not cover keeps the black of the clear above, as bars.
  const Rect target = fit(shape, {out_w, out_h});
  if (target.w > 0 && target.h > 0) {
    SDL_RendererInfo info{};
    sdl().GetRendererInfo(renderer_, &info);
    // Scaling has two steps: nearest by whole factors into sharp_, then linear to the target. Only
    // the last, uneven part of the scaling blends pixels, so they stay crisp and even in size.
    Size k = sharp_factors(frame_.width, frame_.height, {target.w, target.h});
    const int max_w = info.max_texture_width > 0 ? info.max_texture_width : 4096;
    const int max_h = info.max_texture_height > 0 ? info.max_texture_height : 4096;
    // Keeps the enlarged texture within the renderer's limit: a 320 wide frame with a limit of
    // 4096 gets a factor of at most 12, or 3840 pixels. The factor never drops below 1.
    k.w = std::max(1, std::min(k.w, max_w / std::max(frame_.width, 1)));
    k.h = std::max(1, std::min(k.h, max_h / std::max(frame_.height, 1)));
    const int sw = frame_.width * k.w, sh = frame_.height * k.h;
    // Rebuilt only when its size changes; after a failed creation sharp_ is null, so the next draw
    // tries again.
    if (sharp_ == nullptr || sharp_w_ != sw || sharp_h_ != sh) {
      if (sharp_ != nullptr) sdl().DestroyTexture(sharp_);
      sharp_ = sdl().CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, sw, sh);
      if (sharp_ != nullptr) sdl().SetTextureScaleMode(sharp_, SDL_ScaleModeLinear);
      sharp_w_ = sw;
      sharp_h_ = sh;
    }
    const SDL_Rect dest{target.x, target.y, target.w, target.h};
    if (sharp_ != nullptr && sdl().SetRenderTarget(renderer_, sharp_) == 0) {
      sdl().RenderCopy(renderer_, screen_, nullptr, nullptr);
      // The target has to be the window again before the enlarged picture is copied out.
      sdl().SetRenderTarget(renderer_, nullptr);
      sdl().RenderCopy(renderer_, sharp_, nullptr, &dest);
    } else {
      // Without the second texture the picture is scaled straight to the window with nearest
      // pixels.
      sdl().SetRenderTarget(renderer_, nullptr);
      sdl().RenderCopy(renderer_, screen_, nullptr, &dest);
    }
  }
  sdl().RenderPresent(renderer_);
}

void WindowHost::toggle_full_screen() {
  if (window_ == nullptr) return;
  full_screen_ = !full_screen_;
  sdl().SetWindowFullscreen(window_, full_screen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  // If the window still reports full screen at this moment, the size stays pending and a later
  // window event applies it.
  apply_windowed_size();
  last_motion_ms_ = now_ms();
  show_cursor(!full_screen_);
  draw();
}

void WindowHost::take_screenshot() {
  if (adapter_ == nullptr || !adapter_->graphics()) return;
  const Screenshot shot = save_screenshot(*adapter_, picture_);
  const std::string message =
      shot.path.empty() ? "the screenshot could not be saved: " + shot.error : "screenshot saved as " + shot.path;
  const std::string line = printable("vistaro: " + message) + "\n";
  write_all(2, line.data(), line.size());
  show_note(shot.path.empty() ? "Screenshot not saved: " + shot.error : "Screenshot saved as " + shot.path);
}

void WindowHost::show_title() {
  if (window_ == nullptr) return;
  std::string title = "Vistaro";
  // A note comes before the picture's name, and that before the plain program name.
  // "/pics/cat.gif" gives "cat.gif - Vistaro".
  if (!note_.empty()) {
    title = note_ + " - Vistaro";
  } else if (!picture_.empty()) {
    const size_t slash = picture_.rfind('/');
    title = picture_.substr(slash == std::string::npos ? 0 : slash + 1) + " - Vistaro";
  }
  if (title == title_) return;
  title_ = title;
  sdl().SetWindowTitle(window_, title.c_str());
}

void WindowHost::show_note(const std::string& note) {
  note_ = note;
  // A newer note replaces the one shown and starts the time afresh.
  note_until_ms_ = now_ms() + kNoteMs;
  show_title();
}

void WindowHost::show_cursor(bool visible) {
  if (visible == cursor_visible_) return;
  cursor_visible_ = visible;
  sdl().ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void WindowHost::check_timers() {
  const uint64_t now = now_ms();
  if (!note_.empty() && now >= note_until_ms_) {
    note_.clear();
    show_title();
  }
  // In full screen the cursor is hidden at once, without waiting for the idle time.
  if (cursor_visible_ && (full_screen_ || now - last_motion_ms_ >= kCursorIdleMs)) show_cursor(false);
}

void WindowHost::on_key(int sym, unsigned mod, int /*scancode*/) {
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
  if ((enter && alt) || sym == SDLK_F11) {
    toggle_full_screen();
    return;
  }
  if (sym == SDLK_F5 && ctrl) {
    take_screenshot();
    return;
  }
  if (ctrl && (sym == SDLK_c || sym == SDLK_PAUSE || sym == SDLK_CANCEL)) {
    stop().request();  // Ctrl-C, Ctrl-Break
    return;
  }
  // The SDL keys that have a name in the front ends' key table, and Ctrl
  // with a letter; printable keys arrive as text input.
  std::optional<uint8_t> key;
  if (enter)
    key = dos_key_named("Enter", false);
  else if (sym == SDLK_ESCAPE)
    key = dos_key_named("Escape", false);
  else if (sym == SDLK_BACKSPACE)
    key = dos_key_named("Backspace", false);
  else if (sym == SDLK_TAB)
    key = dos_key_named("Tab", false);
  else if (ctrl && sym >= SDLK_a && sym <= SDLK_z) {
    const char letter = static_cast<char>('a' + (sym - SDLK_a));
    key = dos_key_named(std::string_view(&letter, 1), true);
  }
  if (key) keys_.push_back(*key);
}

void WindowHost::on_window_event(uint8_t event) {
  if (!full_screen_) borders();  // noted while the window manager shows the frame
  switch (event) {
    case SDL_WINDOWEVENT_CLOSE: stop().request(); break;
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      // A size of the window's own while it is neither full screen nor
      // maximised is the user's (back at ours, it is ours again).
      const Uint32 flags = sdl().GetWindowFlags(window_);
      const bool covering = covers_display();
      if (event == SDL_WINDOWEVENT_SIZE_CHANGED && !covering &&
          (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) == 0) {
        int w = 0, h = 0;
        sdl().GetWindowSize(window_, &w, &h);
        // With 640x480 given, a drag to 700x500 sets this; dragging back to 640x480 clears it, and
        // mode changes size the window again.
        user_sized_ = w != given_.w || h != given_.h;
      }
      // Full screen ended, by F11 or by the window manager: the window
      // takes the windowed size of the picture shown now.
      if (covered_display_ && !covering) apply_windowed_size();
      // Updated only after the test above, which needs the earlier state to see the moment full
      // screen ends.
      covered_display_ = covering;
      break;
    }
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN: apply_windowed_size(); break;
    default: break;
  }
}

void WindowHost::wait_for_events(int wait_ms) {
  if (window_ != nullptr && x11_fd_ < 0) {
    sdl().WaitEventTimeout(nullptr, wait_ms);
    return;
  }
  // SDL reads all the connection holds first: poll() sees only what comes after.
  sdl().PumpEvents();
  if (sdl().HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE) return;
  pollfd fds[2] = {{signals_.wake_fd(), POLLIN, 0}, {x11_fd_, POLLIN, 0}};
  poll(fds, window_ != nullptr ? 2 : 1, wait_ms);
}

void WindowHost::handle_events(int wait_ms) {
  if (wait_ms > 0) wait_for_events(wait_ms);
  SDL_Event event;
  bool got = sdl().PollEvent(&event) != 0;
  bool redraw = false;
  while (got) {
    switch (event.type) {
      case SDL_QUIT: stop().request(); break;
      case SDL_WINDOWEVENT:
        on_window_event(event.window.event);
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_RESIZED || event.window.event == SDL_WINDOWEVENT_RESTORED)
          redraw = true;
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET: redraw = true; break;
      case SDL_MOUSEMOTION:
        last_motion_ms_ = now_ms();
        if (!full_screen_) show_cursor(true);
        break;
      case SDL_KEYDOWN: on_key(event.key.keysym.sym, event.key.keysym.mod, event.key.keysym.scancode); break;
      case SDL_TEXTINPUT:
        for (const char* c = event.text.text; *c != '\0'; ++c)
          if (const auto key = dos_key_named(std::string_view(c, 1), false)) keys_.push_back(*key);
        break;
      default: break;
    }
    got = sdl().PollEvent(&event) != 0;
  }
  check_timers();
  if (redraw) draw();
}

std::optional<uint8_t> WindowHost::poll_key() {
  forward_signals();
  handle_events(0);
  if (keys_.empty()) return std::nullopt;
  const uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

std::optional<uint8_t> WindowHost::wait_key() {
  for (;;) {
    forward_signals();
    // Looked at before the queue, so a stop wins over keys already typed.
    if (stop().requested()) return std::nullopt;
    if (!keys_.empty()) {
      const uint8_t key = keys_.front();
      keys_.pop_front();
      return key;
    }
    handle_events(kEventWaitMs);
  }
}

void WindowHost::tone(uint16_t hz, uint16_t ms) { beeper_->beep(hz, ms); }

void WindowHost::write_stdout(const char* bytes, size_t count) {
  forward_signals();
  write_program_output(1, bytes, count);
}

void WindowHost::sleep_ms(uint32_t ms) {
  // Events keep flowing (the window stays responsive); a stop ends the sleep.
  const uint64_t deadline = now_ms() + ms;
  // Only a stop that arrives during the sleep ends it; if one was already requested, the sleep
  // runs its full time.
  const bool stop_before = stop().requested();
  for (uint64_t now = now_ms(); now < deadline; now = now_ms()) {
    forward_signals();
    if (!stop_before && stop().requested()) return;
    // A sleep of 120 ms with no events waits about 50, 50 and 20 ms. An event ends a slice early,
    // and the loop then works out the remaining time again.
    handle_events(int(std::min<uint64_t>(deadline - now, kEventWaitMs)));
  }
}

}  // namespace frontend
