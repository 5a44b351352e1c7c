#include "platform/web/webhost.h"

#include <emscripten.h>

#include "platform/machine.h"
#include "platform/screenimage.h"
#include "platform/web/webkeys.h"

namespace {

constexpr double FrameMs = 16;            // the desktop: about 60 redraws a second
constexpr double RenderingFrameMs = 100;  // a growing picture: ten a second, as in the window
constexpr double SpinMs = 1;              // an idle poll this soon after the last one waits
constexpr unsigned IdleWaitMs = 5;

// The canvas takes red, green, blue and opacity for each pixel.
EM_JS(void, WebShow, (const uint8_t* rgba, int w, int h), {
  const canvas = document.getElementById('screen');
  if (canvas.width != w || canvas.height != h) {
    canvas.width = w;
    canvas.height = h;
    if (Module['onScreenSize']) Module['onScreenSize']();
  }
  const pixels = new Uint8ClampedArray(HEAPU8.subarray(rgba, rgba + w * h * 4));
  canvas.getContext('2d').putImageData(new ImageData(pixels, w, h), 0, 0);
});

// The canvas pixel under a point of the page; false outside the canvas.
EM_JS(int, WebCanvasPoint, (double clientX, double clientY, int* x, int* y), {
  const canvas = document.getElementById('screen');
  const r = canvas.getBoundingClientRect();
  const px = Math.floor((clientX - r.left) * canvas.width / r.width);
  const py = Math.floor((clientY - r.top) * canvas.height / r.height);
  HEAP32[x >> 2] = px;
  HEAP32[y >> 2] = py;
  return px >= 0 && py >= 0 && px < canvas.width && py < canvas.height;
});

// The speaker's square wave for `ms` milliseconds, faded in and out over a few.
EM_JS(void, WebBeep, (unsigned frequency, unsigned ms), {
  const AudioContext = window.AudioContext || window.webkitAudioContext;
  if (!AudioContext) return;
  const audio = Module['audio'] || (Module['audio'] = new AudioContext());
  const start = audio.currentTime, end = start + ms / 1000, fade = 0.005;
  const tone = audio.createOscillator(), level = audio.createGain();
  tone.type = 'square';
  tone.frequency.value = frequency;
  level.gain.setValueAtTime(0, start);
  level.gain.linearRampToValueAtTime(0.25, start + fade);
  level.gain.setValueAtTime(0.25, end - fade);
  level.gain.linearRampToValueAtTime(0, end);
  tone.connect(level).connect(audio.destination);
  tone.start(start);
  tone.stop(end);
});

// The page is told that the pictures changed: a rendering's files are in place.
EM_JS(void, WebPicturesChanged, (), {
  if (Module['onPictures']) Module['onPictures']();
});

}  // namespace

WebHost::WebHost(Machine& pc) : Host(pc) {
  const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  emscripten_set_keydown_callback(window, this, true, OnKey);
  emscripten_set_keyup_callback(window, this, true, OnKey);
  emscripten_set_mousedown_callback("#screen", this, true, OnMouse);
  emscripten_set_mousemove_callback(window, this, true, OnMouse);
  emscripten_set_mouseup_callback(window, this, true, OnMouse);
  emscripten_set_blur_callback(window, this, true, OnBlur);
  LastYield = LastPump = emscripten_get_now();
  Redraw();
}

WebHost::~WebHost() {
  const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  emscripten_set_keydown_callback(window, nullptr, true, nullptr);
  emscripten_set_keyup_callback(window, nullptr, true, nullptr);
  emscripten_set_mousedown_callback("#screen", nullptr, true, nullptr);
  emscripten_set_mousemove_callback(window, nullptr, true, nullptr);
  emscripten_set_mouseup_callback(window, nullptr, true, nullptr);
  emscripten_set_blur_callback(window, nullptr, true, nullptr);
}

bool WebHost::Rendering() const { return Pc.Card.Mode >= 0x110 && Pc.Card.Mode <= 0x112; }

EM_BOOL WebHost::OnKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
  WebHost& host = *static_cast<WebHost*>(self);
  const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
  const std::string_view key = e->key;
  // The flag byte tells the two Shift keys and the left Alt key apart.
  constexpr unsigned long Left = 1, Right = 2;
  if (key == "Shift") (e->location == Right ? host.ShiftRight : host.ShiftLeft) = down;
  if (key == "Alt" && e->location == Left) host.AltLeft = down;
  if (key == "ScrollLock" && down) host.ScrollLock = !host.ScrollLock;
  uint8_t flags = 0;
  if (host.ShiftRight && e->shiftKey) flags |= kShiftRight;
  if (host.ShiftLeft && e->shiftKey) flags |= kShiftLeft;
  if (e->ctrlKey) flags |= kCtrl;
  if (host.AltLeft && e->altKey) flags |= kAlt;
  if (host.ScrollLock) flags |= kScrollLock;
  host.Pc.Keys.Flags = flags;
  if (!down) return false;

  const WebKeyAction a = MapWebKey(key, e->code, e->ctrlKey, host.AltLeft && e->altKey, e->metaKey);
  Keyboard& keys = host.Pc.Keys;
  switch (a.What) {
    case WebKeyAction::Key: keys.Push(a.Code); break;
    case WebKeyAction::Extended: keys.PushExtended(a.Code); break;
    case WebKeyAction::Text:
      for (char c : a.Typed) keys.Push(static_cast<uint8_t>(c));
      break;
    case WebKeyAction::Break: host.BreakPending = true; break;
    case WebKeyAction::None: return false;
  }
  // The browser's own use of the key (Tab, Backspace, the arrows scrolling) is held back;
  // the function keys stay the browser's too (F5 reloads).
  return !(a.What == WebKeyAction::Extended && ((a.Code >= 59 && a.Code <= 68) || a.Code >= 133));
}

