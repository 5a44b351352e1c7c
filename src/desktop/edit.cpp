#include "desktop/edit.h"

#include <cstdlib>
#include <cstring>

#include "desktop/mouse.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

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

// The marks that the text goes on beyond an edge of the field: code page 866's triangles,
// written in the margin of that side in dark grey, so that they do not read as characters.
constexpr char MoreBefore = 0x11, MoreAfter = 0x10;
constexpr int MarkColor = 8, TextColor = 0;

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

void TEdit::SetText(const char* text) {
  char* t = new char[std::strlen(text) + 1];
  std::strcpy(t, text);
  if (InputLine == Text) InputLine = t;
  delete[] Text;
  Text = t;
  Beg = 0;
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

void TEdit::ShowMarks(int h, int y, int end) {
  setcolor(MarkColor);
  // The left margin's first column is the sunken frame's.
  if (Beg > 0) OutCharXY(R.P.X + 1, y, MoreBefore);
  if (Text[end]) OutCharXY(R.P.X + R.dX - h + 1, y, MoreAfter);
  setcolor(TextColor);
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
  setcolor(TextColor);
  int CurX;
  const int y = R.P.Y + (R.dY - h) / 2 - d;
  ShowMarks(h, y, ShowFrom(h, y, -1, CurX));
}

void TEdit::HandleEvent(TEvent& Event) {
  const PointXY M = Event.Info.P;
  HideMouse();
  Run run = StartRun(M.X);
  while (!run.fExit) {
    DrawCursor(run);
    const int c = getch();
    DrawCursor(run);
    setwritemode(COPY_PUT);
    Show(run, c == 0 ? ExtendedKey(run, getch(), Event) : PlainKey(run, c));
  }
  InputLine = Text;
  SetMouseCoo(run.CurX, M.Y);
  // The clicks made while the keys went to the line are not for the desktop; the button
  // counts as let go, so the main loop sees the end of the click that began the run.
  ForgetButtonChanges();
  ShowMouse();
}

TEdit::Run TEdit::StartRun(int x) {
  settextstyle(Font, Direction, CharSize);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  Run r;
  r.h = TextHeight();
  r.y = R.P.Y + (R.dY - r.h) / 2 - d;
  r.Right = R.dX - r.h;
  r.CurI = r.End = Beg;
  r.CurX = R.P.X + r.h;
  const int len = std::strlen(Text);
  for (int i = Beg, cw = r.h, best = -1; i <= len && cw <= r.Right; ++i) {
    const int dist = std::abs(x - R.P.X - cw);
    if (best < 0 || dist < best) {
      best = dist;
      r.CurI = i;
      r.CurX = R.P.X + cw;
    }
    r.End = i;
    if (i < len) cw += CharWidth(Text[i]);
  }
  return r;
}

void TEdit::DrawCursor(const Run& r) const {
  setcolor(Text_Cursor_Color);
  setwritemode(XOR_PUT);
  line(r.CurX, R.P.Y + (R.dY - r.h) / 4, r.CurX, R.P.Y + R.dY - (R.dY - r.h) / 4);
}

TEdit::Redraw TEdit::Fitting(int h) const {
  return textwidth(Text) <= R.dX - 2 * h ? Redraw::FromBeg : Redraw::ToRightMargin;
}

TEdit::Redraw TEdit::PlainKey(Run& r, int c) {
  if (c == 13 || c == 27) {  // Enter and Esc both keep the text, shown from its start
    r.fExit = true;
    Beg = 0;
    return Redraw::FromBeg;
  }
  if (c == 8) {  // Backspace
    if (r.CurI == 0) return Redraw::None;
    --r.CurI;
    Remove(r.CurI);
    if (Beg > r.CurI) Beg = r.CurI;
    return Redraw::FromBeg;
  }
  if (c < 32 || c == '`') return Redraw::None;
  Insert(r.CurI, static_cast<char>(c));
  ++r.CurI;
  if (r.CurI <= r.End) return Redraw::FromBeg;
  ++r.End;
  return Fitting(r.h);
}

TEdit::Redraw TEdit::ExtendedKey(Run& r, int scan, TEvent& Event) {
  const int len = std::strlen(Text);
  switch (scan) {
    case scHome: Beg = r.CurI = 0; return Redraw::FromBeg;
    case scEnd:
      Beg = 0;
      r.End = r.CurI = len;
      return Fitting(r.h);
    case scLeft:
      if (Beg < r.CurI) {
        --r.CurI;
        r.CurX -= CharWidth(Text[r.CurI]);
        return Redraw::None;
      }
      if (Beg == 0) return Redraw::None;
      --Beg;
      --r.CurI;
      return Redraw::FromBeg;  // scrolled by one character
    case scRight:
      if (r.CurI < r.End) {
        r.CurX += CharWidth(Text[r.CurI]);
        ++r.CurI;
        return Redraw::None;
      }
      if (!Text[r.CurI]) return Redraw::None;
      ++r.End;
      ++r.CurI;
      return Redraw::ToRightMargin;
    case scDelete:
      if (r.CurI >= len) return Redraw::None;
      Remove(r.CurI);
      return Redraw::FromBeg;
    case scAltX:  // ends the program
      Event.What = evCommand;
      Event.Info.C = cmQuit;
      r.fExit = true;
      return Redraw::None;
    default: return Redraw::None;
  }
}

void TEdit::Show(Run& r, Redraw how) {
  if (how == Redraw::None) return;
  R.Bar(63);
  R.Button(1);
  setcolor(TextColor);
  if (how == Redraw::FromBeg)
    r.End = ShowFrom(r.h, r.y, r.CurI, r.CurX);
  else
    ShowToRightMargin(r);
  ShowMarks(r.h, r.y, r.End);
}

void TEdit::ShowToRightMargin(Run& r) {
  // The cursor stands at the right margin, after character End - 1.
  int x = r.Right, i = r.End - 1;
  for (; i > 0 && x - CharWidth(Text[i]) >= r.h; --i) {
    x -= CharWidth(Text[i]);
    OutCharXY(R.P.X + x, r.y, Text[i]);
  }
  Beg = i + 1;
  r.CurX = R.P.X + r.Right;
}
