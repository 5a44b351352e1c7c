#include "platform/sdl/sdlhost.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/machine.h"
#include "platform/screenimage.h"
#include "platform/sdl/keymap.h"

namespace {

constexpr uint64_t FrameMs = 16;  // about 60 redraws a second
// While a picture grows in a direct-colour mode the window is redrawn at most ten times a
// second: a redraw costs some milliseconds (most of them handing the scaled window to the
// window system), and sixty a second took a quarter of a rendering's time. Every row still
// reaches the window, a few dozen at a time; the first redraw after the switch into the mode
// waits as long, so that a short rendering shows when it is done instead of as one row.
constexpr uint64_t RenderingFrameMs = 100;
// In those modes the window system's events are fetched at most once a millisecond: the
// frame loop asks for a key after every row, a few hundred times in a millisecond on many
// threads, and each fetch asks the window system.
constexpr uint64_t RenderingPumpMs = 1;
constexpr uint32_t IdleWaitMs = 5;
constexpr uint64_t SpinMs = 1;  // an idle poll this soon after the last one waits

int DefaultScale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  const int titleBar = 32;
  return usable.w >= 2 * 640 && usable.h >= 2 * 480 + titleBar ? 2 : 1;
}

// Standard error goes nowhere while it lives.
class QuietStandardError {
public:
  QuietStandardError() {
    std::fflush(stderr);
    const int nowhere = open("/dev/null", O_WRONLY);
    if (nowhere < 0) return;
    Saved = dup(STDERR_FILENO);
    dup2(nowhere, STDERR_FILENO);
    close(nowhere);
  }
  ~QuietStandardError() {
    if (Saved < 0) return;
    std::fflush(stderr);
    dup2(Saved, STDERR_FILENO);
    close(Saved);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
  int Saved = -1;
};

}  // namespace

SdlHost::SdlHost(Machine& pc, int scale) : Host(pc) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Why = std::string("no window system: ") + SDL_GetError();
    return;
  }
  // Without a display SDL falls back on a driver that shows nothing; only a caller that asks
  // for it by name (SDL_VIDEODRIVER, as the tests do) gets it.
  const std::string driver = SDL_GetCurrentVideoDriver();
  if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
    Why = "no display: DISPLAY and WAYLAND_DISPLAY are not set";
    return;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // The screen is drawn without OpenGL. A 640x480 picture needs no graphics card, and the GL
  // drivers (Mesa's LLVM among them) allocate thousands of blocks through the program's own
  // operator new, which the heap check after every push and pop of the ray stack would then
  // walk: a rendering took fifty times as long in the window as without it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (scale <= 0) scale = DefaultScale();
  Window = SDL_CreateWindow("bokal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * scale,
                            480 * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (Window) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
  if (!Renderer) {
    Why = std::string("cannot open a window: ") + SDL_GetError();
    if (Window) SDL_DestroyWindow(Window);
    Window = nullptr;
    return;
  }
  SDL_SetWindowMinimumSize(Window, 640, 480);
  SDL_ShowCursor(SDL_DISABLE);  // the emulated arrow stands in for it over the window
  SDL_StartTextInput();
  OpenAudio();
  Redraw();
}

void SdlHost::OpenAudio() {
  // Without a sound card the speaker stays silent, and the sound libraries' complaints about
  // the missing card do not reach the user.
  const QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = Audio;
    want.userdata = this;
    AudioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (AudioDevice) {
      Beeper.Rate = have.freq;
      SDL_PauseAudioDevice(AudioDevice, 0);
    }
  }
}

SdlHost::~SdlHost() {
  if (AudioDevice) SDL_CloseAudioDevice(AudioDevice);
  if (Texture) SDL_DestroyTexture(Texture);
  if (Renderer) SDL_DestroyRenderer(Renderer);
  if (Window) SDL_DestroyWindow(Window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_AUDIO);
}

void SdlHost::Audio(void* self, uint8_t* stream, int bytes) {
  SdlHost& host = *static_cast<SdlHost*>(self);
  host.Beeper.Fill(reinterpret_cast<float*>(stream), bytes / int(sizeof(float)),
                   host.Pc.Speaker.Tone);
}

