// bokal in a browser page: the desktop on the page's canvas, its pictures kept in the
// browser's storage. The page hands over its query string as the one argument; a link such
// as "?vessel=2&render" chooses the vessel and renders it at once.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "app/application.h"
#include "app/commands.h"
#include "app/datafolder.h"
#include "app/program.h"
#include "app/vessels.h"
#include "app/webquery.h"
#include "desktop/windows.h"
#include "platform/machine.h"
#include "platform/web/webhost.h"

namespace {

// Where the page puts the shipped wins.dat and icon files.
constexpr const char* PageData = "/bokal";
// The build without threads serves pages that are not cross-origin isolated.
#ifdef __EMSCRIPTEN_PTHREADS__
constexpr bool BuiltWithThreads = true;
#else
constexpr bool BuiltWithThreads = false;
#endif

// The page shows a message above the canvas.
EM_JS(void, WebMessage, (const char* text), {
  if (Module['onMessage']) Module['onMessage'](UTF8ToString(text));
});
// The page learns the threads that trace each picture.
EM_JS(void, WebFrameThreads, (int threads), { Module['frameThreads'] = threads; });

Application* App = nullptr;
PageLink Link;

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

bool VesselIcon(int& x, int& y) { return ItemWith(cmNextVessel, x, y); }
bool FacetedIcon(int& x, int& y) { return ItemWith(cmFacetedWall, x, y); }
bool RenderButton(int& x, int& y) { return ItemWith(cmRender, x, y); }

// The values of the link take effect as typed into the windows would; the vessel is chosen
// by clicks on its picture and on the faceted wall, so that the desktop shows it.
void SetUp(Application& A) {
  App = &A;
  const VesselKind& wanted = *FindVessel(Link.Options.Vessel);
  RenderOptions typed = Link.Options;
  typed.Vessel = StartVessel;
  ApplyRenderOptions(typed, A);
  WebHost& host = static_cast<WebHost&>(CurrentHost());
  for (signed char type = A.Type; type != wanted.Type; type = NextSceneType(type))
    host.Click(VesselIcon);
  if (wanted.Faceted != (A.fgr != 0)) host.Click(FacetedIcon);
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
  // As many threads as the browser offers, unless the link says; one in the build without.
  int threads = BuiltWithThreads ? Link.Options.Threads : 1;
  if (threads == 0) threads = AvailableCores();
  WebFrameThreads(threads);
  Machine pc(VideoCard(), DefaultMemory);
  WebHost host(pc);
  DataFolders.push_back(PageData);
  char name[] = "bokal";
  char* args[] = {name, nullptr};
  return Program(1, args, threads, SetUp);
}
