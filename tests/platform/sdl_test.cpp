/*
 * Checks the SDL host from its parts up to the whole window. The first tests call the key map, the
 * layout and the speaker directly, with tables of input and expected output. The window tests push
 * made-up events into SDL's queue; these reach the machine when the program polls, through kbhit,
 * getch or the mouse driver's function 3, so a poll has to stand between an event and the check of
 * its effect. Timed tests wait in loops with a deadline, as the host need not draw or look for
 * input at every poll.
 */
#include "platform/sdl/sdlhost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/bios.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/mouse.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/layout.h"
#include "platform/sdl/speaker.h"
#include "platform/videocard.h"

namespace {

// Scan, Sym and Mod describe the key press as SDL reports it; What and Code are the action
// expected from MapKey. Code is 0 where the action carries no key.
struct KeyCase {
  SDL_Scancode Scan;
  SDL_Keycode Sym;
  uint16_t Mod;
  KeyAction::Kind What;
  uint8_t Code;
};

TEST(SdlKeyMap, KeysBecomeDosCodes) {
  // Alt combinations go by the place of the key and not by its letter, as the row with 0x447
  // shows: the same scancode gives 45 on both layouts. Keys that produce text map to None, or they
  // would arrive twice, once as a key and once as text.
  const KeyCase cases[] = {
      {SDL_SCANCODE_RETURN, SDLK_RETURN, 0, KeyAction::Key, 13},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, KeyAction::Key, 13},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, KeyAction::Key, 27},
      {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, KeyAction::Key, 9},
      {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, KeyAction::Key, 8},
      {SDL_SCANCODE_UP, SDLK_UP, 0, KeyAction::Extended, 72},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, 0, KeyAction::Extended, 75},
      {SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_LSHIFT, KeyAction::Extended, 77},
      {SDL_SCANCODE_DOWN, SDLK_DOWN, 0, KeyAction::Extended, 80},
      {SDL_SCANCODE_HOME, SDLK_HOME, 0, KeyAction::Extended, 71},
      {SDL_SCANCODE_END, SDLK_END, 0, KeyAction::Extended, 79},
      {SDL_SCANCODE_DELETE, SDLK_DELETE, 0, KeyAction::Extended, 83},
      {SDL_SCANCODE_F1, SDLK_F1, 0, KeyAction::Extended, 59},
      {SDL_SCANCODE_X, SDLK_x, KMOD_LALT, KeyAction::Extended, 45},
      {SDL_SCANCODE_X, 0x447, KMOD_LALT, KeyAction::Extended, 45},  // Alt+Ч on a Russian layout
      {SDL_SCANCODE_Q, SDLK_q, KMOD_LALT, KeyAction::Extended, 16},
      {SDL_SCANCODE_1, SDLK_1, KMOD_LALT, KeyAction::Extended, 120},
      {SDL_SCANCODE_X, SDLK_x, KMOD_RALT, KeyAction::None, 0},  // AltGr types, it is no Alt
      {SDL_SCANCODE_X, SDLK_x, 0, KeyAction::None, 0},          // letters come as text
      {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, KeyAction::FullScreen, 0},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT, KeyAction::FullScreen, 0},
      {SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, KeyAction::Break, 0},
      {SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_RCTRL, KeyAction::Break, 0},
      {SDL_SCANCODE_PAUSE, SDLK_PAUSE, 0, KeyAction::None, 0},
      // The keypad with NumLock off: the grey keys.
      {SDL_SCANCODE_KP_8, SDLK_KP_8, 0, KeyAction::Extended, 72},
      {SDL_SCANCODE_KP_2, SDLK_KP_2, 0, KeyAction::Extended, 80},
      {SDL_SCANCODE_KP_4, SDLK_KP_4, 0, KeyAction::Extended, 75},
      {SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_LSHIFT, KeyAction::Extended, 77},
      {SDL_SCANCODE_KP_7, SDLK_KP_7, 0, KeyAction::Extended, 71},
      {SDL_SCANCODE_KP_1, SDLK_KP_1, 0, KeyAction::Extended, 79},
      {SDL_SCANCODE_KP_9, SDLK_KP_9, 0, KeyAction::Extended, 73},
      {SDL_SCANCODE_KP_3, SDLK_KP_3, 0, KeyAction::Extended, 81},
      {SDL_SCANCODE_KP_0, SDLK_KP_0, 0, KeyAction::Extended, 82},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0, KeyAction::Extended, 83},
      {SDL_SCANCODE_KP_5, SDLK_KP_5, 0, KeyAction::None, 0},
      // With NumLock on: digits and the point, as text.
      {SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, KeyAction::None, 0},
      {SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM, KeyAction::None, 0},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, KeyAction::None, 0},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, KeyAction::Key, 13},
  };
  for (const KeyCase& c : cases) {
    const KeyAction a = MapKey(c.Scan, c.Sym, c.Mod);
    EXPECT_EQ(a.What, c.What) << SDL_GetScancodeName(c.Scan) << " mod " << c.Mod;
    EXPECT_EQ(a.Code, c.Code) << SDL_GetScancodeName(c.Scan) << " mod " << c.Mod;
  }
}