bool SdlHost::FullScreen() const {
  return Window && (SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool SdlHost::Rendering() const { return Pc.Card.Mode >= 0x110 && Pc.Card.Mode <= 0x112; }

void SdlHost::Pump(bool idle) {
  if (!Window) return;
  const uint64_t now = SDL_GetTicks64();
  const bool rendering = Rendering();
  if (rendering && !PumpedRendering) LastRedraw = now;
  PumpedRendering = rendering;
  if (rendering && !idle && now - LastPump < RenderingPumpMs) return;
  WarpIfPlaced(true);
  if (idle && now - LastPump < SpinMs) SDL_WaitEventTimeout(nullptr, IdleWaitMs);
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
  WarpIfPlaced(false);
  RedrawIfDue();
  LastPump = SDL_GetTicks64();
}

void SdlHost::ShowNow() {
  if (!Window) return;
  Redraw();
  Pump(false);
}

void SdlHost::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: Pc.Keys.Break(); break;
    case SDL_KEYDOWN: {
      Pc.Keys.Flags = KeyFlags(e.key.keysym.mod);
      const KeyAction a = MapKey(e.key.keysym.scancode, e.key.keysym.sym, e.key.keysym.mod);
      SwallowText = a.What != KeyAction::None && a.What != KeyAction::Key;
      switch (a.What) {
        case KeyAction::Key: Pc.Keys.Push(a.Code); break;
        case KeyAction::Extended: Pc.Keys.PushExtended(a.Code); break;
        case KeyAction::Break: Pc.Keys.Break(); break;
        case KeyAction::FullScreen: ToggleFullScreen(); break;
        case KeyAction::None: break;
      }
      break;
    }
    case SDL_KEYUP: Pc.Keys.Flags = KeyFlags(e.key.keysym.mod); break;
    case SDL_TEXTINPUT:
      if (!SwallowText)
        for (char c : MapText(e.text.text)) Pc.Keys.Push(static_cast<uint8_t>(c));
      break;
    case SDL_MOUSEMOTION: MouseAt(e.motion.x, e.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      MouseAt(e.button.x, e.button.y);
      if (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT)
        Pc.Mouse.Button(e.button.button == SDL_BUTTON_LEFT ? kLeftButton : kRightButton,
                        e.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_ENTER) PointerInside = true;
      if (e.window.event == SDL_WINDOWEVENT_LEAVE) PointerInside = false;
      Dirty = true;
      break;
    default: break;
  }
}

// Window coordinates are points; on a high-DPI screen a point covers several pixels. The
// driver counts 640x480 in every mode, also on the shorter text screen.
void SdlHost::MouseAt(int wx, int wy) {
  int ww, wh, dw, dh, w, h;
  SDL_GetWindowSize(Window, &ww, &wh);
  SDL_GetRendererOutputSize(Renderer, &dw, &dh);
  ScreenSize(Pc.Card, w, h);
  PointerInside = wx >= 0 && wx < ww && wy >= 0 && wy < wh;
  int x, y;
  Fit(dw, dh, w, h).ToScreen(wx * double(dw) / ww, wy * double(dh) / wh, w, h, x, y);
  Pc.Mouse.Motion(x * 640 / w, y * 480 / h);
}

// Where the driver put the cursor itself (a move by the program, a limit), the real pointer
// follows while it is over the window, so that the next real move goes on from where the
// user sees the arrow. The program places the cursor between pumps: the moves still queued
// then are older than the placement and give way to it. A limit stops a move while the
// events are handled, and the pointer follows once they all are.
void SdlHost::WarpIfPlaced(bool supersede) {
  const MouseDriver& m = Pc.Mouse;
  if (m.Placed == WarpedPlaced) return;
  WarpedPlaced = m.Placed;
  if (!PointerInside) return;
  int ww, wh, dw, dh, w, h;
  SDL_GetWindowSize(Window, &ww, &wh);
  SDL_GetRendererOutputSize(Renderer, &dw, &dh);
  ScreenSize(Pc.Card, w, h);
  int px, py;
  Fit(dw, dh, w, h).ToDrawable(m.X * w / 640, m.Y * h / 480, px, py);
  if (supersede) {
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_MOUSEMOTION);
  }
  SDL_WarpMouseInWindow(Window, px * ww / dw, py * wh / dh);
}

void SdlHost::ToggleFullScreen() {
  if (FullScreen()) {
    SDL_SetWindowFullscreen(Window, 0);
    SDL_SetWindowSize(Window, SavedW, SavedH);
    SDL_SetWindowPosition(Window, SavedX, SavedY);
  } else {
    SDL_GetWindowPosition(Window, &SavedX, &SavedY);
    SDL_GetWindowSize(Window, &SavedW, &SavedH);
    SDL_SetWindowFullscreen(Window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  Dirty = true;
}

void SdlHost::RedrawIfDue() {
  const MouseDriver& m = Pc.Mouse;
  const VideoCard& c = Pc.Card;
  const bool changed = Dirty || c.Changes != DrawnChanges || c.Mode != DrawnMode ||
                       m.X != DrawnMouseX || m.Y != DrawnMouseY || m.Shown != DrawnMouseShown;
  if (changed && SDL_GetTicks64() - LastRedraw >= (Rendering() ? RenderingFrameMs : FrameMs))
    Redraw();
}

void SdlHost::Redraw() {
  const RgbImage image = ShownScreen(Pc);
  if (!Texture || TextureW != image.Width || TextureH != image.Height) {
    if (Texture) SDL_DestroyTexture(Texture);
    Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                image.Width, image.Height);
    TextureW = image.Width, TextureH = image.Height;
  }
  SDL_UpdateTexture(Texture, nullptr, image.Pixels.data(), image.Width * 3);
  int dw, dh;
  SDL_GetRendererOutputSize(Renderer, &dw, &dh);
  Place = Fit(dw, dh, image.Width, image.Height);
  SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
  SDL_RenderClear(Renderer);
  const SDL_Rect to{Place.X, Place.Y, image.Width * Place.Scale, image.Height * Place.Scale};
  SDL_RenderCopy(Renderer, Texture, nullptr, &to);
  SDL_RenderPresent(Renderer);
  const MouseDriver& m = Pc.Mouse;
  DrawnChanges = Pc.Card.Changes, DrawnMode = Pc.Card.Mode;
  DrawnMouseX = m.X, DrawnMouseY = m.Y, DrawnMouseShown = m.Shown;
  Dirty = false;
  LastRedraw = SDL_GetTicks64();
  ++Redraws;
}
