/*
 * Builds an item from its text line, then draws it and answers clicks according to Type, which
 * picks the union member in use. The constructor consumes the fields of str from the left, so the
 * order of the reads is the order of the fields in the file.
 */
#include "desktop/witem.h"

#include <string>

#include "desktop/mouse.h"
#include "desktop/words.h"
#include "platform/error.h"

WItem::WItem(WItemType type, char* str, PointXY dP) : Type(type) {
  int x, y, dx = 0, dy = 0;
  ReadWord(str, ", ", x);
  ReadWord(str, ", ", y);
  R.P = PointXY(x, y) + dP;
  // An icon's line gives no extent; its pictures set it through R.
  if (type != WItemType::Icon) {
    ReadWord(str, ", ", dx);
    ReadWord(str, ", ", dy);
    R.dX = dx;
    R.dY = dy;
  }
  switch (type) {
    case WItemType::Text: Info.Text = new TText(str); break;
    case WItemType::Icon:
      DelChar(str, ", \"");
      Info.Icon = new Images(str, R);
      break;
    case WItemType::Edit:
      DelChar(str, ", \"");
      Info.Edit = new TEdit(ReadWord(str, "\"").c_str());
      break;
    case WItemType::Line:
      // The two last numbers are the end point, in window coordinates.
      R.dX = dx + dP.X - R.P.X;
      // In a window at row 100, a line from row 10 to row 60 has R.P.Y 110, so dY is 60 + 100 -
      // 110 = 50.
      R.dY = dy + dP.Y - R.P.Y;
      Info.Line = new TLine;
      break;
    case WItemType::Nothink: break;
  }
}

WItem::~WItem() {
  _Check("WItem::~WItem");
  switch (Type) {
    case WItemType::Text: delete Info.Text; break;
    case WItemType::Icon: delete Info.Icon; break;
    case WItemType::Edit: delete Info.Edit; break;
    case WItemType::Line: delete Info.Line; break;
    case WItemType::Nothink: break;
  }
}

void WItem::Draw(char fMouse) {
  bool multiPicture = Type == WItemType::Icon && Info.Icon->Count >= 2;
  if (Command != 0 && !multiPicture) R.Button(fMouse);
  switch (Type) {
    case WItemType::Text: Info.Text->Draw(R, fMouse); break;
    case WItemType::Icon: Info.Icon->Draw(R, fMouse); break;
    case WItemType::Edit: Info.Edit->Draw(R, 1); break;
    case WItemType::Line: Info.Line->Draw(R, 1); break;
    case WItemType::Nothink: break;
  }
}

void WItem::HandleEvent(TEvent& Event) {
  switch (Type) {
    case WItemType::Icon:
      if (Event.What == evLeftUp && Info.Icon->Count >= 2) {
        // The ring turns before the release becomes a command below, so the next picture is
        // already drawn when the command goes out.
        Info.Icon->First = Info.Icon->First->Next;
        HideMouse();
        Draw(0);
        ShowMouse();
      }
      break;
    case WItemType::Edit:
      if (Event.What == evLeftDown) Info.Edit->HandleEvent(Event);
      break;
    // TWindow passes events only to items with a command, and its lines have none.
    case WItemType::Line: error("WItem::HandleEvent Line");
    case WItemType::Text:
    case WItemType::Nothink: break;
  }
  if (Event.What == evLeftUp) {
    Event.What = evCommand;
    Event.Info.C = Command;
  }
}