struct TextCase {
  const char* Utf8;
  const char* Cp866;
};

TEST(SdlKeyMap, TypedTextBecomesCodePage866) {
  // A character that code page 866 lacks becomes a question mark. Control characters are dropped,
  // since Tab already comes as a key press with code 9.
  const TextCase cases[] = {{"a", "a"},
                            {"Z", "Z"},
                            {"ж", "\xA6"},
                            {"Ж", "\x86"},
                            {"ё", "\xF1"},
                            {"Ё", "\xF0"},
                            {"при", "\xAF\xE0\xA8"},
                            {"№", "\xFC"},
                            {"€", "?"},
                            {"\t", ""},
                            {"\x7F", ""},
                            {"1.5", "1.5"}};
  for (const TextCase& c : cases) EXPECT_EQ(MapText(c.Utf8), c.Cp866) << c.Utf8;
}

TEST(SdlKeyMap, ModifiersBecomeTheFlagByte) {
  EXPECT_EQ(KeyFlags(0), 0);
  EXPECT_EQ(KeyFlags(KMOD_LSHIFT), kShiftLeft);
  EXPECT_EQ(KeyFlags(KMOD_RSHIFT | KMOD_LALT), kShiftRight | kAlt);
  EXPECT_EQ(KeyFlags(KMOD_RALT), 0) << "AltGr";
  EXPECT_EQ(KeyFlags(KMOD_SCROLL | KMOD_LCTRL), kScrollLock | kCtrl);
}

struct FitCase {
  int DW, DH, W, H;
  int Scale, X, Y;
};

TEST(SdlLayout, LargestWholeScaleCentred) {
  // The smaller of the two whole quotients is the scale: 2560 / 640 = 4 but 1440 / 480 = 3, so 3.
  // The rest is halved for the margins: (2560 - 3 * 640) / 2 = 320. A text screen of 400 lines in
  // 960 leaves (960 - 800) / 2 = 80 above it.
  const FitCase cases[] = {{1280, 960, 640, 480, 2, 0, 0},    {1300, 1000, 640, 480, 2, 10, 20},
                           {2560, 1440, 640, 480, 3, 320, 0}, {700, 500, 640, 480, 1, 30, 10},
                           {1280, 960, 640, 400, 2, 0, 80},   {640, 480, 640, 480, 1, 0, 0}};
  for (const FitCase& c : cases) {
    const Layout l = Fit(c.DW, c.DH, c.W, c.H);
    EXPECT_EQ(l.Scale, c.Scale) << c.DW << "x" << c.DH;
    EXPECT_EQ(l.X, c.X) << c.DW << "x" << c.DH;
    EXPECT_EQ(l.Y, c.Y) << c.DW << "x" << c.DH;
  }
}

