// The command interpreter: what each command number does.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/application.h"
#include "app/commands.h"
#include "app/parameters.h"
#include "app/vessels.h"
#include "desktop/edit.h"
#include "desktop/mouse.h"
#include "objects/property.h"
#include "platform/error.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/sound.h"

void Application::SetWaterColor(Color C) { Color_Water = C; }

void Application::SetGlassColor(Color C) { Color_Glass = C; }

namespace {

// The beep for a value that its parameter does not take: lower than the one of a finished
// picture.
constexpr unsigned RefusalTone = 400;  // Hz
constexpr unsigned RefusalMs = 100;

// The desktop is back before the user once the host shows it: the keys and clicks that came
// until then were made while the picture was still on the screen, and are not for the
// desktop.
void ForgetInput() {
  ShowScreenNow();
  while (KeysWaiting() > 0) getch();
  ForgetButtonChanges();
}

}  // namespace

void Application::OpenWindow(int n, signed char& fw) {
  if (fw != 1) return;
  ReadWindow(n);
  fw = 0;
  Wins->Draw();
}

void Application::CloseWindow(int n, signed char& fw) {
  Wins->Delete(n);
  fw = 1;
  Wins->Draw();
}

// An edit line's command reaches the program from the item under the mouse, which need not
// be the edit line edited last (Enter clicks without editing): its own text is the value.
const char* Application::EnteredText(uint16_t command) const {
  if (const WItem* item = Wins->Last ? Wins->Last->A_First : nullptr)
    if (item->Type == WItemType::Edit && item->Command == command) return item->Info.Edit->Text;
  return InputLine;
}

void Application::Refuse(uint16_t command) {
  sound(RefusalTone);
  delay(RefusalMs);
  nosound();
  for (TWindow* w = Wins->First; w; w = w->Next) {
    WItem* item = w->A_First;
    for (int i = 0; i < w->Count; ++i, item = item->Next) {
      if (item->Type != WItemType::Edit || item->Command != command) continue;
      item->Info.Edit->SetText(ParameterText(*this, command).c_str());
      // A lower window shows it when it is drawn again.
      if (w == Wins->Last) {
        HideMouse();
        item->Draw(0);
        ShowMouse();
      }
    }
  }
}

void Application::ExecuteCommand(TEvent& Event) {
  if (Event.What != evCommand) return;
  switch (Event.Info.C) {
    case cmNextVessel: Type = NextSceneType(Type); break;
    case cmGlassWindow: OpenWindow(2, fw2); break;
    case cmLiquidChoice:
      // The liquid's choice is not offered while its parameters are open.
      if (fw5 == 1 && fw3 == 1) OpenWindow(5, fw5);
      break;
    case cmFacetedWall: fgr = 1 - fgr; break;
    case cmRender:
      HideMouse();
      RenderVessel(*this);
      Wins->Draw();
      ShowMouse();
      ForgetInput();
      break;
    case cmExit: Event.Info.C = cmQuit; break;
    case cmCameraWindow: OpenWindow(6, fw6); break;
    case cmLightWindow: OpenWindow(7, fw7); break;
    case cmAboutWindow: OpenWindow(4, fw4); break;
    case cmCloseGlass: CloseWindow(2, fw2); break;
    case cmCloseLiquid: CloseWindow(3, fw3); break;
    case cmCloseAbout: CloseWindow(4, fw4); break;
    case cmCloseLiquidChoice: CloseWindow(5, fw5); break;
    case cmVodka:
    case cmRedWine:
    case cmTarragon:
    case cmMilk:
      LiquidPreset(*this, Event.Info.C - cmVodka + 1);
      CloseWindow(5, fw5);
      break;
    case cmOwnLiquid:
      // From the choice of a liquid to its parameters, drawn once.
      Wins->Delete(5);
      fw5 = 1;
      if (fw3 == 1) {
        ReadWindow(3);
        fw3 = 0;
      }
      Wins->Draw();
      break;
    case cmCloseCamera: CloseWindow(6, fw6); break;
    case cmCloseLight: CloseWindow(7, fw7); break;
    case cmShowWindow:
      printf("N = %d, X = %d, Y = %d\n", Wins->Last->Number, Wins->Last->R.P.X, Wins->Last->R.P.Y);
      fflush(stdout);
      break;
    case cmShowMemory: NearHeapSize(); break;
    default:
      // The parameters typed into edit lines; other numbers do nothing.
      if (!IsParameter(Event.Info.C)) break;
      if (const char* text = EnteredText(Event.Info.C)) {
        double x;
        if (ParameterValue(Event.Info.C, text, x))
          SetParameter(*this, Event.Info.C, x);
        else
          Refuse(Event.Info.C);
      }
      break;
  }
}

namespace {

// The free memory stands at the top left of the screen in white on the desktop's black, in
// the rows above the main window's frame, whose top edge is row 7: the digits of the 8x8 font
// leave their last row empty. Its place is as wide as the machine's memory has digits, so
// that a shorter number leaves nothing of a longer one behind.
constexpr int MemoryX = 2, MemoryY = 0, MemoryRows = 7;
constexpr int MemoryColor = 63, DesktopColor = 0;

}  // namespace

void NearHeapSize() {
  if (heapcheck() != HEAP_OK) error(errHeapDamaged, "NearHeapSize");
  // Counted in the width of the machine's memory: 32 bits would wrap above 4 GB.
  unsigned long count = coreleft();
  heapinfo hi;
  while (heapwalk(&hi) == HEAP_OK)
    if (!hi.in_use) count += hi.size;
  const std::string text = std::to_string(count);
  const std::string widest = std::to_string(count + HeapInUse());
  settextjustify(LEFT_TEXT, TOP_TEXT);
  const int width = std::max(textwidth(text.c_str()), textwidth(widest.c_str()));
  setfillstyle(SOLID_FILL, DesktopColor);
  bar(MemoryX, MemoryY, MemoryX + width - 1, MemoryY + MemoryRows - 1);
  setcolor(MemoryColor);
  outtextxy(MemoryX, MemoryY, text.c_str());
}
