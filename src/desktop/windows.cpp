#include "desktop/windows.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "desktop/keywords.h"
#include "desktop/mouse.h"
#include "desktop/upcase.h"
#include "desktop/words.h"
#include "platform/error.h"
#include "platform/graphics.h"

int Window_Move_Color = 2;
int fSpeed = 0;

namespace {

// A line of wins.dat holds one character less, its line end not counted.
constexpr unsigned MaxLine = 80;

}  // namespace

signed char FReadStr(FILE* F, char* str, unsigned max_len) {
  unsigned n = 0;
  while (n < max_len) {
    int c = std::fgetc(F);
    // The file may come from DOS: CR LF is a line end as well.
    if (c == '\r') {
      int next = std::fgetc(F);
      if (next == '\n')
        c = '\n';
      else if (next != EOF)
        std::ungetc(next, F);
    }
    if (c == EOF || c == '\n') {
      str[n] = 0;
      return 0;
    }
    str[n++] = static_cast<char>(c);
  }
  return 1;
}

int WCNumber(char* Str) {
  UpCase(Str);
  for (int i = 0; i < 9; ++i)
    if (std::strcmp(Str, WC[i]) == 0) return i;
  return 9;
}

TWindows::TWindows() : F(std::fopen("wins.dat", "r")) {
  if (!F) error(errFileNotFound, "wins.dat");
  R = TRect(0, 0, getmaxx(), getmaxy());
  SetMouseWindow(R.P.X, R.P.Y, R.P.X + R.dX, R.P.Y + R.dY);
}

TWindows::~TWindows() {
  while (TWindow* w = First) {
    First = w->Next;
    delete w;
  }
  std::fclose(F);
}

void TWindows::Read(int N) {
  bool found = false;
  if (NextW == N) {
    found = true;  // its header was the last line read
  } else if (NextW > N) {
    std::rewind(F);
    NextW = 32767;
  }
  auto W = std::make_unique<TWindow>();
  W->Number = N;
  HideMouse();
  char str[MaxLine];
  while (!std::feof(F)) {
    if (FReadStr(F, str, MaxLine)) error(errLineTooLong, "wins.dat");
    if (!*str) continue;
    if (In('[', str)) {
      DelChar(DelChar(str, '['), ']');
      NextW = Atoi(str);
      if (NextW == N)
        found = true;
      else if (NextW > N)
        break;
    } else if (found) {
      std::string keyword = ReadWord(str, "= ");
      DelChar(str, "= ");
      switch (WCNumber(keyword.data())) {
        case 0:  // ; a comment
          break;
        case 1:
          W->AddItem(WItemType::Text, str);
          break;
        case 2:
          W->AddItem(WItemType::Icon, str);
          break;
        case 3:
          W->AddItem(WItemType::Edit, str);
          break;
        case 4:
          W->AddItem(WItemType::Line, str);
          break;
        // The position adds up in the 16 bits of a screen coordinate.
        case 5:
          W->R.P.X = static_cast<int16_t>(W->R.P.X + Atoi(str));
          break;
        case 6:
          W->R.P.Y = static_cast<int16_t>(W->R.P.Y + Atoi(str));
          break;
        case 7:
          W->R.dX = Atoi(str);
          break;
        case 8:
          W->R.dY = Atoi(str);
          break;
        default:
          error(errUnknownKeyword, keyword.c_str(), WC);
      }
    }
  }
  if (!found) {
    W.reset();
    char number[12];
    std::snprintf(number, sizeof number, "%d", N);
    error(errWindowNotFound, number);
  }
  AddItem(W.release());
  if (std::feof(F)) NextW = 32767;
  ShowMouse();
}

void TWindows::AddItem(TWindow* Item) {
  Item->Next = nullptr;
  if (Last) Last->Next = Item;
  Last = Item;
  if (!First) First = Item;
  _Check("TWindows::AddItem");
}

void TWindows::Draw() {
  HideMouse();
  cleardevice();
  for (TWindow* w = First; w; w = w->Next) w->Draw();
  ShowMouse();
}

template <class Match>
TWindow* TWindows::Unlink(Match match) {
  TWindow *found = nullptr, *below = nullptr;
  for (TWindow *w = First, *prev = nullptr; w; prev = w, w = w->Next) {
    if (match(w)) {
      found = w;
      below = prev;
    }
  }
  if (found) {
    if (below)
      below->Next = found->Next;
    else
      First = found->Next;
    if (Last == found) Last = below;
  }
  return found;
}

void TWindows::Delete(int n) {
  delete Unlink([n](TWindow* w) { return w->Number == n; });
  _Check("TWindows::Delete");
}

void TWindows::HandleEvent(TEvent& Event) {
  if (!Last) return;
  PointXY& P = Event.Info.P;
  if (fMove) {
    // The outline (or the window) at the previous step.
    TRect H(M.P + PointXY(M.dX, M.dY), Last->R.dX, Last->R.dY);
    if (Event.What == evRightDown) {
      if (P != M.P) {
        if (fSpeed == 0) H.Rectangle(Window_Move_Color);  // XOR: erases the old outline
        H.P = P + PointXY(M.dX, M.dY);
        if (fSpeed == 1) {
          Last->MoveTo(H.P);
          Draw();
        } else {
          H.Rectangle(Window_Move_Color);
        }
        M.P = P;
      }
    } else {
      // Anything but a held right button ends the drag.
      if (fSpeed == 0) {
        H.Rectangle(Window_Move_Color);
        setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
        setwritemode(COPY_PUT);
      }
      fMove = 0;
      H.P = P + PointXY(M.dX, M.dY);
      if (H.P != Last->R.P) {
        Last->MoveTo(H.P);
        Draw();
      }
      SetMouseWindow(R.P.X, R.P.Y, R.P.X + R.dX, R.P.Y + R.dY);
      ShowMouse();
    }
  } else if (Last->R.In(P)) {
    if (Event.What == evRightDown) {
      // Start a drag; the mouse is kept where the whole window stays on the screen.
      M.P = P;
      M.dX = Last->R.P.X - P.X;
      M.dY = Last->R.P.Y - P.Y;
      SetMouseWindow(R.P.X - M.dX, R.P.Y - M.dY, R.P.X + R.dX - Last->R.dX - M.dX,
                     R.P.Y + R.dY - Last->R.dY - M.dY);
      fMove = 1;
      HideMouse();
      if (fSpeed == 0) {
        setlinestyle(USERBIT_LINE, 0x3333, NORM_WIDTH);
        setwritemode(XOR_PUT);
        Last->R.Rectangle(Window_Move_Color);
      }
    } else {
      Last->HandleEvent(Event);
    }
  } else {
    // Outside the topmost window: it may switch off its highlight, and a button pressed
    // over a lower window brings that one up.
    Last->HandleEvent(Event);
    if (Event.What == evLeftDown || Event.What == evLeftUp || Event.What == evRightDown) {
      _Check("TWindows::HandleEvent");
      if (TWindow* hit = Unlink([&P](TWindow* w) { return w->R.In(P) != 0; })) {
        AddItem(hit);
        HideMouse();
        hit->Draw();
        ShowMouse();
      }
    }
  }
  _Check("TWindows::HandleEvent");
}