TEST(SdlLayout, DrawablePixelsToScreenPixelsClamped) {
  const Layout l = Fit(1300, 1000, 640, 480);  // scale 2 at (10, 20)
  int x, y;
  l.ToScreen(10, 20, 640, 480, x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // (211 - 10) / 2 and (121 - 20) / 2 are rounded down to 100 and 50, so both drawable pixels of a
  // screen pixel lead back to it.
  l.ToScreen(211, 121, 640, 480, x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
  l.ToScreen(-50, 5000, 640, 480, x, y);  // outside the window while a button is held
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 479);
}

// A screen pixel put back into the drawable lands in the middle of that pixel, at every scale.
TEST(SdlLayout, ScreenPixelsToDrawablePixelsAndBack) {
  // The scales are 1, 2 and 3. At scale 3 the margin is (2000 - 1920) / 2 = 40, so column 321 goes
  // to 40 + 963 + 1 = 1004, and (1004 - 40) / 3 gives 321 again.
  for (const Layout& l :
       {Fit(640, 480, 640, 480), Fit(1300, 1000, 640, 480), Fit(2000, 1500, 640, 400)}) {
    for (const auto& [x, y] : {std::pair{0, 0}, {639, 399}, {321, 123}}) {
      int px, py, bx, by;
      l.ToDrawable(x, y, px, py);
      l.ToScreen(px, py, 640, 480, bx, by);
      EXPECT_EQ(bx, x) << "scale " << l.Scale;
      EXPECT_EQ(by, y) << "scale " << l.Scale;
      EXPECT_EQ(px, l.X + x * l.Scale + l.Scale / 2);
    }
  }
}

TEST(SdlSpeaker, BeepStartsAndEndsWithoutAJump) {
  Speaker s;
  std::vector<float> out(4410);
  // Frequency 0 stands for silence. The second call goes on from the level the first one left, so
  // the fade-out crosses the border between two buffers.
  s.Fill(out.data(), 2205, 800);
  s.Fill(out.data() + 2205, 2205, 0);
  // Full loudness is 0.25 and is reached over 5 ms. At a rate of 44100, for instance, that is
  // 220.5 samples and a step of about 0.0011. The 1e-6 added below allows for rounding to float.
  const double ramp = 0.25 / (0.005 * s.Rate);  // the largest change of level per sample
  EXPECT_LE(std::fabs(out[0]), ramp + 1e-6);
  float peak = 0;
  for (int i = 0; i < 2205; ++i) peak = std::max(peak, std::fabs(out[i]));
  EXPECT_NEAR(peak, 0.25, 1e-6) << "the tone sounds";
  // Apart from the square wave's own edges, the loudness only moves by the ramp.
  for (size_t i = 1; i < out.size(); ++i)
    EXPECT_LE(std::fabs(std::fabs(out[i]) - std::fabs(out[i - 1])), ramp + 1e-6) << i;
  // Exactly zero is required, because a small rest of the level would leave a constant offset in
  // the output.
  EXPECT_EQ(out.back(), 0.0f);
  EXPECT_EQ(s.Level, 0.0);
}

TEST(SdlSpeaker, HalfPeriodsFollowTheFrequency) {
  Speaker s;
  s.Rate = 8000;
  std::vector<float> out(8000);
  s.Fill(out.data(), 8000, 400);
  int signChanges = 0;
  // At 8000 samples a second a half period of 400 Hz lasts 10 samples. The first 1000 samples are
  // left out, so 7000 / 10 = 700 changes of sign remain, give or take 2 at the ends.
  for (size_t i = 1000; i < out.size(); ++i) signChanges += (out[i] > 0) != (out[i - 1] > 0);
  EXPECT_NEAR(signChanges, 2 * 400 * 7 / 8, 2);
}

// Queues a key press without a release. SDL copies the event, so the local one may go. Nothing
// reaches the machine until the host is polled, and letters need a Text event as well.
void Key(SDL_Scancode scan, SDL_Keycode sym, uint16_t mod) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = scan;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

// The window, on SDL's offscreen driver in the test runs.
class Window : public testing::Test {
protected:
  void SetUp() override {
    // The host is built on pc at scale 2, which the coordinates in these tests rely on. The driver
    // call below then resets the mouse, so that every test starts with the arrow in the centre and
    // without limits.
    host = std::make_unique<SdlHost>(pc, 2);
    ASSERT_TRUE(host->HasWindow()) << host->ScreenError();
    REGS r;
    r.ax = 0;
    int33(r);
  }
  void TearDown() override { host.reset(); }
  static void Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event was zeroed and the last byte is not copied over, so the text stays terminated even
    // when it is cut.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
  }
  // The coordinates are window pixels: at scale 2 the point (201, 101) is screen pixel (100, 50)
  // on a 640x480 screen.
  static void Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
  }
  static void Button(Uint8 button, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  static std::vector<int> Keys() {
    // An extended key gives two entries, 0 and then its code. The loop also lets the host take the
    // queued events, and it leaves the keyboard empty.
    std::vector<int> keys;
    while (kbhit()) keys.push_back(getch());
    return keys;
  }
  // Stands before host, so that the machine is built first and ends last.
  Machine pc;
  std::unique_ptr<SdlHost> host;
};

