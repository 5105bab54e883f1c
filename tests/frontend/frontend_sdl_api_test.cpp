// The window's own declarations of SDL2 (sdl_api.h) against SDL's headers:
// every constant's value, every structure's size and fields, and the type
// of every function the window looks up in the library. A difference here
// would reach the library as a wrong argument or a misread event.
#include <SDL.h>
#include <SDL_syswm.h>

#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>

// SDL defines these as macros, which would replace the names of sdl_api.h:
// their values are kept, and the macros undefined, before it is included.
namespace real {
// The macros must be expanded here, while they are still defined; after the #undef lines below
// their names belong to sdl_api.h. A long long holds both the unsigned 32-bit flags and the plain
// int values without changing them.
constexpr long long init_audio = SDL_INIT_AUDIO, init_video = SDL_INIT_VIDEO;
constexpr long long windowpos_centered = SDL_WINDOWPOS_CENTERED;
constexpr long long enable = SDL_ENABLE, disable = SDL_DISABLE;
// AUDIO_S16SYS follows the byte order of the machine built for (the little-endian format on x86),
// so it is taken from SDL's headers and not written as a number.
constexpr long long audio_s16sys = AUDIO_S16SYS, scancode_mask = SDLK_SCANCODE_MASK;
// Each view points at a string literal, which lives as long as the program, so the text outlasts
// the macro that named it.
constexpr std::string_view hint_no_signal_handlers = SDL_HINT_NO_SIGNAL_HANDLERS;
constexpr std::string_view hint_videodriver = SDL_HINT_VIDEODRIVER;
constexpr std::string_view hint_framebuffer_acceleration = SDL_HINT_FRAMEBUFFER_ACCELERATION;
}  // namespace real
#undef SDL_INIT_AUDIO
#undef SDL_INIT_VIDEO
#undef SDL_WINDOWPOS_CENTERED
#undef SDL_ENABLE
#undef SDL_DISABLE
#undef AUDIO_S16SYS
#undef SDLK_SCANCODE_MASK
#undef SDL_HINT_NO_SIGNAL_HANDLERS
#undef SDL_HINT_VIDEODRIVER
#undef SDL_HINT_FRAMEBUFFER_ACCELERATION
// Xlib's, through SDL_syswm.h: they would replace names of GoogleTest's.
#undef None
#undef Bool

#include <gtest/gtest.h>

#include "frontend/sdl_api.h"
#include "frontend/sdl_library.h"

