#include "web/web_host.h"

#include <emscripten.h>

#include <array>
#include <new>

// The page's side of the host: Module.page, a Run of web/page/page.js.
EM_JS(void, page_show, (const uint32_t* rgba, int width, int height, uint32_t aspect_x, uint32_t aspect_y), {
  Module.page.show(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4).slice(), width, height, aspect_x,
                   aspect_y);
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

void WebHost::show(const pc::Screen& adapter) {
  if (!frontend::capture(adapter, &shown_)) return;
  // WebAssembly is little-endian: red in the lowest byte, alpha in the highest.
  std::array<uint32_t, 256> colours;
  for (size_t i = 0; i < colours.size(); ++i) {
    const auto& c = shown_.rgb[i];
    colours[i] = 0xFF000000u | (uint32_t{c[2]} << 16) | (uint32_t{c[1]} << 8) | c[0];
  }
  const size_t count = shown_.pixels.size();
  if (count > rgba_size_) {
    rgba_.reset();  // the old one goes first, should memory be short
    rgba_.reset(new uint32_t[count]);
    rgba_size_ = count;
  }
  const uint8_t* pixels = shown_.pixels.data();
  uint32_t* out = rgba_.get();
  for (size_t i = 0; i < count; ++i) out[i] = colours[pixels[i]];
  page_show(out, shown_.width, shown_.height, shown_.aspect_x, shown_.aspect_y);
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