TEST_F(Window, OpensAtTheGivenScaleAndCanTakeKeys) {
  int w, h;
  SDL_GetWindowSize(host->NativeWindow(), &w, &h);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 960);
  EXPECT_EQ(host->ScreenError(), nullptr);
  EXPECT_TRUE(KeyCanCome());
  EXPECT_EQ(&CurrentHost(), host.get());
}

TEST_F(Window, KeysAndTextArriveAsDosCodes) {
  Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0);
  Key(SDL_SCANCODE_UP, SDLK_UP, 0);
  // This press adds nothing to the result; the 'a' comes from the Text event after it.
  Key(SDL_SCANCODE_A, SDLK_a, 0);
  Text("a");
  Text("ж");
  Key(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0);
  EXPECT_EQ(Keys(), (std::vector<int>{27, 0, 72, 'a', 0xA6, 13}));
}

// With NumLock off a keypad key is a grey key and types nothing; with NumLock on it types.
TEST_F(Window, KeypadKeysFollowNumLock) {
  Key(SDL_SCANCODE_KP_4, SDLK_KP_4, 0);
  Key(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0);
  Key(SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NUM);
  Text("4");
  Key(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM);
  Text(".");
  EXPECT_EQ(Keys(), (std::vector<int>{0, 75, 0, 83, '4', '.'}));
}

TEST_F(Window, AltKeysTakeTheirTextAlong) {
  Key(SDL_SCANCODE_X, SDLK_x, KMOD_LALT);
  Text("x");
  // The text after Alt+X is swallowed, or the program would get an extra 'x'. The next press has
  // to end that, which the 'b' proves.
  Key(SDL_SCANCODE_B, SDLK_b, 0);
  Text("b");
  EXPECT_EQ(Keys(), (std::vector<int>{0, 45, 'b'}));
}

TEST_F(Window, AltEnterTogglesFullScreenAndBackWithoutAKey) {
  int w0, h0;
  SDL_GetWindowSize(host->NativeWindow(), &w0, &h0);
  Key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
  // The poll is what carries out the toggle, so it has to come before FullScreen is asked. It also
  // shows that Enter did not reach the program.
  EXPECT_EQ(kbhit(), 0);
  EXPECT_TRUE(host->FullScreen());
  Key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
  EXPECT_EQ(kbhit(), 0);
  EXPECT_FALSE(host->FullScreen());
  int w, h;
  SDL_GetWindowSize(host->NativeWindow(), &w, &h);
  EXPECT_EQ(w, w0);
  EXPECT_EQ(h, h0);
}

