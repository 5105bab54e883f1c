// The front ends' pure parts: placement on a 4:3 monitor, the terminal's
// answers, colour mapping and the image encodings; and a terminal that
// answers no query at all.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "frontend/beeper.h"
#include "frontend/geometry.h"
#include "frontend/terminal_caps.h"
#include "frontend/terminal_host.h"
#include "frontend/terminal_render.h"
#include "frontend/terminfo_colour.h"
#include "frontend/tmux_report.h"
#include "pc/machine.h"
#include "support/needs.h"

namespace {

using namespace frontend;

TEST(FrontendGeometry, ModeShapesOnAFourByThreeMonitor) {
  struct {
    int w, h;
    uint32_t ax, ay;
    bool square;
    int want_w, want_h;
  } cases[] = {
      {320, 200, 5, 6, false, 320, 240},  // 200 * 6 / 5
      {640, 400, 5, 6, false, 640, 480},     {640, 480, 1, 1, false, 640, 480},
      {320, 200, 5, 6, true, 320, 200},  // square pixels: the mode's own size
      {1280, 1024, 1, 1, false, 1280, 1024},
  };
  for (const auto& c : cases) {
    const Size s = display_shape(c.w, c.h, c.ax, c.ay, c.square);
    EXPECT_EQ(s.w, c.want_w) << c.w << "x" << c.h;
    EXPECT_EQ(s.h, c.want_h) << c.w << "x" << c.h;
  }
}

TEST(FrontendGeometry, FitCentresTheLargestRectangleOfTheShape) {
  struct {
    Size shape, area;
    Rect want;
  } cases[] = {
      {{320, 240}, {1920, 1080}, {240, 0, 1440, 1080}},  // pillar boxes of 240
      {{320, 240}, {1000, 1000}, {0, 125, 1000, 750}},   // letter boxes of 125
      {{320, 240}, {960, 720}, {0, 0, 960, 720}},
      {{320, 240}, {1, 1}, {0, 0, 1, 1}},  // a 1x1 window still holds a pixel
      {{320, 240}, {0, 0}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const Rect r = fit(c.shape, c.area);
    EXPECT_EQ(r.x, c.want.x);
    EXPECT_EQ(r.y, c.want.y);
    EXPECT_EQ(r.w, c.want.w);
    EXPECT_EQ(r.h, c.want.h);
  }
}

TEST(FrontendGeometry, SharpFactors) {
  // 320x200 shown 1440x1080: 4 times across (1280), 5 times down (1000), then smoothed.
  const Size k = sharp_factors(320, 200, {1440, 1080});
  EXPECT_EQ(k.w, 4);
  EXPECT_EQ(k.h, 5);
  const Size small = sharp_factors(1280, 1024, {100, 80});
  EXPECT_EQ(small.w, 1);
  EXPECT_EQ(small.h, 1);
}

TEST(FrontendGeometry, FirstWindowSize) {
  struct {
    Size shape;
    int scale;
    Size usable, want;
  } cases[] = {
      // 320x240 in 1152x921 of room: three times; --scale=2 gives twice.
      {{320, 240}, 0, {1152, 921}, {960, 720}},
      {{320, 240}, 2, {1152, 921}, {640, 480}},
      // 1280x1024 in 1152x921: fitted, not cut off (921 * 1280 / 1024 = 1151.25).
      {{1280, 1024}, 0, {1152, 921}, {1151, 921}},
      // --scale=N is the most, never more than fits: 640x480 three times is
      // 1920x1440, more than 1728x972 of room, so twice.
      {{640, 480}, 3, {1728, 972}, {1280, 960}},
      // Sixteen times 1280x1024 does not fit once, so fitted: 972 rows of
      // 1280 * 972 / 1024 = 1215 columns.
      {{1280, 1024}, 16, {1728, 972}, {1215, 972}},
  };
  for (const auto& c : cases) {
    const Size s = initial_window_size(c.shape, c.scale, c.usable);
    const std::string what = std::to_string(c.shape.w) + "x" + std::to_string(c.shape.h) + " scale " +
                             std::to_string(c.scale) + " in " + std::to_string(c.usable.w) + "x" +
                             std::to_string(c.usable.h);
    EXPECT_EQ(s.w, c.want.w) << what;
    EXPECT_EQ(s.h, c.want.h) << what;
  }
}

TEST(FrontendTerminalAnswers, PicksTheAnswersOutOfWhatCameBack) {
  const std::string bytes =
      "\x1b_Gi=31;OK\x1b\\"        // kitty graphics
      "\x1b[6;20;10t"              // cell 10 wide, 20 high
      "\x1b[4;600;800t"            // text area 800x600
      "\x1bP>|WezTerm 2024\x1b\\"  // XTVERSION
      "\x1b[?25;1$y\x1b[?7;2$y"    // cursor visible, autowrap off
      "\x1b[?62;4;22c";            // sixel among the attributes
  const TerminalAnswers a = parse_answers(bytes);
  EXPECT_TRUE(a.kitty_graphics);
  EXPECT_EQ(a.cell_w, 10);
  EXPECT_EQ(a.cell_h, 20);
  EXPECT_EQ(a.text_area_w, 800);
  EXPECT_EQ(a.text_area_h, 600);
  EXPECT_EQ(a.version, "WezTerm 2024");
  EXPECT_EQ(a.cursor_visible, std::optional<bool>(true));
  EXPECT_EQ(a.autowrap, std::optional<bool>(false));
  EXPECT_TRUE(a.has_sixel());
  EXPECT_TRUE(answers_complete(bytes));
}

TEST(FrontendTerminalAnswers, GarbageAndKeysAreSkipped) {
  const std::string bytes =
      std::string("abc\r\x1b[A\x1b[\x1b[?\x1b_Gi=31;ENOENT\x1b\\\x1b[6;0;0t\x01\xff", 36) + "\x1b[?1;2c";
  const TerminalAnswers a = parse_answers(bytes);
  EXPECT_FALSE(a.kitty_graphics);
  EXPECT_EQ(a.cell_w, 0);
  EXPECT_TRUE(a.device_attributes);
  EXPECT_FALSE(a.has_sixel()) << "2 is not sixel, and 1 is the class";
  EXPECT_FALSE(answers_complete("\x1b[?62;4"));
  EXPECT_FALSE(parse_answers("").device_attributes);
}

TEST(FrontendTerminalChoice, BestGraphicsForTheTerminal) {
  TerminalAnswers sixel;
  sixel.device_attributes = true;
  sixel.attributes = {62, 4};
  TerminalAnswers kitty = sixel;
  kitty.kitty_graphics = true;
  TerminalAnswers none;
  TerminalEnvironment plain{"xterm-256color", "", "", "", false, false};
  TerminalEnvironment truecolor{"xterm-256color", "", "", "truecolor", false, false};
  TerminalEnvironment iterm{"xterm-256color", "iTerm.app", "", "truecolor", false, false};
  TerminalEnvironment tmux{"screen", "", "", "truecolor", false, true};
  EXPECT_EQ(choose_graphics(plain, kitty), Graphics::kitty);
  EXPECT_EQ(choose_graphics(plain, sixel), Graphics::sixel);
  EXPECT_EQ(choose_graphics(iterm, none), Graphics::iterm);
  EXPECT_EQ(choose_graphics(truecolor, none), Graphics::blocks_truecolor);
  EXPECT_EQ(choose_graphics(plain, none), Graphics::blocks_256);
  EXPECT_EQ(choose_graphics(tmux, kitty), Graphics::sixel) << "inside tmux only what tmux itself shows";
  EXPECT_EQ(choose_graphics(tmux, none), Graphics::blocks_truecolor);
}

TEST(FrontendTerminalQueries, NoKittyQueryWhereItWouldShowAsText) {
  TerminalEnvironment linux_console{"linux", "", "", "", false, false};
  TerminalEnvironment xterm{"xterm", "", "", "", false, false};
  const std::string console = capability_queries(linux_console);
  EXPECT_EQ(console.find("\x1b_"), std::string::npos);
  EXPECT_EQ(console.find('$'), std::string::npos) << "no intermediate bytes for the Linux console";
  const std::string x = capability_queries(xterm);
  EXPECT_NE(x.find("\x1b_G"), std::string::npos);
  EXPECT_EQ(x.substr(x.size() - 3), "\x1b[c") << "device attributes last";
}

TEST(FrontendTerminalColours, Xterm256Indices) {
  struct {
    uint8_t r, g, b, want;
  } cases[] = {
      {0, 0, 0, 16},        {255, 255, 255, 231}, {255, 0, 0, 196},
      {0, 255, 0, 46},      {0, 0, 255, 21},      {95, 135, 175, 67},  // cube levels 1,2,3: 16 + 36 + 12 + 3
      {128, 128, 128, 244},                                            // grey 8 + 10 * 12
      {8, 8, 8, 232},
  };
  for (const auto& c : cases)
    EXPECT_EQ(int(xterm256(c.r, c.g, c.b)), int(c.want)) << int(c.r) << "," << int(c.g) << "," << int(c.b);
}

TEST(FrontendTerminalEncoding, Base64) {
  EXPECT_EQ(base64({}), "");
  EXPECT_EQ(base64({'M'}), "TQ==");
  EXPECT_EQ(base64({'M', 'a'}), "TWE=");
  EXPECT_EQ(base64({'M', 'a', 'n'}), "TWFu");
  EXPECT_EQ(base64({0xFF, 0xEF, 0xBE}), "/+++");
}

Frame two_by_two() {
  Frame f;
  f.mode = 0x13;
  f.width = 2;
  f.height = 2;
  f.pixels = {1, 2, 2, 1};
  f.rgb[1] = {255, 0, 0};
  f.rgb[2] = {0, 0, 255};
  return f;
}

TEST(FrontendTerminalEncoding, SixelWithTheFramesOwnColours) {
  // 2x2 pixels of colours 1 and 2: one band; colour 1 in rows 0 of column 0
  // and 1 of column 1: sixels 1 and 2, "@" and "A"; colour 2 the other way.
  const std::string s = sixel_image(two_by_two(), 2, 2);
  EXPECT_EQ(s, "\x1bP0;0;0q\"1;1;2;2#1;2;100;0;0#2;2;0;0;100#1@A$#2A@-\x1b\\");
}

TEST(FrontendTerminalEncoding, SixelRunsAreCounted) {
  Frame f;
  f.width = 8;
  f.height = 1;
  f.pixels.assign(8, 3);
  f.rgb[3] = {255, 255, 255};
  EXPECT_EQ(sixel_image(f, 8, 1), "\x1bP0;0;0q\"1;1;8;1#3;2;100;100;100#3!8@-\x1b\\");
}

TEST(FrontendTerminalEncoding, KittyChunksOf4096AndTheLastMarked) {
  const std::vector<uint8_t> png(4000, 0);  // 5336 base64 digits: two chunks
  const std::string s = kitty_image(png, 10, 5, 7);
  EXPECT_EQ(s.rfind("\x1b_Ga=T,f=100,q=2,C=1,p=1,i=7,c=10,r=5,m=1;", 0), 0u);
  EXPECT_NE(s.find("\x1b\\\x1b_Gm=0;"), std::string::npos);
  EXPECT_EQ(s.size(), std::string("\x1b_Ga=T,f=100,q=2,C=1,p=1,i=7,c=10,r=5,m=1;\x1b\\\x1b_Gm=0;\x1b\\").size() + 5336);
}

TEST(FrontendTerminalBlocks, RepaintSendsOnlyWhatChanged) {
  BlockPainter painter(true);
  CellGrid grid{2, 1, 10, 20};  // two cells, each two samples high
  Frame f = two_by_two();
  f.aspect_x = f.aspect_y = 1;  // square: 2x2 fills 2 cells across, 2 samples down
  const std::string first = painter.paint(f, true, grid, true);
  EXPECT_NE(first.find("\x1b[38;2;255;0;0m\x1b[48;2;0;0;255m\xe2\x96\x80"), std::string::npos) << first;
  EXPECT_TRUE(painter.paint(f, true, grid, false).empty()) << "nothing changed";
  f.pixels[1] = 1;  // the upper right sample turns red
  const std::string second = painter.paint(f, true, grid, false);
  EXPECT_EQ(second, "\x1b[1;2H\x1b[38;2;255;0;0m\x1b[48;2;255;0;0m\xe2\x96\x80\x1b[0m");
}

TEST(FrontendBeep, SquareWaveOf2200HzFor17Ms) {
  const std::vector<int16_t> s = square_wave(2200, 17, 48000, 1000);
  ASSERT_EQ(s.size(), 816u);  // 48000 * 17 / 1000
  // Half a period is 48000 / 4400 = 10.9 samples: 11 high, then low from 11 on.
  for (int i = 0; i < 11; ++i) EXPECT_EQ(s[size_t(i)], 1000) << i;
  EXPECT_EQ(s[11], -1000);
  EXPECT_EQ(s[21], -1000);
  EXPECT_EQ(s[22], 1000);  // 2 * 2200 * 22 / 48000 = 2.01
}

// A terminal (a pty) that never answers: the queries time out once, the
// blocks of 256 colours are used, and nothing is left in raw mode.
TEST(FrontendTerminalHost, ATerminalThatAnswersNothing) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  {
    Options options;
    options.display = Display::terminal;
    TerminalHost host(options, slave, slave);
    pc::Machine machine(pc::MachineConfig{}, host);
    EXPECT_TRUE(host.graphics() == Graphics::blocks_256 || host.graphics() == Graphics::blocks_truecolor)
        << graphics_name(host.graphics());
    termios raw{};
    ASSERT_EQ(tcgetattr(slave, &raw), 0);
    EXPECT_EQ(raw.c_lflag & ECHO, 0u) << "raw mode while the host lives";
    // Keys: Enter arrives as CR, a line feed counts as Enter, Ctrl-C is a stop.
    ASSERT_EQ(write(master, "x\r\n", 3), 3);
    EXPECT_EQ(host.wait_key(), std::optional<uint8_t>('x'));
    EXPECT_EQ(host.wait_key(), std::optional<uint8_t>('\r'));
    EXPECT_EQ(host.wait_key(), std::optional<uint8_t>('\r'));
    ASSERT_EQ(write(master, "\x03", 1), 1);
    EXPECT_FALSE(host.wait_key().has_value());
    EXPECT_TRUE(machine.stop_requested());
  }
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  close(master);
  close(slave);
}

}  // namespace