namespace {

// Our type for SDL's: the same type, but for the structures, the window,
// renderer and texture, and the enumerations, which are SDL's own.
template <class T>
struct Real {
  using type = T;
};
// The specialisations below call this on what is left after taking off one layer, so a type is
// translated from the outside in. For const frontend::SDL_Rect* the pointer comes off, then the
// const, then the structure becomes ::SDL_Rect, and both layers are put back: const ::SDL_Rect*.
template <class T>
using real_t = typename Real<T>::type;
// A pointer to a type without a mapping, such as void*, comes back unchanged. A function pointer
// lands here too: its pointee is a function type, which the R(A...) form translates.
template <class T>
struct Real<T*> {
  using type = real_t<T>*;
};
// Needed because a mapping for a structure does not match its const form: without this, const
// frontend::SDL_Rect would fall to the general template and stay ours.
template <class T>
struct Real<const T> {
  using type = const real_t<T>;
};
// Translates the result and each parameter on its own. A function with a C variable argument list
// does not match this form and would pass through untranslated.
template <class R, class... A>
struct Real<R(A...)> {
  using type = real_t<R>(real_t<A>...);
};
// A structure or enumeration added to sdl_api.h needs a line below, or a function or field that
// uses it compares as different. The specialisation must come before the first use of real_t on
// that type, so the list stands ahead of the tests.
#define VISTARO_SDL_SAME(name)  \
  template <>                   \
  struct Real<frontend::name> { \
    using type = ::name;        \
  };
// The window, renderer and texture are opaque in SDL's headers. That is enough here, since
// comparing types needs no complete definition.
VISTARO_SDL_SAME(SDL_Window)
VISTARO_SDL_SAME(SDL_Renderer)
VISTARO_SDL_SAME(SDL_Texture)
VISTARO_SDL_SAME(SDL_Rect)
VISTARO_SDL_SAME(SDL_RendererInfo)
VISTARO_SDL_SAME(SDL_Keysym)
VISTARO_SDL_SAME(SDL_WindowEvent)
VISTARO_SDL_SAME(SDL_KeyboardEvent)
VISTARO_SDL_SAME(SDL_TextInputEvent)
VISTARO_SDL_SAME(SDL_UserEvent)
VISTARO_SDL_SAME(SDL_Event)
VISTARO_SDL_SAME(SDL_AudioSpec)
VISTARO_SDL_SAME(SDL_version)
VISTARO_SDL_SAME(SDL_SysWMinfo)
VISTARO_SDL_SAME(SDL_bool)
VISTARO_SDL_SAME(SDL_ScaleMode)
#undef VISTARO_SDL_SAME

TEST(SdlApi, EveryFunctionTheWindowLooksUpHasSdlsType) {
// decltype only looks at the declarations, so no SDL function is called. The second pair of
// parentheses keeps the comma between the template arguments from splitting the argument of
// EXPECT_TRUE.
#define VISTARO_SDL_CHECK(name) \
  EXPECT_TRUE((std::is_same_v<real_t<decltype(frontend::SDL_##name)>, decltype(::SDL_##name)>)) << "SDL_" #name;
  // The list hands its names over without the SDL_ prefix, which the macro puts back. A function
  // added to the list is checked here with no other change.
  VISTARO_SDL_FUNCTIONS(VISTARO_SDL_CHECK)
#undef VISTARO_SDL_CHECK
}

TEST(SdlApi, EveryConstantHasSdlsValue) {
  struct Constant {
    const char* name;
    // Wider than either side, so a difference in sign is not lost: 0x80000000 as unsigned and as a
    // 32-bit int have the same bits but stay different numbers here.
    long long ours, sdls;
  };
// For names that SDL declares as enumerators. The :: picks SDL's and frontend:: ours, and #name
// keeps the spelling for the failure message.
#define C(name) \
  Constant { #name, static_cast < long long>(frontend::name), static_cast < long long>(::name) }
  // The rows written out are the constants that SDL has as macros: after the #undef there is no
  // ::name for C to find, so they take the values kept in real.
  const Constant constants[] = {
      {"SDL_INIT_AUDIO", frontend::SDL_INIT_AUDIO, real::init_audio},
      {"SDL_INIT_VIDEO", frontend::SDL_INIT_VIDEO, real::init_video},
      {"SDL_WINDOWPOS_CENTERED", frontend::SDL_WINDOWPOS_CENTERED, real::windowpos_centered},
      {"SDL_ENABLE", frontend::SDL_ENABLE, real::enable},
      {"SDL_DISABLE", frontend::SDL_DISABLE, real::disable},
      {"AUDIO_S16SYS", frontend::AUDIO_S16SYS, real::audio_s16sys},
      {"SDLK_SCANCODE_MASK", frontend::SDLK_SCANCODE_MASK, real::scancode_mask},
      C(SDL_FALSE),
      C(SDL_TRUE),
      C(SDL_WINDOW_FULLSCREEN),
      C(SDL_WINDOW_HIDDEN),
      C(SDL_WINDOW_RESIZABLE),
      C(SDL_WINDOW_MINIMIZED),
      C(SDL_WINDOW_MAXIMIZED),
      C(SDL_WINDOW_FULLSCREEN_DESKTOP),
      C(SDL_WINDOW_ALLOW_HIGHDPI),
      C(SDL_RENDERER_SOFTWARE),
      C(SDL_RENDERER_ACCELERATED),
      C(SDL_RENDERER_PRESENTVSYNC),
      C(SDL_TEXTUREACCESS_STREAMING),
      C(SDL_TEXTUREACCESS_TARGET),
      C(SDL_ScaleModeNearest),
      C(SDL_ScaleModeLinear),
      C(SDL_ScaleModeBest),
      C(SDL_PIXELFORMAT_ARGB8888),
      C(SDL_MESSAGEBOX_ERROR),
      C(SDL_FIRSTEVENT),
      C(SDL_LASTEVENT),
      C(SDL_QUIT),
      C(SDL_WINDOWEVENT),
      C(SDL_KEYDOWN),
      C(SDL_TEXTINPUT),
      C(SDL_MOUSEMOTION),
      C(SDL_RENDER_TARGETS_RESET),
      C(SDL_RENDER_DEVICE_RESET),
      C(SDL_WINDOWEVENT_SHOWN),
      C(SDL_WINDOWEVENT_EXPOSED),
      C(SDL_WINDOWEVENT_MOVED),
      C(SDL_WINDOWEVENT_RESIZED),
      C(SDL_WINDOWEVENT_SIZE_CHANGED),
      C(SDL_WINDOWEVENT_RESTORED),
      C(SDL_WINDOWEVENT_CLOSE),
      C(SDLK_BACKSPACE),
      C(SDLK_TAB),
      C(SDLK_RETURN),
      C(SDLK_ESCAPE),
      C(SDLK_a),
      C(SDLK_c),
      C(SDLK_z),
      C(SDLK_F5),
      C(SDLK_F11),
      C(SDLK_PAUSE),
      C(SDLK_KP_ENTER),
      C(SDLK_CANCEL),
      C(KMOD_CTRL),
      C(KMOD_ALT),
      C(SDL_SYSWM_X11),
  };
#undef C
  // EXPECT and not ASSERT, so that one run reports every constant that differs.
  for (const Constant& c : constants) EXPECT_EQ(c.ours, c.sdls) << c.name;
  // Compared as string_view, by characters; two plain char pointers would be compared by address.
  EXPECT_EQ(std::string_view(frontend::SDL_HINT_NO_SIGNAL_HANDLERS), real::hint_no_signal_handlers);
  EXPECT_EQ(std::string_view(frontend::SDL_HINT_VIDEODRIVER), real::hint_videodriver);
  EXPECT_EQ(std::string_view(frontend::SDL_HINT_FRAMEBUFFER_ACCELERATION), real::hint_framebuffer_acceleration);
}

// A field of ours has the type of SDL's, or where SDL's is an enumeration
// and ours a number, its underlying type.
template <class Ours, class Sdls>
constexpr bool same_field_type() {
  // The branch has to be if constexpr: underlying_type_t does not compile for a type that is not
  // an enumeration. A number of the right size but the other signedness still fails. Where both
  // are enumerations, the mapping through real_t decides.
  if constexpr (std::is_enum_v<Sdls> && !std::is_enum_v<Ours>)
    return std::is_same_v<Ours, std::underlying_type_t<Sdls>>;
  else
    return std::is_same_v<real_t<Ours>, Sdls>;
}

// SDL reads and fills these structures through pointers, by its own layout. The size matters as
// much as the fields in use: SDL writes a whole event, which would run past the end of a smaller
// one.
TEST(SdlApi, EveryStructureHasSdlsSizeAndFields) {
  struct Layout {
    const char* name;
    // A size, an alignment or an offset in bytes, depending on the macro that made the row.
    size_t ours, sdls;
    bool same_type;
  };
// Sizes and alignments have no field type to compare, so their rows carry true.
#define SIZE(type) \
  Layout { "sizeof " #type, sizeof(frontend::type), sizeof(::type), true }
// Equal sizes do not mean equal alignment: four 4-byte fields and two 8-byte ones both take 16
// bytes.
#define ALIGN(type) \
  Layout { "alignof " #type, alignof(frontend::type), alignof(::type), true }
// In SDL_Rect, with four ints, x, y, w and h must lie at 0, 4, 8 and 12. The offset alone would
// miss two fields of one size but different types, hence the type check beside it.
#define FIELD(type, field)                                                            \
  Layout {                                                                            \
#type "::" #field, offsetof(frontend::type, field), offsetof(::type, field),      \
        same_field_type < decltype(frontend::type::field), decltype(::type::field)>() \
  }
  // SDL_Event is a union in SDL, so its members all lie at offset 0 and the type check is what
  // tells them apart. In the X11 rows, display asks that SDL's field is a pointer, and window that
  // both types are the same.
  const Layout layouts[] = {
      SIZE(SDL_Rect),
      ALIGN(SDL_Rect),
      FIELD(SDL_Rect, x),
      FIELD(SDL_Rect, y),
      FIELD(SDL_Rect, w),
      FIELD(SDL_Rect, h),
      SIZE(SDL_RendererInfo),
      ALIGN(SDL_RendererInfo),
      FIELD(SDL_RendererInfo, name),
      FIELD(SDL_RendererInfo, flags),
      FIELD(SDL_RendererInfo, num_texture_formats),
      FIELD(SDL_RendererInfo, texture_formats),
      FIELD(SDL_RendererInfo, max_texture_width),
      FIELD(SDL_RendererInfo, max_texture_height),
      SIZE(SDL_Keysym),
      ALIGN(SDL_Keysym),
      FIELD(SDL_Keysym, scancode),
      FIELD(SDL_Keysym, sym),
      FIELD(SDL_Keysym, mod),
      FIELD(SDL_Keysym, unused),
      SIZE(SDL_WindowEvent),
      ALIGN(SDL_WindowEvent),
      FIELD(SDL_WindowEvent, type),
      FIELD(SDL_WindowEvent, timestamp),
      FIELD(SDL_WindowEvent, windowID),
      FIELD(SDL_WindowEvent, event),
      FIELD(SDL_WindowEvent, data1),
      FIELD(SDL_WindowEvent, data2),
      SIZE(SDL_KeyboardEvent),
      ALIGN(SDL_KeyboardEvent),
      FIELD(SDL_KeyboardEvent, type),
      FIELD(SDL_KeyboardEvent, timestamp),
      FIELD(SDL_KeyboardEvent, windowID),
      FIELD(SDL_KeyboardEvent, state),
      FIELD(SDL_KeyboardEvent, repeat),
      FIELD(SDL_KeyboardEvent, keysym),
      SIZE(SDL_TextInputEvent),
      ALIGN(SDL_TextInputEvent),
      FIELD(SDL_TextInputEvent, type),
      FIELD(SDL_TextInputEvent, timestamp),
      FIELD(SDL_TextInputEvent, windowID),
      FIELD(SDL_TextInputEvent, text),
      SIZE(SDL_UserEvent),
      ALIGN(SDL_UserEvent),
      FIELD(SDL_UserEvent, type),
      FIELD(SDL_UserEvent, timestamp),
      FIELD(SDL_UserEvent, windowID),
      FIELD(SDL_UserEvent, code),
      FIELD(SDL_UserEvent, data1),
      FIELD(SDL_UserEvent, data2),
      SIZE(SDL_Event),
      ALIGN(SDL_Event),
      FIELD(SDL_Event, type),
      FIELD(SDL_Event, window),
      FIELD(SDL_Event, key),
      FIELD(SDL_Event, text),
      FIELD(SDL_Event, user),
      SIZE(SDL_AudioSpec),
      ALIGN(SDL_AudioSpec),
      FIELD(SDL_AudioSpec, freq),
      FIELD(SDL_AudioSpec, format),
      FIELD(SDL_AudioSpec, channels),
      FIELD(SDL_AudioSpec, silence),
      FIELD(SDL_AudioSpec, samples),
      FIELD(SDL_AudioSpec, size),
      FIELD(SDL_AudioSpec, callback),
      FIELD(SDL_AudioSpec, userdata),
      SIZE(SDL_version),
      FIELD(SDL_version, major),
      FIELD(SDL_version, minor),
      FIELD(SDL_version, patch),
      SIZE(SDL_SysWMinfo),
      ALIGN(SDL_SysWMinfo),
      FIELD(SDL_SysWMinfo, version),
      FIELD(SDL_SysWMinfo, subsystem),
      // The X11 fields, an Xlib Display* and Window (an XID) in SDL's.
      {"SDL_SysWMinfo::info.x11.display", offsetof(frontend::SDL_SysWMinfo, info.x11.display),
       offsetof(::SDL_SysWMinfo, info.x11.display),
       std::is_pointer_v<decltype(std::declval<::SDL_SysWMinfo>().info.x11.display)>},
      {"SDL_SysWMinfo::info.x11.window", offsetof(frontend::SDL_SysWMinfo, info.x11.window),
       offsetof(::SDL_SysWMinfo, info.x11.window),
       std::is_same_v<decltype(std::declval<frontend::SDL_SysWMinfo>().info.x11.window),
                      decltype(std::declval<::SDL_SysWMinfo>().info.x11.window)>},
  };
#undef SIZE
#undef ALIGN
#undef FIELD
  for (const Layout& l : layouts) {
    EXPECT_EQ(l.ours, l.sdls) << l.name;
    EXPECT_TRUE(l.same_type) << "the type of " << l.name;
  }
  // These two are plain number types with no mapping in Real, so they are compared directly; the
  // same width with another sign would fail.
  EXPECT_TRUE((std::is_same_v<frontend::SDL_AudioDeviceID, ::SDL_AudioDeviceID>));
  EXPECT_TRUE((std::is_same_v<frontend::SDL_Keycode, ::SDL_Keycode>));
}

}  // namespace