TEST_F(Window, ModifierKeysSetTheFlagByte) {
  Key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
  // Called for its effect: the host takes the event and sets the flags. The result does not
  // matter.
  kbhit();
  EXPECT_EQ(BiosKeyFlags(), kShiftLeft);
  // The zeroed event carries no modifiers, as SDL reports it once the key is up.
  SDL_Event e{};
  e.type = SDL_KEYUP;
  e.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
  SDL_PushEvent(&e);
  kbhit();
  EXPECT_EQ(BiosKeyFlags(), 0);
}

TEST_F(Window, MouseFollowsOneToOneAtScaleTwo) {
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  Motion(201, 101);
  REGS r;
  r.ax = 3;
  int33(r);
  EXPECT_EQ(r.cx, 100);
  EXPECT_EQ(r.dx, 50);
  Motion(5000, -20);  // reported outside the window while a button is held
  r.ax = 3;
  int33(r);
  EXPECT_EQ(r.cx, 639);
  EXPECT_EQ(r.dx, 0);
  closegraph();  // the text screen is 640x400 in the window, the mouse still 640x480
  // The text screen begins 80 pixels down, so this is its line (480 - 80) / 2 = 200 of 400.
  // Stretched to the mouse's 480 lines that makes 240.
  Motion(640, 80 + 400);
  r.ax = 3;
  int33(r);
  EXPECT_EQ(r.cx, 320);
  EXPECT_EQ(r.dx, 240);
}

TEST_F(Window, MouseLimitsHold) {
  REGS r;
  r.ax = 7, r.cx = 100, r.dx = 200;
  int33(r);
  r.ax = 8, r.cx = 50, r.dx = 60;
  int33(r);
  // Column 1000 / 2 = 500 lies beyond the limit of 200 and the line beyond 60, so the arrow stops
  // at both upper limits; the move to (0, 0) tests the lower ones.
  Motion(1000, 900);
  r.ax = 3;
  int33(r);
  EXPECT_EQ(r.cx, 200);
  EXPECT_EQ(r.dx, 60);
  Motion(0, 0);
  r.ax = 3;
  int33(r);
  EXPECT_EQ(r.cx, 100);
  EXPECT_EQ(r.dx, 50);
}

// The real pointer goes where the program puts the arrow, so that the next real move goes on
// from there: a move of 2 pixels after the arrow was put at (500, 300) ends at (502, 302).
TEST_F(Window, ARealMoveGoesOnFromWhereTheProgramPutThePointer) {
  struct Case {
    const char* Name;
    REGS Call;  // the driver call that puts the arrow at (500, 300)
  };
  REGS move, limitX, limitY;
  move.ax = 4, move.cx = 500, move.dx = 300;
  limitX.ax = 7, limitX.cx = 500, limitX.dx = 639;
  limitY.ax = 8, limitY.cx = 300, limitY.dx = 479;
  for (const Case& c : {Case{"SetMouseCoo", move}, Case{"limits", limitX}}) {
    SCOPED_TRACE(c.Name);
    // The reset lifts the limits and centres the arrow, so a case does not depend on the one
    // before it.
    REGS r;
    r.ax = 0;
    int33(r);
    r.ax = 3;
    int33(r);          // the host follows the reset
    Motion(201, 101);  // the real pointer at (100, 50), over the window
    r.ax = 3;
    int33(r);
    ASSERT_EQ(r.cx, 100);
    r = c.Call;
    int33(r);
    if (c.Call.ax == 7) {
      r = limitY;
      int33(r);
    }
    r.ax = 3;
    int33(r);  // the host follows the placement
    int wx, wy;
    SDL_GetMouseState(&wx, &wy);  // where the window system has the real pointer now
    // Starting from SDL's own position makes the test depend on the pointer having been moved.
    // Column 500 covers window columns 1000 and 1001; 4 more give 1004 or 1005, and half of either
    // is 502.
    Motion(wx + 4, wy + 4);       // the user moves it by 2 screen pixels at scale 2
    r.ax = 3;
    int33(r);
    EXPECT_EQ(r.cx, 502);
    EXPECT_EQ(r.dx, 302);
  }
}

