/*
 * Runs the application from start to end and supplies the hooks that end the process early.
 * Program lends the application a thread pool, reads the drag switch and lets the caller adjust it
 * before the event loop. Either hook exits the process, so Program's own cleanup is then skipped.
 */
#include "app/program.h"

#include <cstdlib>
#include <new>
#include <string>

#include "app/application.h"
#include "desktop/mouse.h"
#include "desktop/upcase.h"
#include "desktop/windows.h"
#include "platform/error.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "trace/workers.h"

int Program(int argc, char* argv[], int threads, void (*setUp)(Application&)) {
  std::set_new_handler(MemoryHandler);
  Application* App = new Application;
  // The frame loop's threads, started once the start-up has passed its checks; they sleep
  // between renderings.
  Workers pool(threads);
  App->Pool = &pool;
  ctrlbrk(CtrlBreakHandler);
  ScanSwitch(argc, argv);
  if (setUp) setUp(*App);
  App->Run();
  // Deleted while the pool it points to still exists.
  delete App;
  return 0;
}

void ScanSwitch(int argc, char* argv[]) {
  for (int i = 0; i < argc; ++i) {
    std::string word = argv[i];
    // A path such as /usr/bin/bokal becomes /USR/BIN/BOKAL, so its s cannot turn live dragging on.
    if (i == 0) UpCase(word.data());
    if (word.find('s') != std::string::npos) {
      fSpeed = 1;
      break;
    }
  }
}

void GrInit() {
  int gdriver = VGA, gmode = VGAHI;
  const int registered = registerbgidriver(&EGAVGA_driver);
  if (registered < 0) error(errGraphics, grapherrormsg(registered));
  initgraph(&gdriver, &gmode, "");
  const int result = graphresult();
  if (result != grOk) error(errGraphics, grapherrormsg(result));
}

void MemoryHandler() { error(errOutOfMemory, nullptr); }

int CtrlBreakHandler() {
  HideMouse();
  closegraph();
  _Check("Done");
  std::exit(0);
}
