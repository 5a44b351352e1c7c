#include "app/application.h"

#include <cmath>

#include "app/counter.h"
#include "app/datafolder.h"
#include "app/error.h"
#include "app/parameters.h"
#include "app/program.h"
#include "desktop/allimages.h"
#include "desktop/mouse.h"
#include "objects/property.h"
#include "output/vesa.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"

Application::Application(WithoutDesktop) : PictN(ReadPictureCounter()), Alfa(atan2(1, 5)) {}

Application::Application() : Application(WithoutDesktop()) {
  if (!IsMouse()) error(15, nullptr);

  VESA V;
  VESAInfo VI;
  if (!V.Is()) error(14, nullptr);
  V.GetInfo(VI);
  if (VI.Version < 0x102) error(16, nullptr);
  if (VI.VideoMemory < 16) error(17, nullptr);  // 64 KB blocks: less than 1 MB
  // True colour first, then 65 536 and 32 768 colours.
  for (int mode : {0x112, 0x111, 0x110}) {
    if (V.IsMode(mode)) {
      VESAMode = int16_t(mode);
      break;
    }
  }
  if (!VESAMode) error(7, nullptr);

  GrInit();
  SetWaterColor(Color_Water);
  SetGlassColor(Color_Glass);
  ShowMouse();
  DataFolder = FindDataFolder();
  {
    InFolder data(DataFolder);
    Wins = new TWindows;
  }
  Keys.Add(65535, 27, 0);  // Esc ends the program
  Keys.Add(65533, '/', 0);
  Keys.Add(65532, '*', 0);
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
  for (int i = 0; i < Wins->Last->Count; ++i, item = item->Next)
    if (item->Type == WItemType::Edit) {
      const std::string text = ParameterText(*this, uint16_t(item->Command));
      if (!text.empty()) item->Info.Edit->SetText(text.c_str());
    }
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
      Event.Info.C = 65535;
    } else {
      Wins->HandleEvent(Event);
    }
    if (Event.What == evCommand) ExecuteCommand(Event);
    if (Event.What == evCommand && Event.Info.C == 65535) fExit = 1;
  }
}