// A pointer outside the window stays where it is.
TEST_F(Window, APointerOutsideTheWindowIsNotMoved) {
  Motion(201, 101);
  SDL_Event leave{};
  leave.type = SDL_WINDOWEVENT;
  leave.window.event = SDL_WINDOWEVENT_LEAVE;
  SDL_PushEvent(&leave);
  REGS r;
  // This poll lets the host take the move and the leaving before the program places the arrow.
  // Without it the host would still count the pointer as inside.
  r.ax = 3;
  int33(r);
  int before[2];
  SDL_GetMouseState(&before[0], &before[1]);
  r.ax = 4, r.cx = 500, r.dx = 300;
  int33(r);
  // Gives the host its chance to follow the placement, so that an unwanted move would show in the
  // second reading.
  r.ax = 3;
  int33(r);
  int after[2];
  SDL_GetMouseState(&after[0], &after[1]);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[1]);
  EXPECT_EQ(r.cx, 500) << "the arrow is where the program put it";
}

// Without a sound card the sound library's complaints do not reach the user.
TEST(WindowSound, NoWordWithoutASoundCard) {
  // Copied into a string, because the setenv below may invalidate the pointer that SDL_getenv
  // returned.
  const std::string before = SDL_getenv("SDL_AUDIODRIVER") ? SDL_getenv("SDL_AUDIODRIVER") : "";
  setenv("SDL_AUDIODRIVER", "alsa", 1);  // the one that complains about a missing card
  testing::internal::CaptureStderr();
  {
    // The host ends inside this block, before the capture does, so complaints made while closing
    // the sound count too.
    Machine pc;
    SdlHost host(pc, 1);
    EXPECT_TRUE(host.HasWindow());
  }
  const std::string printed = testing::internal::GetCapturedStderr();
  if (before.empty())
    unsetenv("SDL_AUDIODRIVER");
  else
    setenv("SDL_AUDIODRIVER", before.c_str(), 1);
  EXPECT_EQ(printed, "");
}

TEST_F(Window, AClickWithinOnePollIsSeenDownAndUp) {
  // Both events are queued before the first poll. The driver then has to spread them out: the
  // press for kPollsPerChange polls, the release for as many.
  Button(SDL_BUTTON_LEFT, true, 20, 20);
  Button(SDL_BUTTON_LEFT, false, 20, 20);
  std::vector<int> seen;
  for (int i = 0; i < 2 * kPollsPerChange; ++i) {
    REGS r;
    r.ax = 3;
    int33(r);
    seen.push_back(r.bx);
  }
  std::vector<int> want(kPollsPerChange, 1);
  // The new elements are filled with 0 and the ones already there are kept.
  want.resize(2 * kPollsPerChange, 0);
  EXPECT_EQ(seen, want);
}

// Switches the card into the direct-colour mode of a rendering.
void PictureMode() {
  REGS r;
  r.ax = 0x4F02;
  r.bx = 0x112;
  int10(r);
  ASSERT_EQ(r.ax, 0x004F);
}

TEST_F(Window, APictureShowsAfterAWhileNotAsItsFirstRow) {
  host->Redraw();
  SDL_Delay(150);  // the desktop stood still for a while before the rendering began
  // Read after the wait, so that what follows is counted from here. A host that went by the time
  // since its last drawing alone would draw at the first poll after the switch.
  const uint32_t before = host->Redraws;
  PictureMode();
  for (int row = 0; row < 50; ++row) {
    pokeb(0xA000, uint16_t(row * 3), 0xFF);
    kbhit();  // the frame loop's test after a row
  }
  EXPECT_EQ(host->Redraws, before) << "the switch into the mode and the first rows were drawn";
  const uint64_t until = SDL_GetTicks64() + 2000;
  // The loop ends at the first drawing, so the count has to be exactly one higher. Writing and
  // polling go on meanwhile, as in a rendering that continues.
  while (host->Redraws == before && SDL_GetTicks64() < until) {
    pokeb(0xA000, 0, 0x7F);
    kbhit();
  }
  EXPECT_EQ(host->Redraws, before + 1) << "the growing picture was not shown within 2 s";
}

