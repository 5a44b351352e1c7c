#pragma once
// A window item: a rectangle on the screen, its content and the command a click on it
// issues.
#include "desktop/edit.h"
#include "desktop/event.h"
#include "desktop/images.h"
#include "desktop/line.h"
#include "desktop/rect.h"
#include "desktop/text.h"

enum class WItemType { Nothink = 0, Text = 1, Icon = 2, Edit = 3, Line = 4 };

class WItem {
public:
  TRect R;  // on the screen, absolute
  WItemType Type = WItemType::Nothink;
  int Command = 0;  // issued by a click; 0 = passive item
  union {
    TText* Text;
    Images* Icon;
    TEdit* Edit;
    TLine* Line;
  } Info{};               // the content chosen by Type, owned
  WItem* Next = nullptr;  // next item of the same list or ring

  // The item described by `str`, the rest of a line of the window description file after
  // its command word; `dP` is the window's position.
  WItem(WItemType type, char* str, PointXY dP);
  ~WItem();
  WItem(const WItem&) = delete;
  WItem& operator=(const WItem&) = delete;

  // An active item is a button, pressed while `fMouse` is 1.
  void Draw(char fMouse);
  // A click on the item: an icon steps to its next picture, an edit line runs its editing
  // run on the press, a release becomes the item's command.
  void HandleEvent(TEvent& Event);
};
