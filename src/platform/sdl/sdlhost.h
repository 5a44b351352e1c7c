#pragma once
// The emulated PC in a real window: the card's screen at a whole scale with black bars,
// keys and typed text as DOS keys, the mouse followed 1:1 and drawn as the DOS arrow, the
// speaker through the sound card. Alt+Enter toggles full screen; Ctrl-C, Ctrl-Break and the
// close button go to the break hook. The window is redrawn from the polls, at most about
// 60 times a second, and a poll that finds nothing soon after the last one waits a few
// milliseconds for an event, so that an idle program does not spin a core.
#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/host.h"
#include "platform/sdl/layout.h"
#include "platform/sdl/speaker.h"

class SdlHost : public Host {
public:
  // Opens the window at `scale` times 640x480; 0 takes 2 where that fits on the display,
  // else 1. Drives `pc` from now on; a window that cannot be opened leaves ScreenError set.
  explicit SdlHost(Machine& pc, int scale = 0);
  ~SdlHost() override;

  void Pump(bool idle) override;
  // Redraws the window at once, then fetches the window system's events.
  void ShowNow() override;
  bool HasWindow() const override { return Window != nullptr; }
  bool KeyCanCome() const override { return Window != nullptr; }
  const char* ScreenError() const override { return Window ? nullptr : Why.c_str(); }
  // The window's machine has a speaker, silent where there is no sound device.
  bool HasSpeaker() const override { return true; }

  // The placement of the screen in the window as last drawn.
  const Layout& Placement() const { return Place; }
  bool FullScreen() const;
  SDL_Window* NativeWindow() const { return Window; }
  // Draws the screen now, whether or not it changed.
  void Redraw();
  uint32_t Redraws = 0;  // redraws so far

private:
  void OpenAudio();
  void Handle(const SDL_Event& e);
  void MouseAt(int wx, int wy);
  void WarpIfPlaced(bool supersede);
  void RedrawIfDue();
  // The card is in a mode in which pictures are rendered.
  bool Rendering() const;
  void ToggleFullScreen();
  static void Audio(void* self, uint8_t* stream, int bytes);

  SDL_Window* Window = nullptr;
  SDL_Renderer* Renderer = nullptr;
  SDL_Texture* Texture = nullptr;
  int TextureW = 0, TextureH = 0;
  SDL_AudioDeviceID AudioDevice = 0;
  Speaker Beeper;
  std::string Why;
  Layout Place;
  bool SwallowText = false;   // the text of a key that the window or an Alt key took
  bool Dirty = true;          // something outside the card changed the window
  uint32_t DrawnChanges = 0;  // the card's change count at the last redraw
  int DrawnMouseX = -1, DrawnMouseY = -1, DrawnMouseShown = -2, DrawnMode = -1;
  uint64_t LastRedraw = 0, LastPump = 0;  // milliseconds
  bool PumpedRendering = false;           // the card was in a rendering mode at the last pump
  int SavedX = 0, SavedY = 0, SavedW = 0, SavedH = 0;  // the window before full screen
  bool PointerInside = false;  // the real pointer was last seen inside the window
  uint32_t WarpedPlaced = 0;   // the driver's count of placed cursors, last followed
};
