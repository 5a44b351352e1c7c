#include "desktop/windows.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "desktop/keywords.h"
#include "desktop/mouse.h"
#include "desktop/readfile.h"
#include "desktop/upcase.h"
#include "desktop/words.h"
#include "platform/error.h"
#include "platform/graphics.h"

int Window_Move_Color = 2;
int fSpeed = 0;

namespace {

// A line of wins.dat holds one character less, its line end not counted.
constexpr unsigned MaxLine = 80;

// The keywords of a window section, by their places in WC; WCNumber gives NoKeyword for a
// word that is none of them.
enum Keyword {
  Comment = 0,
  TextItem = 1,
  IconItem = 2,
  EditItem = 3,
  LineItem = 4,
  MoveX = 5,
  MoveY = 6,
  ExtentX = 7,
  ExtentY = 8,
  NoKeyword = 9,
};

// Reads the next line of wins.dat into `str`: an over-long line is error 8, a read error
// error 3 (it would otherwise look like an end of file that never comes).
void ReadLine(FILE* F, char* str) {
  if (FReadStr(F, str, MaxLine)) error(errLineTooLong, "wins.dat");
  if (std::ferror(F)) error(errFileNotFound, "wins.dat");
}

// Acts on one keyword line of window W's section.
void ReadKeyword(TWindow& W, char* str) {
  std::string keyword = ReadWord(str, "= ");
  DelChar(str, "= ");
  switch (WCNumber(keyword.data())) {
    case Comment: break;
    case TextItem: W.AddItem(WItemType::Text, str); break;
    case IconItem: W.AddItem(WItemType::Icon, str); break;
    case EditItem: W.AddItem(WItemType::Edit, str); break;
    case LineItem: W.AddItem(WItemType::Line, str); break;
    // The position adds up in the 16 bits of a screen coordinate.
    case MoveX: W.R.P.X = static_cast<int16_t>(W.R.P.X + Atoi(str)); break;
    case MoveY: W.R.P.Y = static_cast<int16_t>(W.R.P.Y + Atoi(str)); break;
    case ExtentX: W.R.dX = Atoi(str); break;
    case ExtentY: W.R.dY = Atoi(str); break;
    default: error(errUnknownKeyword, keyword.c_str(), WC);
  }
}

[[noreturn]] void WindowNotFound(int N) {
  char number[12];
  std::snprintf(number, sizeof number, "%d", N);
  error(errWindowNotFound, number);
}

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
  for (int i = Comment; i < NoKeyword; ++i)
    if (std::strcmp(Str, WC[i]) == 0) return i;
  return NoKeyword;
}

TWindows::TWindows() : F(OpenRegularFile("wins.dat")) {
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
  {
    // The heap is checked once after the window's items, not after each of them.
    HeldChecks once;
    char str[MaxLine];
    while (!std::feof(F)) {
      ReadLine(F, str);
      if (!*str) continue;
      if (In('[', str)) {
        DelChar(DelChar(str, '['), ']');
        NextW = Atoi(str);
        if (NextW == N)
          found = true;
        else if (NextW > N)
          break;  // the sections come in ascending order: N is not after this one
      } else if (found) {
        ReadKeyword(*W, str);
      }
    }
  }
  if (!found) {
    W.reset();
    WindowNotFound(N);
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
  if (fMove) {
    Drag(Event);
  } else if (!RaisingClick(Event)) {
    if (!Last->R.In(Event.Info.P)) {
      // Outside the topmost window: it may switch off its highlight, and a button pressed
      // over a lower window brings that one up.
      Last->HandleEvent(Event);
      if (Event.What == evLeftDown || Event.What == evLeftUp || Event.What == evRightDown)
        Raise(Event);
    } else if (Event.What == evRightDown) {
      StartDrag(Event.Info.P);
    } else {
      Last->HandleEvent(Event);
    }
  }
  _Check("TWindows::HandleEvent");
}

bool TWindows::RaisingClick(const TEvent& Event) {
  if (!fRaise) return false;
  if (Event.What != evLeftDown) fRaise = 0;
  return Event.What == evLeftDown || Event.What == evLeftUp;
}

void TWindows::Raise(const TEvent& Event) {
  _Check("TWindows::HandleEvent");
  const PointXY P = Event.Info.P;
  TWindow* hit = Unlink([&P](TWindow* w) { return w->R.In(P) != 0; });
  if (!hit) return;
  AddItem(hit);
  HideMouse();
  hit->Draw();
  ShowMouse();
  fRaise = Event.What == evLeftDown;
}

void TWindows::StartDrag(PointXY P) {
  M.P = P;
  M.dX = Last->R.P.X - P.X;
  M.dY = Last->R.P.Y - P.Y;
  // The mouse is kept where the whole window stays on the screen.
  SetMouseWindow(R.P.X - M.dX, R.P.Y - M.dY, R.P.X + R.dX - Last->R.dX - M.dX,
                 R.P.Y + R.dY - Last->R.dY - M.dY);
  fMove = 1;
  HideMouse();
  if (fSpeed == 0) {
    setlinestyle(USERBIT_LINE, 0x3333, NORM_WIDTH);
    setwritemode(XOR_PUT);
    Outline(Last->R);
  }
}

void TWindows::Drag(const TEvent& Event) {
  const PointXY P = Event.Info.P;
  // The outline (or the window) at the previous step.
  TRect H(M.P + PointXY(M.dX, M.dY), Last->R.dX, Last->R.dY);
  if (Event.What != evRightDown) {
    EndDrag(H, P);
  } else if (P != M.P) {
    Outline(H);  // XOR: the old outline goes
    H.P = P + PointXY(M.dX, M.dY);
    Outline(H);
    if (fSpeed == 1) {
      Last->MoveTo(H.P);
      Draw();
    }
    M.P = P;
  }
}

void TWindows::EndDrag(TRect H, PointXY P) {
  if (fSpeed == 0) {
    Outline(H);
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

void TWindows::Outline(TRect H) {
  if (fSpeed == 0) H.Rectangle(Window_Move_Color);
}
