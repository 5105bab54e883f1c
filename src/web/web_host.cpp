#include "web/web_host.h"

#include <emscripten.h>

#include <new>

// The page's side of the host: Module.page, a Run of web/page/page.js.
EM_JS(void, page_show,
      (const uint8_t* pixels, int width, int height, const uint8_t* rgb, uint32_t aspect_x, uint32_t aspect_y), {
        Module.page.show(HEAPU8.slice(pixels, pixels + width * height), width, height, HEAPU8.slice(rgb, rgb + 768),
                         aspect_x, aspect_y);
      });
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
  page_show(shown_.pixels.data(), shown_.width, shown_.height, shown_.rgb[0].data(), shown_.aspect_x, shown_.aspect_y);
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
