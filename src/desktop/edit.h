#pragma once
// The edit line: a one-line field whose text the user edits in a modal run of keys.
#include "desktop/event.h"
#include "desktop/rect.h"

// Colour of the edit cursor, drawn in XOR.
extern int Text_Cursor_Color;
// The text of the edit line edited last; null before the first editing run and after that
// edit line was deleted. The application reads the entered value through it.
extern char* InputLine;

// Width of the one-character string `c` in the current text style.
int CharWidth(char c);
// Writes the one-character string `c` at (x, y) in the current style, justification, colour.
void OutCharXY(int x, int y, char c);

class TEdit {
public:
  TRect R;               // the field on the screen, taken at each Draw
  char* Text = nullptr;  // owned; every change allocates a new text
  int Font = 0, Direction = 0, CharSize = 0;
  int d = 32767;  // empty rows above the ink of the font; 32767 = not measured yet
  int Beg = 0;    // index of the first character shown; 0 outside an editing run

  explicit TEdit(const char* text);
  ~TEdit();
  TEdit(const TEdit&) = delete;
  TEdit& operator=(const TEdit&) = delete;

  void Init();
  // Replaces the text, shown from its first character at the next Draw.
  void SetText(const char* text);
  // A sunken white field with as many whole characters from Beg as fit between margins of
  // one text height, and a mark in a margin where the text goes on beyond it.
  void Draw(TRect Field, char Active);
  // The editing run: reads keys until Enter, Esc or Alt-X (which makes the event command
  // cmQuit). Enter and Esc show the text from its start again.
  void HandleEvent(TEvent& Event);

private:
  // What a key of the editing run redraws: nothing, the text from Beg, or the text ending
  // at the right margin (when it runs past the right edge).
  enum class Redraw { None, FromBeg, ToRightMargin };
  // One editing run: where the text is written, and the cursor.
  struct Run {
    int h = 0;      // text height
    int y = 0;      // the row the characters are written at
    int Right = 0;  // the right margin, relative to the field
    int CurI = 0;   // the cursor's position in the text
    int CurX = 0;   // its screen column
    int End = 0;    // the first position after the visible text
    bool fExit = false;
  };
  // Sets the text style and puts the cursor on the character boundary nearest to column
  // `x`.
  Run StartRun(int x);
  // The cursor in XOR: drawn once it shows, drawn again it is gone.
  void DrawCursor(const Run& r) const;
  // Enter, Esc, Backspace and the characters; the extended keys.
  Redraw PlainKey(Run& r, int c);
  Redraw ExtendedKey(Run& r, int scan, TEvent& Event);
  // From Beg when the whole text fits, else ending at the right margin.
  Redraw Fitting(int h) const;
  void Show(Run& r, Redraw how);
  void ShowToRightMargin(Run& r);
  // The marks in the margins at text row `y`: before the text when it is shown from a later
  // character than the first, after it when `end`, the first index not shown, is not its end.
  void ShowMarks(int h, int y, int end);
  // Writes the characters from Beg that fit, at text row `y`; returns the index of the first
  // one not written. `CurX` becomes the screen column of position `CurI`, or of the end of
  // the written part when `CurI` is not among them.
  int ShowFrom(int h, int y, int CurI, int& CurX);
  // The text with `c` inserted at `i`, or with the character at `i` removed.
  void Insert(int i, char c);
  void Remove(int i);
};