namespace frontend {
namespace {

// Lines as `tmux display-message -p` prints them for the format (tmux 3.3a
// in xterm, and a tmux with no client: no features).
TEST(TmuxReport, TheCursorFlagAndTheClientsRgbFeature) {
  const struct {
    const char* line;
    std::optional<bool> cursor;
    bool rgb;
  } cases[] = {
      {"vistaro 1 256,bpaste,ccolour,clipboard,cstyle,extkeys,focus,margins,mouse,rectfill,RGB,strikethrough,title\n",
       true, true},
      {"vistaro 0 256,bpaste,title\n", false, false},
      {"vistaro 1 \n", true, false},
      {"vistaro 0 RGB", false, true},
      {"vistaro 1 256,RGBX,xRGB\n", true, false},
      {"no server running on /tmp/tmux-0/default\n", std::nullopt, false},
      {"", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const TmuxReport r = parse_tmux_report(c.line);
    EXPECT_EQ(r.cursor_visible, c.cursor);
    EXPECT_EQ(r.rgb, c.rgb);
  }
  EXPECT_NE(std::string(kTmuxReportFormat).find("#{cursor_flag} #{client_termfeatures}"), std::string::npos);
}

// What the terminfo database says (infocmp -x): xterm-direct has RGB,
// xterm-256color and tmux-256color have neither RGB nor Tc.
TEST(TerminfoColour, TheEntrysRgbOrTcSaysTrueColour) {
  VISTARO_NEEDS(access("/usr/share/terminfo/x/xterm-direct", R_OK) == 0, "xterm-direct (package ncurses-term)");
  EXPECT_TRUE(terminfo_truecolor("xterm-direct"));
  EXPECT_FALSE(terminfo_truecolor("xterm-256color"));
  EXPECT_FALSE(terminfo_truecolor("tmux-256color"));
  EXPECT_FALSE(terminfo_truecolor("no-such-terminal-type"));
  EXPECT_FALSE(terminfo_truecolor(""));
  TerminalEnvironment direct{"xterm-direct", "", "", "", false, false, true};
  EXPECT_EQ(choose_graphics(direct, TerminalAnswers{}), Graphics::blocks_truecolor);
}

}  // namespace
}  // namespace frontend