EM_BOOL WebHost::OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
  WebHost& host = *static_cast<WebHost*>(self);
  const bool over = e->button == 0 || e->button == 2;
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      host.MouseAt(e->clientX, e->clientY);
      if (!over) return false;
      host.Held = true;
      host.Pc.Mouse.Button(e->button == 0 ? kLeftButton : kRightButton, true);
      return true;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      if (!host.Held || !over) return false;
      host.MouseAt(e->clientX, e->clientY);
      host.Held = (e->buttons & 3) != 0;
      host.Pc.Mouse.Button(e->button == 0 ? kLeftButton : kRightButton, false);
      return true;
    default: host.MouseAt(e->clientX, e->clientY); return false;
  }
}

// A window left behind (another tab, another program) gets no key or button up: what is held
// counts as let go.
EM_BOOL WebHost::OnBlur(int, const EmscriptenFocusEvent*, void* self) {
  WebHost& host = *static_cast<WebHost*>(self);
  host.ShiftLeft = host.ShiftRight = host.AltLeft = false;
  host.Pc.Keys.Flags &= kScrollLock;
  if (host.Held) {
    host.Pc.Mouse.Button(kLeftButton, false);
    host.Pc.Mouse.Button(kRightButton, false);
    host.Held = false;
  }
  return false;
}

// The driver counts 640x480 in every mode, also on the shorter text screen. Outside the
// canvas the mouse is followed only while a button is held, as a window captures it.
void WebHost::MouseAt(double clientX, double clientY) {
  int x, y, w, h;
  const bool inside = WebCanvasPoint(clientX, clientY, &x, &y);
  if (!inside && !Held) return;
  ScreenSize(Pc.Card, w, h);
  x = x < 0 ? 0 : x >= w ? w - 1 : x;
  y = y < 0 ? 0 : y >= h ? h - 1 : y;
  Pc.Mouse.Motion(x * 640 / w, y * 480 / h);
}

void WebHost::Click(bool (*at)(int& x, int& y)) { Clicks.push_back(at); }

// The first queued click goes on a step once the desktop has seen the step before: the move
// once a poll reported it, the button going down and up once the polls reported both.
void WebHost::NextClick() {
  MouseDriver& m = Pc.Mouse;
  switch (Clicking) {
    case Stage::None: {
      int x, y;
      if (Clicks.empty() || Rendering() || !Clicks.front()(x, y)) return;
      m.Motion(x, y);
      PollMark = m.Polls;
      Clicking = Stage::Moved;
      return;
    }
    case Stage::Moved:
      if (m.Polls == PollMark) return;
      m.Button(kLeftButton, true);
      m.Button(kLeftButton, false);
      Clicking = Stage::Clicked;
      return;
    case Stage::Clicked:
      if (!m.Changes.empty() || m.Reported < kPollsPerChange) return;
      Clicks.pop_front();
      Clicking = Stage::None;
      return;
  }
}

void WebHost::Pump(bool idle) {
  if (BreakPending) {
    BreakPending = false;
    Pc.Keys.Break();
  }
  // A rendering's files are in place once it waits for the key that ends it, or, broken off,
  // once it is over.
  const bool rendering = Rendering();
  if (rendering && !WasRendering) Announced = false;
  if (!Announced && ((rendering && Pc.Keys.InGetch) || (WasRendering && !rendering))) {
    Announced = true;
    WebPicturesChanged();
  }
  WasRendering = rendering;
  NextClick();
  const double now = emscripten_get_now();
  if (idle && now - LastPump < SpinMs)
    Yield(IdleWaitMs);
  else if (now - LastYield >= (rendering ? RenderingFrameMs : FrameMs))
    Yield(0);
  LastPump = emscripten_get_now();
}

void WebHost::Wait(unsigned milliseconds) {
  if (const unsigned tone = Pc.Speaker.Tone) WebBeep(tone, milliseconds);
  Yield(milliseconds);
}

// The browser shows the canvas and delivers input only while it has control.
void WebHost::Yield(unsigned milliseconds) {
  const MouseDriver& m = Pc.Mouse;
  const VideoCard& c = Pc.Card;
  if (c.Changes != DrawnChanges || c.Mode != DrawnMode || m.X != DrawnMouseX ||
      m.Y != DrawnMouseY || m.Shown != DrawnMouseShown)
    Redraw();
  emscripten_sleep(milliseconds);
  LastYield = emscripten_get_now();
}

void WebHost::Redraw() {
  const RgbImage image = ShownScreen(Pc);
  const size_t pixels = size_t(image.Width) * image.Height;
  Rgba.resize(pixels * 4);
  for (size_t i = 0; i < pixels; ++i) {
    Rgba[4 * i] = image.Pixels[3 * i];
    Rgba[4 * i + 1] = image.Pixels[3 * i + 1];
    Rgba[4 * i + 2] = image.Pixels[3 * i + 2];
    Rgba[4 * i + 3] = 255;
  }
  WebShow(Rgba.data(), image.Width, image.Height);
  const MouseDriver& m = Pc.Mouse;
  DrawnChanges = Pc.Card.Changes, DrawnMode = Pc.Card.Mode;
  DrawnMouseX = m.X, DrawnMouseY = m.Y, DrawnMouseShown = m.Shown;
}
