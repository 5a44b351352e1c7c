// Fuzzes the picture loader with the input as a picture file: it is loaded, shared by a
// second icon, drawn at the screen's corners and beyond, and freed.
#include <cstddef>
#include <cstdint>

#include "desktop/allimages.h"
#include "fatal_hook.h"
#include "platform/graphics.h"
#include "platform/machine.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterScratchFolder();
  static Machine pc;  // the emulated PC of the whole run
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFile("P.IMG", data, size);
  RunInput(
      [&] {
        char name[] = "p.img", again[] = "P.IMG";
        TRect R;
        int n = AllImages::Read(name, R);
        AllImages::Read(again, R);
        for (PointXY p : {PointXY(0, 0), PointXY(320, 240), PointXY(639, 479), PointXY(-100, -100),
                          PointXY(600, -3)})
          AllImages::Draw(n, TRect(p, R.dX, R.dY));
        AllImages::Delete(n);
        AllImages::Delete(n);
        AllImages::Done();
      },
      {12});
  return 0;
}
