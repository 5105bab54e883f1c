// The browser build's entry: runs the program once over the files the page
// placed in a folder of the in-memory file system, which the emulated DOS
// sees as drive D:, and keeps the machine for the page to save its screen.
#include <emscripten.h>

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/dos_keys.h"
#include "pc/adapter.h"
#include "pc/machine.h"
#include "viewer/driver/driver.h"
#include "web/indexed_png.h"
#include "web/web_host.h"

// The program ended through DOS (terminate, or the break exit), or the host
// failed under it: the page takes the status; nothing of the program runs on.
EM_JS(void, page_end_program, (int status), { throw {vistaroExit : status}; });

namespace {

// Alive after the run, for the screen; the page loads a fresh module per run.
std::unique_ptr<web::WebHost> host;
std::unique_ptr<pc::Machine> machine;
std::vector<uint8_t> png;

// A failure of the host ends the run as it does natively: its message (in
// the text area, there being no standard error), then its status. It may
// come while the machine is being built (its drives are read then), or
// before the host is (memory runs out anywhere). Nothing here allocates
// but the screen sent to the page; should that run out of memory, the run
// ends at once with that failure, the screen unsent.
[[noreturn]] void end_in_page(uint8_t status, std::string_view host_failure) {
  static bool failure_written = false, screen_sent = false;
  if (!host_failure.empty() && !failure_written) {
    failure_written = true;
    web::WebHost::write_failure(host_failure);
  }
  if (!screen_sent) {
    screen_sent = true;
    if (machine) host->show(machine->adapter());
  }
  page_end_program(status);
  __builtin_unreachable();
}

// operator new found no memory (this build has no exceptions to throw
// std::bad_alloc with): the run ends as natively, with the message and
// status 1.
void out_of_memory() { end_in_page(pc::kHostFailureStatus, "vistaro: out of memory"); }

}  // namespace

extern "C" {

// `folder`: the in-memory folder of the pictures; `arguments`: the DOS
// command line's arguments, one per line.
EMSCRIPTEN_KEEPALIVE int web_run(const char* folder, const char* arguments) {
  pc::set_program_ending(end_in_page);
  std::set_new_handler(out_of_memory);
  pc::MachineConfig config;
  config.drives['D'] = folder;
  config.start_directory = folder;
  std::vector<std::string> args{"VISTARO"};
  std::string rest = arguments;
  for (size_t start = 0; start < rest.size();) {
    size_t end = rest.find('\n', start);
    if (end == std::string::npos) end = rest.size();
    if (end > start) args.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
  host = std::make_unique<web::WebHost>();
  machine = std::make_unique<pc::Machine>(config, *host);
  const int status = machine->run(vistaro_main, args);
  host->show(machine->adapter());
  return status;
}

// The current screen as PNG bytes (web_screen_png_size() of them); null in
// text mode or before a run.
EMSCRIPTEN_KEEPALIVE const uint8_t* web_screen_png() {
  png = machine ? web::encode_indexed_png(machine->adapter()) : std::vector<uint8_t>{};
  return png.empty() ? nullptr : png.data();
}
EMSCRIPTEN_KEEPALIVE uint32_t web_screen_png_size() { return static_cast<uint32_t>(png.size()); }

// The front ends' one key table (frontend/dos_keys.h) as the page looks keys
// up in it, a JSON object from KeyboardEvent.key names to DOS codes: the
// page reads it once before the program starts, as calling into the module
// while the program waits is not safe.
EMSCRIPTEN_KEEPALIVE const char* web_key_table() {
  static const std::string table = [] {
    std::string json = "{";
    auto add = [&json](std::string_view name) {
      const std::optional<uint8_t> key = frontend::dos_key_named(name, false);
      if (!key) return;
      if (json.size() > 1) json += ",";
      json += "\"";
      for (const char c : name) {
        if (c == '"' || c == '\\') json += '\\';
        json += c;
      }
      json += "\":" + std::to_string(*key);
    };
    for (const std::string_view name : frontend::kDosKeyNames) add(name);
    for (int c = 0x20; c < 0x7F; ++c) {
      const char ch = static_cast<char>(c);
      add(std::string_view(&ch, 1));
    }
    return json + "}";
  }();
  return table.c_str();
}
}
