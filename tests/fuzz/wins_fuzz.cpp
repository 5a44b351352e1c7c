// Fuzzes the reader of wins.dat: the first byte picks the windows asked for, the rest is
// the file. The items of each window read are visited and clicked, the desktop is drawn
// and the top window dragged.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "desktop/allimages.h"
#include "desktop/event.h"
#include "desktop/windows.h"
#include "fatal_hook.h"
#include "platform/graphics.h"
#include "platform/machine.h"

namespace {

// Two pictures the fuzzed files may name: a proper one, and one whose header claims far
// more pixels than it holds.
const uint8_t SmallPicture[] = {1, 0, 1, 0, 0x12, 0x34, 0x56, 0x78};
const uint8_t ShortPicture[] = {0xFF, 0x00, 0xFF, 0x00, 0x12};

void Pass(TWindows& W, signed char what, PointXY p) {
  TEvent e;
  e.What = what;
  e.Info.P = p;
  W.HandleEvent(e);
}

void VisitItems(TWindows& W) {
  TWindow* w = W.Last;
  WItem* item = w->A_First;
  for (int i = 0; i < w->Count; ++i, item = item->Next) {
    if (item->Type == WItemType::Edit) continue;  // its editing run would wait for keys
    PointXY p = item->R.P;
    Pass(W, evMouseMove, p);
    Pass(W, evMouseMove, p);
    Pass(W, evLeftUp, p);
  }
}

void Drag(TWindows& W) {
  PointXY corner = W.Last->R.P;
  Pass(W, evRightDown, corner);
  Pass(W, evRightDown, corner + PointXY(7, 3));
  Pass(W, evRightUp, corner + PointXY(7, 3));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterScratchFolder();
  WriteFile("A.IMG", SmallPicture, sizeof SmallPicture);
  WriteFile("B.IMG", ShortPicture, sizeof ShortPicture);
  static Machine pc;  // the emulated PC of the whole run
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int requests[] = {data[0] & 7, data[0] >> 3 & 7, data[0] >> 6};
  WriteFile("wins.dat", data + 1, size - 1);
  RunInput(
      [&] {
        auto W = std::make_unique<TWindows>();
        for (int n : requests) {
          W->Read(n);
          VisitItems(*W);
        }
        W->Draw();
        Drag(*W);
        W->Delete(requests[0]);
        W.reset();
        AllImages::Done();
      },
      {8, 9, 10, 3, 12});
  return 0;
}
