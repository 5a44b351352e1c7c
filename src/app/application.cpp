#include "app/application.h"

#include <cmath>

#include "app/counter.h"
#include "app/datafolder.h"
#include "app/program.h"
#include "desktop/allimages.h"
#include "desktop/mouse.h"
#include "objects/property.h"
#include "output/vesa.h"
#include "platform/error.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"

Application::Application(WithoutDesktop) : PictN(ReadPictureCounter()), Alfa(atan2(1, 5)) {}

Application::Application() : Application(WithoutDesktop()) {
  if (!IsMouse()) error(errNoMouse, nullptr);

  VESA V;
  VESAInfo VI;
  if (!V.Is()) error(errNoVbe, nullptr);
  V.GetInfo(VI);
  if (VI.Version < 0x102) error(errOldVbe, nullptr);
  if (VI.VideoMemory < 16) error(errLittleVideoMemory, nullptr);  // 64 KB blocks: less than 1 MB
  // True colour first, then 65 536 and 32 768 colours.
  for (int mode : {0x112, 0x111, 0x110}) {
    if (V.IsMode(mode)) {
      VESAMode = int16_t(mode);
      break;
    }
  }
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
  Keys.Add(cmQuit, 27, 0);  // Esc ends the program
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
  InFolder data(DataFolder);
  Wins->Read(n);
}

void Application::Run() {
  TEvent Event;
  ReadWindow(1);
  Wins->Draw();
  signed char fExit = 0, fLeftPressed = 0, fRightPressed = 0;
  int oX = 0, oY = 0, mk = 0;
  while (!fExit) {
    Event.Clear();
    if (kbhit()) {
      Event.What = evKey;
      Event.Info.K.Code = static_cast<signed char>(getch());
      if (Event.Info.K.Code == 0) Event.Info.K.ExtCode = static_cast<signed char>(getch());
    }
    Keys.HandleEvent(Event);

    int X, Y;
    GetMouseCoo(X, Y, mk);
    Event.Info.P = PointXY(X, Y);
    if (X != oX || Y != oY) {
      if (Event.What < evMouseMove) Event.What = evMouseMove;
      oX = X;
      oY = Y;
    }
    // A button change replaces only a key or a move; the left button is looked at first.
    if (mk & 1) {
      if (Event.What <= evMouseMove) Event.What = evLeftDown;
      fLeftPressed = 1;
    } else if (fLeftPressed) {
      if (Event.What <= evMouseMove) Event.What = evLeftUp;
      fLeftPressed = 0;
    }
    if (mk & 2) {
      if (Event.What <= evMouseMove) Event.What = evRightDown;
      fRightPressed = 1;
    } else if (fRightPressed) {
      if (Event.What <= evMouseMove) Event.What = evRightUp;
      fRightPressed = 0;
    }

    // The right button let go in the top left pixel ends the program.
    if (Event.What == evRightUp && Event.Info.P == PointXY(0, 0)) {
      Event.What = evCommand;
      Event.Info.C = cmQuit;
    } else {
      Wins->HandleEvent(Event);
    }
    if (Event.What == evCommand) ExecuteCommand(Event);
    if (Event.What == evCommand && Event.Info.C == cmQuit) fExit = 1;
  }
}
