// The command interpreter: what each command number does.
#include <cstdio>
#include <cstdlib>

#include "app/application.h"
#include "app/parameters.h"
#include "desktop/edit.h"
#include "desktop/mouse.h"
#include "objects/property.h"
#include "platform/error.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

void Application::SetWaterColor(Color C) { Color_Water = C; }

void Application::SetGlassColor(Color C) { Color_Glass = C; }

namespace {

// The keys and clicks that came while the picture was shown, after the key that ended it,
// are not for the desktop.
void ForgetInput() {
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

void Application::ExecuteCommand(TEvent& Event) {
  if (Event.What != evCommand) return;
  switch (Event.Info.C) {
    case 11: Type = Type == 1 ? 3 : Type - 1; break;
    case 12: OpenWindow(2, fw2); break;
    case 13:
      // The liquid's choice is not offered while its parameters are open.
      if (fw5 == 1 && fw3 == 1) OpenWindow(5, fw5);
      break;
    case 14: fgr = 1 - fgr; break;
    case 16:
      HideMouse();
      RenderVessel(*this);
      Wins->Draw();
      ShowMouse();
      ForgetInput();
      break;
    case 17: Event.Info.C = cmQuit; break;
    case 18: OpenWindow(6, fw6); break;
    case 19: OpenWindow(7, fw7); break;
    case 101: OpenWindow(4, fw4); break;
    case 20: CloseWindow(2, fw2); break;
    case 30: CloseWindow(3, fw3); break;
    case 40: CloseWindow(4, fw4); break;
    case 50: CloseWindow(5, fw5); break;
    case 51:
    case 52:
    case 53:
    case 54:
      LiquidPreset(*this, Event.Info.C - 50);
      CloseWindow(5, fw5);
      break;
    case 59:
      // From the choice of a liquid to its parameters, drawn once.
      Wins->Delete(5);
      fw5 = 1;
      if (fw3 == 1) {
        ReadWindow(3);
        fw3 = 0;
      }
      Wins->Draw();
      break;
    case 60: CloseWindow(6, fw6); break;
    case 70: CloseWindow(7, fw7); break;
    case cmShowWindow:
      printf("N = %d, X = %d, Y = %d\n", Wins->Last->Number, Wins->Last->R.P.X, Wins->Last->R.P.Y);
      fflush(stdout);
      break;
    case cmShowMemory: NearHeapSize(); break;
    default:
      // The parameters typed into edit lines; other numbers do nothing.
      if (const char* text = EnteredText(Event.Info.C))
        SetParameter(*this, Event.Info.C, atof(text));
      break;
  }
}

void NearHeapSize() {
  if (heapcheck() != HEAP_OK) error(errHeapDamaged, "NearHeapSize");
  // Counted in the width of the machine's memory: 32 bits would wrap above 4 GB.
  unsigned long count = coreleft();
  heapinfo hi;
  while (heapwalk(&hi) == HEAP_OK)
    if (!hi.in_use) count += hi.size;
  char text[33];
  snprintf(text, sizeof text, "%lu", count);
  setcolor(63);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  outtextxy(2, 2, text);
}
