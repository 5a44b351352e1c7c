// An error in the midst of a rendering's tracing, built for node as the page is: with
// Asyncify, the tracer left out of it (the page's list), and a host that hands control back
// at each poll as the page's does. Memory runs out at the first ray's record, so error 4 comes
// from within the tracer, where nothing can wait: the message must be shown and the program
// end with status 4, not wait for its key (which would unwind code that cannot be unwound).
// Prints "shown" when the host is asked to show the last screen.
#include <emscripten.h>

#include <cstdio>
#include <new>

#include "objects/plane.h"
#include "objects/sphere.h"
#include "platform/error.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "trace/light.h"
#include "trace/scene.h"
#include "trace/workers.h"

namespace {

// A window as the page has it: each poll lets the surroundings in, and a key can come.
class PageLike : public Host {
public:
  using Host::Host;
  void Pump(bool) override { emscripten_sleep(0); }
  bool HasWindow() const override { return true; }
  bool KeyCanCome() const override { return true; }
  const char* ScreenError() const override { return nullptr; }
  bool HasSpeaker() const override { return false; }
  bool CanWaitAnywhere() const override { return false; }
  void ShowLast() override { std::printf("shown\n"); }
};

class Nowhere : public FrameScreen, public FramePicture {
public:
  void PutRow(int, int, const Color*, int) override {}
  void PutRow(const Color*, int) override {}
};

class Polled : public FrameKeys {
public:
  bool KeyWaiting() override { return kbhit() != 0; }
};

}  // namespace

int main() {
  Machine pc;
  PageLike host(pc);
  Plane wall(Point(0, 0, 60), Vector(0, 0, -1));
  Sphere ball(Point(0, 0, 30), 14);
  PointLight lamp(Point(40, 60, -80), Color(1, 1, 1));
  wall.Eigenschaft(Color(0.2, 0.6, 0.9), 0, 0, SurfaceProperty(0.2, 0.7, 0.3, 0, 10));
  ball.Eigenschaft(Color(0.9, 0.3, 0.1), 0, 1, SurfaceProperty(0.1, 0.3, 0.4, 0.7, 10));
  Scene scene;
  scene << &lamp << &wall << &ball;
  Workers alone(1);
  Nowhere nowhere;
  Polled keys;
  // A poll that hands control back before the error: the frame loop is unwound once already.
  kbhit();
  std::set_new_handler([] { error(errOutOfMemory, nullptr); });
  SetHeapLimit(HeapInUse());
  scene.Show(-8, -8, 8, 8, {&nowhere, &nowhere, &keys}, alone);
  std::printf("the rendering ended without its error\n");
  return 1;
}
