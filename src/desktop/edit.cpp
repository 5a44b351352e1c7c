#include "desktop/edit.h"

#include <cstdlib>
#include <cstring>

#include "desktop/mouse.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"

int Text_Cursor_Color = 58;
char* InputLine = nullptr;

int CharWidth(char c) {
  char s[2] = {c, 0};
  return textwidth(s);
}

void OutCharXY(int x, int y, char c) {
  char s[2] = {c, 0};
  outtextxy(x, y, s);
}

namespace {

// The height of a line of text in the current style; it is the same for every string.
int TextHeight() { return textheight("A"); }

// The number of empty rows above the ink of the font: ")" is written at the field's corner
// and the rows of its cell are scanned for the first black pixel.
int MeasureInk(TRect R, int h) {
  R.Bar(63);
  setcolor(0);
  outtextxy(R.P.X, R.P.Y, ")");
  int w = textwidth(")");
  for (int row = 0; row < h; ++row)
    for (int x = R.P.X; x < R.P.X + w; ++x)
      if (getpixel(x, R.P.Y + row) == 0) return row;
  return 0;
}

}  // namespace

TEdit::TEdit(const char* text) : Text(new char[std::strlen(text) + 1]) {
  std::strcpy(Text, text);
  Init();
}

TEdit::~TEdit() {
  if (InputLine == Text) InputLine = nullptr;
  delete[] Text;
}

void TEdit::Init() {
  Font = Direction = CharSize = Beg = 0;
  d = 32767;
}

void TEdit::Insert(int i, char c) {
  size_t n = std::strlen(Text);
  char* t = new char[n + 2];
  std::memcpy(t, Text, i);
  t[i] = c;
  std::memcpy(t + i + 1, Text + i, n - i + 1);
  delete[] Text;
  Text = t;
}

void TEdit::Remove(int i) {
  size_t n = std::strlen(Text);
  char* t = new char[n];
  std::memcpy(t, Text, i);
  std::memcpy(t + i, Text + i + 1, n - i);
  delete[] Text;
  Text = t;
}

int TEdit::ShowFrom(int h, int y, int CurI, int& CurX) {
  int x = h;
  bool placed = false;
  int i = Beg;
  for (; Text[i] && x + CharWidth(Text[i]) <= R.dX - h; ++i) {
    if (i == CurI) {
      CurX = x;
      placed = true;
    }
    OutCharXY(R.P.X + x, y, Text[i]);
    x += CharWidth(Text[i]);
  }
  if (!placed) CurX = x;
  CurX += R.P.X;
  return i;
}

void TEdit::Draw(TRect Field, char Active) {
  settextstyle(Font, Direction, CharSize);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  int h = TextHeight();
  if (d == 32767) d = MeasureInk(Field, h);
  Field.Bar(63);
  Field.Button(Active);
  R = Field;
  if (!*Text) return;
  setcolor(0);
  int CurX;
  ShowFrom(h, R.P.Y + (R.dY - h) / 2 - d, -1, CurX);
}

void TEdit::HandleEvent(TEvent& Event) {
  PointXY M = Event.Info.P;
  HideMouse();
  settextstyle(Font, Direction, CharSize);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  const int h = TextHeight();
  const int y = R.P.Y + (R.dY - h) / 2 - d;
  const int width = R.dX - h;  // the right margin, relative to the field

  // Put the cursor on the character boundary nearest to the mouse.
  int len = std::strlen(Text);
  int CurI = Beg, CurX = R.P.X + h, End = Beg;
  for (int i = Beg, cw = h, best = -1; i <= len && cw <= width; ++i) {
    int dist = std::abs(M.X - R.P.X - cw);
    if (best < 0 || dist < best) {
      best = dist;
      CurI = i;
      CurX = R.P.X + cw;
    }
    End = i;
    if (i < len) cw += CharWidth(Text[i]);
  }

  const int top = R.P.Y + (R.dY - h) / 4, bottom = R.P.Y + R.dY - (R.dY - h) / 4;
  bool fExit = false;
  while (!fExit) {
    setcolor(Text_Cursor_Color);
    setwritemode(XOR_PUT);
    line(CurX, top, CurX, bottom);
    int c = getch();
    line(CurX, top, CurX, bottom);
    setwritemode(COPY_PUT);
    int fDraw = 0;
    len = std::strlen(Text);
    // Drawn from Beg when the whole text fits, else ending at the right margin.
    auto layout = [&] { return textwidth(Text) <= R.dX - 2 * h ? 1 : 2; };

    if (c == 0) {
      switch (getch()) {
        case 71:  // Home
          Beg = CurI = 0;
          fDraw = 1;
          break;
        case 79:  // End
          Beg = 0;
          End = CurI = len;
          fDraw = layout();
          break;
        case 75:  // Left
          if (Beg < CurI) {
            --CurI;
            CurX -= CharWidth(Text[CurI]);
          } else if (Beg > 0) {
            --Beg;
            --CurI;
            fDraw = 1;
          }
          break;
        case 77:  // Right
          if (CurI < End) {
            CurX += CharWidth(Text[CurI]);
            ++CurI;
          } else if (Text[CurI]) {
            ++End;
            ++CurI;
            fDraw = 2;
          }
          break;
        case 83:  // Delete
          if (CurI < len) {
            Remove(CurI);
            fDraw = 1;
          }
          break;
        case 45:  // Alt-X ends the program
          Event.What = evCommand;
          Event.Info.C = cmQuit;
          fExit = true;
          break;
      }
    } else if (c == 8) {  // Backspace
      if (CurI > 0) {
        --CurI;
        Remove(CurI);
        fDraw = 1;
        if (Beg > CurI) Beg = CurI;
      }
    } else if (c == 13 || c == 27) {  // Enter and Esc both keep the text
      fExit = true;
      fDraw = 1;
    } else if (c >= 32 && c != '`') {
      Insert(CurI, static_cast<char>(c));
      if (CurI < End) {
        ++CurI;
        fDraw = 1;
      } else {
        ++End;
        ++CurI;
        fDraw = layout();
      }
    }

    if (fDraw) {
      R.Bar(63);
      R.Button(1);
      setcolor(0);
    }
    if (fDraw == 1) {
      End = ShowFrom(h, y, CurI, CurX);
    } else if (fDraw == 2) {
      // The text ends at the right margin, the cursor after character End - 1.
      int x = width, i = End - 1;
      for (; i > 0 && x - CharWidth(Text[i]) >= h; --i) {
        x -= CharWidth(Text[i]);
        OutCharXY(R.P.X + x, y, Text[i]);
      }
      Beg = i + 1;
      CurX = R.P.X + width;
    }
  }
  InputLine = Text;
  SetMouseCoo(CurX, M.Y);
  ShowMouse();
}
