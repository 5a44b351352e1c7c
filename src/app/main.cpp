// bokal: the interactive ray tracer for glass vessels, in a real window.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "app/datafolder.h"
#include "app/picturesfolder.h"
#include "app/program.h"
#include "app/renderoptions.h"
#include "platform/answer.h"
#include "platform/codepage.h"
#include "platform/machine.h"
#include "platform/sdl/sdlhost.h"

namespace {

constexpr const char* Usage =
    "usage: bokal [--threads N] [--pictures] [s]\n"
    "       bokal --help | --version\n";
constexpr const char* Help =
    "\n"
    "Opens the desktop of the ray tracer for glass vessels in a window. Started with an\n"
    "argument that contains a lower-case s, windows follow the mouse live while dragged;\n"
    "otherwise a dotted outline moves and the window is put down when the button is\n"
    "released. --threads N: the threads that render a picture (1 to 1024; unless given,\n"
    "BOKAL_THREADS or as many as there are cores). Pictures go to PICT/ below the\n"
    "current folder; with --pictures (as the desktop's menu starts it) below the folder\n"
    "bokal in your pictures folder (xdg-user-dir PICTURES, else ~/Pictures), made when\n"
    "needed.\n";

}  // namespace

int main(int argc, char* argv[]) {
  std::set_new_handler(MemoryHandler);  // memory used up is error 4, from the start
  // Answered before the window opens, so that they need no display.
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
    return Answer("bokal", std::string(Usage) + Help);
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
    return Answer("bokal", "bokal " BOKAL_VERSION "\n");
  // The threads of the frame loop, taken out before the desktop reads its switch.
  int threads = 0;
  std::string why;
  if (!TakeThreadsOption(argc, argv, threads, why) || !ResolveThreads(threads, why)) {
    fprintf(stderr, "bokal: %s\n%s", Printable(why).c_str(), Usage);
    return 2;
  }
  // Started from the desktop's menu, where the current folder may be any, even one that
  // cannot be written: the pictures go to the user's pictures folder.
  if (TakePicturesOption(argc, argv) && !EnterPicturesFolder(why))
    fprintf(stderr, "bokal: %s\n", Printable(why).c_str());
  Machine pc(VideoCard(), MemoryFromEnvironment());
  SdlHost host(pc);
  // Without wins.dat in the current folder, the data installed beside the program
  // (PREFIX/share/bokal next to PREFIX/bin), else that of the source tree it was built from.
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec)
    DataFolders.push_back((program.parent_path().parent_path() / "share" / "bokal").string());
  DataFolders.push_back(BOKAL_SOURCE_DATA);
  // The program makes its pool of threads on this machine, whose memory their blocks count in.
  return Program(argc, argv, threads);
}
