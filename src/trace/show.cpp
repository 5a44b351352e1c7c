// The frame loop: one primary ray per pixel, a 2x2 box filter over the samples, every
// pixel straight to the screen and the picture file.
#include <vector>

#include "output/targa.h"
#include "output/vesa.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "trace/scene.h"

signed char Scene::Show(int x1, int y1, int x2, int y2, VESA* V, Targa* TGA) {
  // The blocks made before the loop stay put during it: the heap checks after every push and
  // pop need not walk them.
  FrozenHeap frozen;
  signed char fComplete = 1;
  const int xc = (x1 + x2) / 2, yc = (y1 + y2) / 2;
  Color Ct, C1, C;
  // Cs[i] holds the sample above and to the left of column x1 + i: the row above, shifted
  // by one place. Its last entry is never written, so the last column sees black above.
  std::vector<Color> Cs(x2 > x1 ? x2 - x1 + 1 : 1);

  Ray R;
  R.Dir = Cam.K;  // of unit length already
  for (int y = y1; y < y2; y++) {
    for (int x = x1; x < x2; x++) {
      R.P = (Cam.P + double(x - xc) * Cam.I) + double(y - yc) * Cam.J;
      Ct = Trace(R);
      // The mean of the sample and its left, upper and upper-left neighbours.
      C = (((Cs[x - x1] + Cs[x - x1 + 1]) + Ct) + C1) / 4.0;
      V->PutPixel(x, y, C);
      TGA->PutPixel(C);
      Cs[x - x1] = C1;
      C1 = Ct;
    }
    // A key breaks off after a complete row and stays for the caller.
    if (kbhit()) {
      fComplete = 0;
      break;
    }
  }
  return fComplete;
}
