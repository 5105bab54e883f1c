#include "web/web_host.h"

#include <emscripten.h>

#include <array>
#include <cstring>
#include <new>

#include "frontend/screen_frame.h"
#include "pc/screen.h"

// The page's side of the host: Module.page, a Run of web/page/page.js.
// The page is handed a way to the bytes rather than a copy of them: they
// stay where they are until the next show, and the page reads them when it
// draws, at its next frame, when the program is waiting or has ended. The
// view is made then, as memory may have grown (and the one made now been
// detached) in between. Before the bytes are freed, page_keep_screen makes
// the page's way to them a copy.
EM_JS(void, page_show, (const uint32_t* rgba, int width, int height, uint32_t aspect_x, uint32_t aspect_y), {
  let copy = null;
  function bytes() { return copy || new Uint8ClampedArray(wasmMemory.buffer, rgba, width * height * 4); }
  Module.keepScreen = function() { copy = bytes().slice(); };
  Module.page.show(bytes, width, height, aspect_x, aspect_y);
});
EM_JS(void, page_keep_screen, (), {
  if (Module.keepScreen) Module.keepScreen();
  Module.keepScreen = null;
});
EM_JS(void, page_opened, (const char* path, size_t length), { Module.page.opened(HEAPU8.slice(path, path + length)); });
EM_JS(void, page_write, (const char* bytes, size_t count), { Module.page.write(HEAPU8.slice(bytes, bytes + count)); });
EM_JS(void, page_tone, (int hz, int ms), { Module.page.tone(hz, ms); });
EM_JS(int, page_take_stop, (), { return Module.page.takeStop() ? 1 : 0; });
EM_JS(int, page_next_key, (), { return Module.page.nextKey(); });
// Resolve when a key or a stop arrives.
EM_ASYNC_JS(void, page_wait_event, (), { await Module.page.waitEvent(); });
// Resolve after `ms`, or earlier at a stop.
EM_ASYNC_JS(void, page_sleep, (uint32_t ms), { await Module.page.sleep(ms); });

namespace web {

bool WebHost::forward_stop() {
  if (page_take_stop() != 0) stop().request();
  return stop().requested();
}

namespace {

// Whether `count` bytes at `a` and `b` are the same, 32 at a time.
bool same_bytes(const uint8_t* a, const uint8_t* b, size_t count) {
  size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    uint64_t x[4], y[4];
    std::memcpy(x, a + i, sizeof x);
    std::memcpy(y, b + i, sizeof y);
    if (((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3])) != 0) return false;
  }
  for (; i < count; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// `count` colour indices as their colours, eight indices read at once.
void to_rgba(uint32_t* out, const uint8_t* indices, size_t count, const std::array<uint32_t, 256>& colours) {
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t v;
    std::memcpy(&v, indices + i, sizeof v);
    for (int k = 0; k < 8; ++k) out[i + k] = colours[(v >> (8 * k)) & 0xFF];
  }
  for (; i < count; ++i) out[i] = colours[indices[i]];
}

}  // namespace

void WebHost::show(const pc::Screen& adapter) {
  if (!adapter.graphics()) {
    const bool changed = width_ != 0;
    shown_mode_ = adapter.mode();
    width_ = height_ = 0;
    if (changed) page_show(nullptr, 0, 0, 1, 1);
    return;
  }
  const int width = adapter.width(), height = adapter.height();
  bool all = shown_mode_ != adapter.mode() || width_ != width || height_ != height;
  const size_t count = size_t(width) * size_t(height);
  if (count > pixels_size_) {
    // The old ones go first, should memory be short; nothing is shown
    // until both new ones are had.
    page_keep_screen();
    width_ = height_ = 0;
    pixels_size_ = 0;
    indices_.reset();
    rgba_.reset();
    indices_.reset(new uint8_t[count]);
    rgba_.reset(new uint32_t[count]);
    pixels_size_ = count;
  }
  shown_mode_ = adapter.mode();
  width_ = width;
  height_ = height;
  // WebAssembly is little-endian: red in the lowest byte, alpha in the highest.
  const auto& dac = adapter.dac();
  for (size_t i = 0; i < colours_.size(); ++i) {
    const uint32_t c = 0xFF000000u | uint32_t{frontend::expand_dac(dac[i][2])} << 16 |
                       uint32_t{frontend::expand_dac(dac[i][1])} << 8 | frontend::expand_dac(dac[i][0]);
    if (colours_[i] != c) all = true;
    colours_[i] = c;
  }
  bool changed = all;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = adapter.screen_row(static_cast<uint16_t>(y));
    uint8_t* shown = indices_.get() + size_t(y) * width;
    if (!all && same_bytes(row, shown, size_t(width))) continue;
    std::memcpy(shown, row, size_t(width));
    to_rgba(rgba_.get() + size_t(y) * width, shown, size_t(width), colours_);
    changed = true;
  }
  if (!changed) return;
  uint32_t aspect_x = 1, aspect_y = 1;
  adapter.pixel_aspect(&aspect_x, &aspect_y);
  page_show(rgba_.get(), width, height, aspect_x, aspect_y);
}

void WebHost::file_opened(const std::string&, const std::string& host_path) {
  page_opened(host_path.data(), host_path.size());
}

void WebHost::make_room_to_wait() {
  // The stack and Asyncify's header of a few words before it. operator new
  // runs the new-handler when there is no such block; freed, it is the one
  // the wait takes, nothing being allocated in between.
  constexpr size_t kBlockBytes = VISTARO_WAIT_STACK_BYTES + 64;
  ::operator delete(::operator new(kBlockBytes));
}

void WebHost::mode_changed(const pc::Screen& adapter) { adapter_ = &adapter; }

// Showing the screen here would cost time and never reach the eye.
void WebHost::refresh(const pc::Screen&) {}

void WebHost::pause(const pc::Screen& adapter) {
  show(adapter);
  forward_stop();
}

std::optional<uint8_t> WebHost::poll_key() {
  if (forward_stop()) return std::nullopt;
  const int key = page_next_key();
  if (key < 0) return std::nullopt;
  return static_cast<uint8_t>(key);
}

std::optional<uint8_t> WebHost::wait_key() {
  for (;;) {
    if (forward_stop()) return std::nullopt;
    const int key = page_next_key();
    if (key >= 0) return static_cast<uint8_t>(key);
    make_room_to_wait();
    page_wait_event();
  }
}

void WebHost::tone(uint16_t hz, uint16_t ms) { page_tone(hz, ms); }

void WebHost::write_stdout(const char* bytes, size_t count) { page_write(bytes, count); }

void WebHost::write_failure(std::string_view message) {
  page_write(message.data(), message.size());
  page_write("\n", 1);
}

void WebHost::sleep_ms(uint32_t ms) {
  if (forward_stop()) return;
  if (adapter_ != nullptr) show(*adapter_);
  make_room_to_wait();
  page_sleep(ms);
  forward_stop();
}

}  // namespace web
