// The part of SDL2's interface that the window and the beeper use: its
// types, constants and functions as SDL 2.0 declares them, so that building
// the viewer needs none of SDL2's development files. Debian's libsdl2-dev
// brings the X11, Wayland, OpenGL, PulseAudio and ALSA headers, with Mesa,
// LLVM and Python: 111 packages more than its library, and on a fresh Debian
// 12 most of make run's install time (16 s against 3.6 s on two cores). SDL
// keeps this binary interface in every 2.x release, and the library is opened
// at run time (sdl_library.h); frontend_sdl_api_test.cpp checks every name
// here against SDL's own headers: the values, the layouts and the functions'
// types.
//
// The names are SDL's, in namespace frontend; the constants, which SDL
// defines as macros or enumerators, are constants of the type they are used as.
#pragma once

#include <cstdint>

namespace frontend {

using Uint8 = uint8_t;
using Uint16 = uint16_t;
using Uint32 = uint32_t;
using Sint32 = int32_t;

enum SDL_bool { SDL_FALSE = 0, SDL_TRUE = 1 };

// SDL_Init and its subsystems; hints.
inline constexpr Uint32 SDL_INIT_AUDIO = 0x00000010u;
inline constexpr Uint32 SDL_INIT_VIDEO = 0x00000020u;
inline constexpr const char* SDL_HINT_NO_SIGNAL_HANDLERS = "SDL_NO_SIGNAL_HANDLERS";
inline constexpr const char* SDL_HINT_VIDEODRIVER = "SDL_VIDEODRIVER";
inline constexpr const char* SDL_HINT_FRAMEBUFFER_ACCELERATION = "SDL_FRAMEBUFFER_ACCELERATION";

// Windows, renderers and textures.
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

struct SDL_Rect {
  int x, y;
  int w, h;
};

inline constexpr Uint32 SDL_WINDOW_FULLSCREEN = 0x00000001;
inline constexpr Uint32 SDL_WINDOW_HIDDEN = 0x00000008;
inline constexpr Uint32 SDL_WINDOW_RESIZABLE = 0x00000020;
inline constexpr Uint32 SDL_WINDOW_MINIMIZED = 0x00000040;
inline constexpr Uint32 SDL_WINDOW_MAXIMIZED = 0x00000080;
inline constexpr Uint32 SDL_WINDOW_FULLSCREEN_DESKTOP = SDL_WINDOW_FULLSCREEN | 0x00001000u;
inline constexpr Uint32 SDL_WINDOW_ALLOW_HIGHDPI = 0x00002000;
inline constexpr Uint32 SDL_WINDOWPOS_CENTERED = 0x2FFF0000u;

inline constexpr Uint32 SDL_RENDERER_SOFTWARE = 0x00000001;
inline constexpr Uint32 SDL_RENDERER_ACCELERATED = 0x00000002;
inline constexpr Uint32 SDL_RENDERER_PRESENTVSYNC = 0x00000004;

struct SDL_RendererInfo {
  const char* name;
  Uint32 flags;
  Uint32 num_texture_formats;
  Uint32 texture_formats[16];
  int max_texture_width;
  int max_texture_height;
};

inline constexpr int SDL_TEXTUREACCESS_STREAMING = 1;
inline constexpr int SDL_TEXTUREACCESS_TARGET = 2;
enum SDL_ScaleMode { SDL_ScaleModeNearest, SDL_ScaleModeLinear, SDL_ScaleModeBest };
// SDL_DEFINE_PIXELFORMAT(packed 32, ARGB, 8888, 32 bits, 4 bytes).
inline constexpr Uint32 SDL_PIXELFORMAT_ARGB8888 = 0x16362004u;

inline constexpr Uint32 SDL_MESSAGEBOX_ERROR = 0x00000010;

// SDL_ShowCursor's toggle.
inline constexpr int SDL_DISABLE = 0;
inline constexpr int SDL_ENABLE = 1;

// Events.
inline constexpr Uint32 SDL_FIRSTEVENT = 0;
inline constexpr Uint32 SDL_LASTEVENT = 0xFFFF;
inline constexpr Uint32 SDL_QUIT = 0x100;
inline constexpr Uint32 SDL_WINDOWEVENT = 0x200;
inline constexpr Uint32 SDL_KEYDOWN = 0x300;
inline constexpr Uint32 SDL_TEXTINPUT = 0x303;
inline constexpr Uint32 SDL_MOUSEMOTION = 0x400;
inline constexpr Uint32 SDL_RENDER_TARGETS_RESET = 0x2000;
inline constexpr Uint32 SDL_RENDER_DEVICE_RESET = 0x2001;

inline constexpr Uint8 SDL_WINDOWEVENT_SHOWN = 1;
inline constexpr Uint8 SDL_WINDOWEVENT_EXPOSED = 3;
inline constexpr Uint8 SDL_WINDOWEVENT_MOVED = 4;
inline constexpr Uint8 SDL_WINDOWEVENT_RESIZED = 5;
inline constexpr Uint8 SDL_WINDOWEVENT_SIZE_CHANGED = 6;
inline constexpr Uint8 SDL_WINDOWEVENT_RESTORED = 9;
inline constexpr Uint8 SDL_WINDOWEVENT_CLOSE = 14;

using SDL_Keycode = Sint32;
using SDL_Scancode = unsigned;  // an enum of SDL's (scancodes are never negative)
// A key without a character is its scancode with this bit.
inline constexpr SDL_Keycode SDLK_SCANCODE_MASK = 1 << 30;
inline constexpr SDL_Keycode SDLK_BACKSPACE = '\b';
inline constexpr SDL_Keycode SDLK_TAB = '\t';
inline constexpr SDL_Keycode SDLK_RETURN = '\r';
inline constexpr SDL_Keycode SDLK_ESCAPE = '\x1B';
inline constexpr SDL_Keycode SDLK_a = 'a';
inline constexpr SDL_Keycode SDLK_c = 'c';
inline constexpr SDL_Keycode SDLK_z = 'z';
inline constexpr SDL_Keycode SDLK_F5 = 62 | SDLK_SCANCODE_MASK;
inline constexpr SDL_Keycode SDLK_F11 = 68 | SDLK_SCANCODE_MASK;
inline constexpr SDL_Keycode SDLK_PAUSE = 72 | SDLK_SCANCODE_MASK;
inline constexpr SDL_Keycode SDLK_KP_ENTER = 88 | SDLK_SCANCODE_MASK;
inline constexpr SDL_Keycode SDLK_CANCEL = 155 | SDLK_SCANCODE_MASK;
inline constexpr Uint16 KMOD_CTRL = 0x0040 | 0x0080;  // left or right
inline constexpr Uint16 KMOD_ALT = 0x0100 | 0x0200;

struct SDL_Keysym {
  SDL_Scancode scancode;
  SDL_Keycode sym;
  Uint16 mod;
  Uint32 unused;
};

struct SDL_WindowEvent {
  Uint32 type;
  Uint32 timestamp;
  Uint32 windowID;
  Uint8 event;
  Uint8 padding1, padding2, padding3;
  Sint32 data1;
  Sint32 data2;
};

struct SDL_KeyboardEvent {
  Uint32 type;
  Uint32 timestamp;
  Uint32 windowID;
  Uint8 state;
  Uint8 repeat;
  Uint8 padding2, padding3;
  SDL_Keysym keysym;
};

struct SDL_TextInputEvent {
  Uint32 type;
  Uint32 timestamp;
  Uint32 windowID;
  char text[32];
};

// Unused here, but its pointers give SDL_Event its alignment.
struct SDL_UserEvent {
  Uint32 type;
  Uint32 timestamp;
  Uint32 windowID;
  Sint32 code;
  void* data1;
  void* data2;
};

union SDL_Event {
  Uint32 type;
  SDL_WindowEvent window;
  SDL_KeyboardEvent key;
  SDL_TextInputEvent text;
  SDL_UserEvent user;
  // The size SDL gives every event, whatever its kind.
  Uint8 padding[sizeof(void*) <= 8 ? 56 : sizeof(void*) == 16 ? 64 : 3 * sizeof(void*)];
};

// Audio.
using SDL_AudioDeviceID = Uint32;
using SDL_AudioFormat = Uint16;
using SDL_AudioCallback = void (*)(void* userdata, Uint8* stream, int len);
// Signed 16-bit samples in the machine's own byte order.
inline constexpr SDL_AudioFormat AUDIO_S16SYS = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 0x9010 : 0x8010;

struct SDL_AudioSpec {
  int freq;
  SDL_AudioFormat format;
  Uint8 channels;
  Uint8 silence;
  Uint16 samples;
  Uint16 padding;
  Uint32 size;
  SDL_AudioCallback callback;
  void* userdata;
};

// What SDL_GetWindowWMInfo tells of a window: under X11 its connection (an
// Xlib Display) and its X window. The union holds each system's fields; its
// size is that of the largest, which SDL pads to 64 bytes.
struct SDL_version {
  Uint8 major;
  Uint8 minor;
  Uint8 patch;
};
inline constexpr Uint32 SDL_SYSWM_X11 = 2;  // of SDL's enumeration SDL_SYSWM_TYPE

struct SDL_SysWMinfo {
  SDL_version version;  // the layout asked for: 2.0.0's will do for X11
  Uint32 subsystem;
  union {
    struct {
      void* display;
      unsigned long window;
    } x11;
    Uint8 dummy[64];
  } info;
};

// The functions, as SDL declares them. They are never called by these
// names (nothing links SDL2): sdl_library.h takes their types and finds the
// library's functions of the same names at run time.
SDL_bool SDL_SetHint(const char* name, const char* value);
int SDL_InitSubSystem(Uint32 flags);
void SDL_QuitSubSystem(Uint32 flags);
void SDL_Quit();
const char* SDL_GetError();
const char* SDL_GetCurrentVideoDriver();
int SDL_GetNumVideoDisplays();
int SDL_GetDisplayUsableBounds(int displayIndex, SDL_Rect* rect);
int SDL_GetDisplayBounds(int displayIndex, SDL_Rect* rect);
SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags);
void SDL_DestroyWindow(SDL_Window* window);
void SDL_SetWindowMinimumSize(SDL_Window* window, int min_w, int min_h);
void SDL_SetWindowSize(SDL_Window* window, int w, int h);
void SDL_GetWindowSize(SDL_Window* window, int* w, int* h);
void SDL_SetWindowPosition(SDL_Window* window, int x, int y);
void SDL_GetWindowPosition(SDL_Window* window, int* x, int* y);
int SDL_GetWindowDisplayIndex(SDL_Window* window);
Uint32 SDL_GetWindowFlags(SDL_Window* window);
int SDL_GetWindowBordersSize(SDL_Window* window, int* top, int* left, int* bottom, int* right);
void SDL_SetWindowTitle(SDL_Window* window, const char* title);
int SDL_SetWindowFullscreen(SDL_Window* window, Uint32 flags);
void SDL_ShowWindow(SDL_Window* window);
int SDL_ShowCursor(int toggle);
void SDL_StartTextInput();
SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags);
void SDL_DestroyRenderer(SDL_Renderer* renderer);
int SDL_GetRendererInfo(SDL_Renderer* renderer, SDL_RendererInfo* info);
int SDL_GetRendererOutputSize(SDL_Renderer* renderer, int* w, int* h);
int SDL_SetRenderTarget(SDL_Renderer* renderer, SDL_Texture* texture);
int SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a);
int SDL_RenderClear(SDL_Renderer* renderer);
int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect, const SDL_Rect* dstrect);
void SDL_RenderPresent(SDL_Renderer* renderer);
SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h);
void SDL_DestroyTexture(SDL_Texture* texture);
int SDL_SetTextureScaleMode(SDL_Texture* texture, SDL_ScaleMode scaleMode);
int SDL_LockTexture(SDL_Texture* texture, const SDL_Rect* rect, void** pixels, int* pitch);
void SDL_UnlockTexture(SDL_Texture* texture);
int SDL_PollEvent(SDL_Event* event);
void SDL_PumpEvents();
SDL_bool SDL_HasEvents(Uint32 minType, Uint32 maxType);
int SDL_WaitEventTimeout(SDL_Event* event, int timeout);
void SDL_Delay(Uint32 ms);
SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired,
                                      SDL_AudioSpec* obtained, int allowed_changes);
void SDL_CloseAudioDevice(SDL_AudioDeviceID dev);
void SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pause_on);
int SDL_QueueAudio(SDL_AudioDeviceID dev, const void* data, Uint32 len);
Uint32 SDL_GetQueuedAudioSize(SDL_AudioDeviceID dev);
SDL_bool SDL_GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info);
int SDL_ShowSimpleMessageBox(Uint32 flags, const char* title, const char* message, SDL_Window* window);

}  // namespace frontend
