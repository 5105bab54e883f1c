// SDL2, opened at run time (dlopen) the first time a window or its sound is
// wanted, so that the other front ends neither load it nor need it
// installed. sdl_api.h gives the types and signatures; the functions come
// from the library through this table.
#pragma once

#include <string>
#include <variant>

#include "frontend/sdl_api.h"

namespace frontend {

// Every SDL function the window and the beeper call.
// (clang-format would not keep this X-macro list stable.)
// clang-format off
#define VISTARO_SDL_FUNCTIONS(X)                                                                                    \
  X(SetHint) X(InitSubSystem) X(QuitSubSystem) X(Quit) X(GetError) X(GetCurrentVideoDriver) X(GetNumVideoDisplays) \
  X(GetDisplayUsableBounds) X(GetDisplayBounds) X(CreateWindow) X(DestroyWindow) X(SetWindowMinimumSize)            \
  X(SetWindowSize) X(GetWindowSize) X(SetWindowPosition) X(GetWindowPosition) X(GetWindowDisplayIndex)              \
  X(GetWindowFlags) X(GetWindowBordersSize) X(SetWindowTitle) X(SetWindowFullscreen) X(ShowWindow)                  \
  X(ShowCursor) X(StartTextInput) X(CreateRenderer) X(DestroyRenderer) X(GetRendererInfo)                           \
  X(GetRendererOutputSize) X(SetRenderTarget) X(SetRenderDrawColor) X(RenderClear) X(RenderCopy)                    \
  X(RenderPresent) X(CreateTexture) X(DestroyTexture) X(SetTextureScaleMode) X(LockTexture) X(UnlockTexture)        \
  X(PollEvent) X(PumpEvents) X(HasEvents) X(WaitEventTimeout) X(Delay) X(OpenAudioDevice) X(CloseAudioDevice)    \
  X(PauseAudioDevice) X(QueueAudio) X(GetQueuedAudioSize) X(GetWindowWMInfo) X(ShowSimpleMessageBox)
// clang-format on

struct SdlLibrary {
#define VISTARO_SDL_FIELD(name) decltype(&frontend::SDL_##name) name = nullptr;
  VISTARO_SDL_FUNCTIONS(VISTARO_SDL_FIELD)
#undef VISTARO_SDL_FIELD
};

// The library's name as the dynamic loader looks it up.
inline constexpr const char* kSdlLibraryName = "libSDL2-2.0.so.0";

// Opens SDL2 once per process and resolves the table: the table, or why it
// could not be loaded (not installed, or too old for a function we call).
// The library stays loaded until the process ends.
std::variant<const SdlLibrary*, std::string> load_sdl();

// The table after a successful load_sdl().
const SdlLibrary& sdl();

}  // namespace frontend
