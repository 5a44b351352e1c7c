#include "app/application.h"

#include <cmath>

#include "app/counter.h"
#include "app/datafolder.h"
#include "app/parameters.h"
#include "app/program.h"
#include "desktop/allimages.h"
#include "desktop/mouse.h"
#include "objects/property.h"
#include "output/vesa.h"
#include "platform/error.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"

int16_t DirectColourMode(VESA& V) {
  // True colour first, then 65 536 and 32 768 colours.
  for (int mode : {0x112, 0x111, 0x110})
    if (V.IsMode(mode)) return int16_t(mode);
  return 0;
}

Application::Application(WithoutDesktop) : PictN(ReadPictureCounter()), Alfa(atan2(1, 5)) {}

Application::Application() : Application(WithoutDesktop()) {
  if (!IsMouse()) error(errNoMouse, nullptr);

  VESA V;
  VESAInfo VI;
  if (!V.Is()) error(errNoVbe, nullptr);
  V.GetInfo(VI);
  if (VI.Version < 0x102) error(errOldVbe, nullptr);
  if (VI.VideoMemory < 16) error(errLittleVideoMemory, nullptr);  // 64 KB blocks: less than 1 MB
  VESAMode = DirectColourMode(V);
  if (!VESAMode) error(errNoHiColorMode, nullptr);

  GrInit();
  SetWaterColor(Color_Water);
  SetGlassColor(Color_Glass);
  ShowMouse();
  DataFolder = FindDataFolder();
  {
    InFolder data(DataFolder);
    Wins = new TWindows;
  }
  Keys.Add(cmQuit, 27, 0);  // Esc
  Keys.Add(cmShowWindow, '/', 0);
  Keys.Add(cmShowMemory, '*', 0);
}

Application::~Application() {
  if (Wins) Done();
}

void Application::Done() {
  delete Wins;
  Wins = nullptr;
  AllImages::Done();
  HideMouse();
  closegraph();
  _Check("Done");
}

void Application::ReadWindow(int n) {
  {
    InFolder data(DataFolder);
    Wins->Read(n);
  }
  // The edit lines show the values in effect, not the start texts of the file.
  WItem* item = Wins->Last->A_First;
  for (int i = 0; i < Wins->Last->Count; ++i, item = item->Next) {
    if (item->Type != WItemType::Edit) continue;
    const std::string text = ParameterText(*this, uint16_t(item->Command));
    if (!text.empty()) item->Info.Edit->SetText(text.c_str());
  }
}

namespace {

// One mouse button as the main loop follows it from pass to pass.
struct Button {
  int Bit;               // in the driver's button state
  signed char Down, Up;  // the event kinds of the held button and of its release
  signed char fPressed = 0;

  // A button change replaces only a key or a move.
  void Report(int mk, TEvent& Event) {
    if (mk & Bit) {
      if (Event.What <= evMouseMove) Event.What = Down;
      fPressed = 1;
    } else if (fPressed) {
      if (Event.What <= evMouseMove) Event.What = Up;
      fPressed = 0;
    }
  }
};

// The mouse as the main loop reads it once a pass.
class MouseEvents {
public:
  // The position of the pass, a move, then the buttons: the left one is looked at first, so
  // a right-button kind never replaces a left-button one.
  void Read(TEvent& Event) {
    int mk;
    GetMouseCoo(Event.Info.P, mk);
    if (Event.Info.P != Old) {
      if (Event.What < evMouseMove) Event.What = evMouseMove;
      Old = Event.Info.P;
    }
    Left.Report(mk, Event);
    Right.Report(mk, Event);
  }

private:
  PointXY Old{0, 0};
  Button Left{1, evLeftDown, evLeftUp}, Right{2, evRightDown, evRightUp};
};

// The key waiting, if there is one; an extended key is 0 and its scan code.
void ReadKey(TEvent& Event) {
  if (!kbhit()) return;
  Event.What = evKey;
  Event.Info.K.Code = static_cast<signed char>(getch());
  if (Event.Info.K.Code == 0) Event.Info.K.ExtCode = static_cast<signed char>(getch());
}

}  // namespace

void Application::Run() {
  TEvent Event;
  ReadWindow(1);
  Wins->Draw();
  MouseEvents mouse;
  bool fExit = false;
  while (!fExit) {
    Event.Clear();
    ReadKey(Event);
    Keys.HandleEvent(Event);
    mouse.Read(Event);
    // The right button let go in the top left pixel ends the program.
    if (Event.What == evRightUp && Event.Info.P == PointXY(0, 0)) {
      Event.What = evCommand;
      Event.Info.C = cmQuit;
    } else {
      Wins->HandleEvent(Event);
    }
    if (Event.What == evCommand) ExecuteCommand(Event);
    fExit = Event.What == evCommand && Event.Info.C == cmQuit;
  }
}
