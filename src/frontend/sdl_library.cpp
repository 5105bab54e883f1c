/*
 * Opens SDL2 on first demand and fills one shared table that sdl() hands out; a failure comes back
 * as text and isn't remembered, so the next call tries again.
 */
#include "frontend/sdl_library.h"

#include <dlfcn.h>

namespace frontend {

namespace {
SdlLibrary loaded_table;
bool loaded = false;
}  // namespace

std::variant<const SdlLibrary*, std::string> load_sdl() {
  if (loaded) return &loaded_table;
  void* handle = dlopen(kSdlLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = dlerror();
    return std::string("SDL2 cannot be loaded (") + (error != nullptr ? error : kSdlLibraryName) + ")";
  }
  SdlLibrary found;
  std::string missing;
// Misses are gathered so that one message names them all: "SDL_SetHint, SDL_Quit".
#define VISTARO_SDL_RESOLVE(name)                                                   \
  found.name = reinterpret_cast<decltype(found.name)>(dlsym(handle, "SDL_" #name)); \
  if (found.name == nullptr) missing += std::string(missing.empty() ? "" : ", ") + "SDL_" #name;
  VISTARO_SDL_FUNCTIONS(VISTARO_SDL_RESOLVE)
#undef VISTARO_SDL_RESOLVE
  if (!missing.empty()) {
    dlclose(handle);
    return std::string("the installed SDL2 is too old (it lacks ") + missing + ")";
  }
  // Published only when complete: a failed attempt leaves the shared table untouched.
  loaded_table = found;
  loaded = true;
  return &loaded_table;
}

// Until load_sdl() succeeds, every pointer here is null.
const SdlLibrary& sdl() { return loaded_table; }

}  // namespace frontend
