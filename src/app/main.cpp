// bokal: the interactive ray tracer for glass vessels, in a real window.
#include <filesystem>

#include "app/datafolder.h"
#include "app/program.h"
#include "platform/machine.h"
#include "platform/sdl/sdlhost.h"

int main(int argc, char* argv[]) {
  Machine pc(VideoCard(), MemoryFromEnvironment());
  SdlHost host(pc);
  // Without wins.dat in the current folder, the data installed beside the program
  // (PREFIX/share/bokal next to PREFIX/bin), else that of the source tree it was built from.
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) DataFolders.push_back((program.parent_path().parent_path() / "share" / "bokal").string());
  DataFolders.push_back(BOKAL_SOURCE_DATA);
  return Program(argc, argv);
}
