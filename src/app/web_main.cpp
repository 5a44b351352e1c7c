// bokal in a browser page: the desktop on the page's canvas, its pictures kept in the
// browser's storage. The page hands over its query string as the one argument; a link such
// as "?vessel=2&render" chooses the vessel and renders it at once.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "app/application.h"
#include "app/datafolder.h"
#include "app/program.h"
#include "app/webquery.h"
#include "desktop/windows.h"
#include "platform/machine.h"
#include "platform/web/webhost.h"
#include "trace/frame.h"
#include "trace/workers.h"

namespace {

// Where the page puts the shipped wins.dat and icon files.
constexpr const char* PageData = "/bokal";
// The build without threads serves pages that are not cross-origin isolated.
#ifdef __EMSCRIPTEN_PTHREADS__
constexpr bool BuiltWithThreads = true;
#else
constexpr bool BuiltWithThreads = false;
#endif
// How long a link's rendering waits for the frame loop's threads to be there.
constexpr double ThreadsWaitMs = 3000;

// The page shows a message above the canvas.
EM_JS(void, WebMessage, (const char* text), {
  if (Module['onMessage']) Module['onMessage'](UTF8ToString(text));
});
// The page learns the threads that trace each picture.
EM_JS(void, WebFrameThreads, (int threads), { Module['frameThreads'] = threads; });

Application* App = nullptr;
PageLink Link;
int Threads = 0;  // of the frame loop, as the program resolves 0
double Started = 0;

// The centre of the item of the top window that sends `command`; false while it is not there.
bool ItemWith(int command, int& x, int& y) {
  if (!App || !App->Wins || !App->Wins->Last) return false;
  const TWindow& w = *App->Wins->Last;
  const WItem* item = w.A_First;
  for (int i = 0; i < w.Count; ++i, item = item->Next) {
    if (item->Command != command) continue;
    x = item->R.P.X + item->R.dX / 2;
    y = item->R.P.Y + item->R.dY / 2;
    return true;
  }
  return false;
}

constexpr int cmNextVessel = 11, cmFaceted = 14, cmRender = 16;

bool VesselIcon(int& x, int& y) { return ItemWith(cmNextVessel, x, y); }
bool FacetedIcon(int& x, int& y) { return ItemWith(cmFaceted, x, y); }
// The rendering waits a moment for the threads to be started, so that the first picture is
// as quick as the later ones; it is the same picture on any number of threads.
bool RenderButton(int& x, int& y) {
  if (Threads > 1 && KeptFrameWorkers() < Threads && emscripten_get_now() - Started < ThreadsWaitMs)
    return false;
  return ItemWith(cmRender, x, y);
}

// The values of the link take effect as typed into the windows would; the vessel is chosen
// by clicks on its picture, so that the desktop shows it.
void SetUp(Application& A) {
  App = &A;
  const int vessel = Link.Options.Vessel;
  Link.Options.Vessel = 3;
  ApplyRenderOptions(Link.Options, A);
  WebHost& host = static_cast<WebHost&>(CurrentHost());
  // The picture steps from the cocktail glass (3) to the wine glass (2) and the tumbler (1).
  const int steps = vessel == 4 ? 2 : 3 - vessel;
  for (int i = 0; i < steps; ++i) host.Click(VesselIcon);
  if (vessel == 4) host.Click(FacetedIcon);
  if (Link.Render) host.Click(RenderButton);
}

}  // namespace

int main(int argc, char* argv[]) {
  std::string why;
  if (!ReadPageLink(argc > 1 ? argv[1] : "", Link, why)) {
    const std::string message = "bokal: " + why + "; the desktop starts with its start values";
    std::fprintf(stderr, "%s\n", message.c_str());
    WebMessage(message.c_str());
    Link = PageLink();
  }
  if (!BuiltWithThreads) Link.Options.Threads = 1;
  Started = emscripten_get_now();
  Threads = Link.Options.Threads > 0 ? Link.Options.Threads : FrameThreadsByDefault();
  WebFrameThreads(Threads);
  Machine pc(VideoCard(), DefaultMemory);
  WebHost host(pc);
  DataFolders.push_back(PageData);
  char name[] = "bokal";
  char* args[] = {name, nullptr};
  return Program(1, args, Link.Options.Threads, SetUp);
}