TEST_F(Window, AKeyPressedDuringAPictureIsSeenByTheNextTests) {
  PictureMode();
  for (int row = 0; row < 1000; ++row) EXPECT_EQ(kbhit(), 0);
  Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0);
  const uint64_t until = SDL_GetTicks64() + 2000;
  // The key may be found some polls later, as the host need not look into SDL's queue at every
  // test of a row. kbhit leaves the key in place, so it can be asked again before getch takes it.
  while (!kbhit() && SDL_GetTicks64() < until) {
  }
  ASSERT_EQ(kbhit(), 1) << "the key did not arrive within 2 s";
  EXPECT_EQ(getch(), 27);
}

TEST_F(Window, ShowsTheScreenAtScaleTwo) {
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  putpixel(10, 5, 12);
  host->Redraw();
  uint8_t rgb[3 * 4];
  // Screen pixel (10, 5) covers the window pixels from (20, 10) to (21, 11), as the 640x480 screen
  // fills the window without margins. Four pixels of 3 bytes make the 12 bytes of the buffer, with
  // 6 to a row.
  const SDL_Rect at{20, 10, 2, 2};
  ASSERT_EQ(SDL_RenderReadPixels(SDL_GetRenderer(host->NativeWindow()), &at, SDL_PIXELFORMAT_RGB24,
                                 rgb, 6),
            0)
      << SDL_GetError();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rgb[3 * i], 0xFF);
    EXPECT_EQ(rgb[3 * i + 1], 0x55);
    EXPECT_EQ(rgb[3 * i + 2], 0x55);
  }
  EXPECT_EQ(host->Placement().Scale, 2);
}

// The desktop back after a picture: the window shows it at once, though it was drawn a moment
// ago, and the input queued until then reaches the machine.
TEST_F(Window, ShowScreenNowDrawsAtOnceAndTakesTheQueuedInput) {
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  host->Redraw();
  // The pixel and the key come after this drawing, so neither can be accounted for by it.
  const uint32_t before = host->Redraws;
  putpixel(10, 5, 12);
  Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0);
  ShowScreenNow();
  EXPECT_EQ(host->Redraws, before + 1);
  uint8_t rgb[3];
  const SDL_Rect at{20, 10, 1, 1};
  ASSERT_EQ(SDL_RenderReadPixels(SDL_GetRenderer(host->NativeWindow()), &at, SDL_PIXELFORMAT_RGB24,
                                 rgb, 3),
            0)
      << SDL_GetError();
  EXPECT_EQ(rgb[0], 0xFF) << "the pixel drawn just before is shown";
  // KeysWaiting looks at the machine's keyboard; kbhit would poll the host and so fetch the key
  // itself.
  EXPECT_EQ(KeysWaiting(), 1) << "the key queued before is the machine's";
}

// Status 3 and the printed line show that the program ended through the hook.
int QuitHook() {
  std::fputs("break hook\n", stderr);
  std::exit(3);
}

// The machine and the window are made in the child process that EXPECT_EXIT starts. The hook has
// to be set before kbhit, which takes the quit event and does not return.
TEST(WindowDeathTest, CloseButtonCallsTheBreakHook) {
  EXPECT_EXIT(
      {
        Machine pc;
        SdlHost host(pc, 1);
        ctrlbrk(QuitHook);
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
        kbhit();
      },
      testing::ExitedWithCode(3), "break hook");
}

TEST(WindowDeathTest, CtrlCCallsTheBreakHook) {
  EXPECT_EXIT(
      {
        Machine pc;
        SdlHost host(pc, 1);
        ctrlbrk(QuitHook);
        Key(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL);
        kbhit();
      },
      testing::ExitedWithCode(3), "break hook");
}

}  // namespace
