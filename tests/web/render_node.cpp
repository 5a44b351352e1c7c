// The batch renderer's road, built for node with the page's compiler and mathematics: renders
// each command line of standard input (bokal-render's options, with -o FILE.tga) on one
// thread, so that the web build's pictures can be set against the native program's. With
// --footprint it prints the heap's footprint after each rendering. The machine's memory is
// BOKAL_MEMORY's, as for the programs.
// Usage: node bokal-render-node.js [--footprint] < LINES
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/application.h"
#include "app/parameters.h"
#include "app/renderoptions.h"
#include "objects/property.h"
#include "output/vesa.h"
#include "platform/heap.h"
#include "platform/machine.h"

// No window and no key: the renderings are never broken off.
class NoInput : public Host {
public:
  using Host::Host;
  void Pump(bool) override {}
  bool HasWindow() const override { return false; }
  bool KeyCanCome() const override { return false; }
  const char* ScreenError() const override { return nullptr; }
  bool HasSpeaker() const override { return false; }
};

int main(int argc, char* argv[]) {
  const bool footprint = argc == 2 && std::strcmp(argv[1], "--footprint") == 0;
  if (argc > 1 && !footprint) {
    std::fprintf(stderr, "usage: render_node [--footprint] < LINES\n");
    return 2;
  }
  Machine pc(VideoCard(), MemoryFromEnvironment());
  NoInput host(pc);
  // Each case starts from the start values of the glass and the liquid, as a process does.
  const auto start = std::tuple(Surf_Glass, Surf_Water, m_Glass, m_Water, Color_Glass, Color_Water);
  std::string line;
  while (std::getline(std::cin, line)) {
    std::tie(Surf_Glass, Surf_Water, m_Glass, m_Water, Color_Glass, Color_Water) = start;
    std::istringstream words(line);
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    std::vector<const char*> pointers;
    for (const std::string& a : args) pointers.push_back(a.c_str());
    RenderOptions options;
    std::string why;
    if (!ParseRenderOptions(int(pointers.size()), pointers.data(), options, why)) {
      std::fprintf(stderr, "render_node: %s\n", why.c_str());
      return 2;
    }
    Application App{WithoutDesktop()};
    VESA V;
    App.VESAMode = options.Mode ? int16_t(options.Mode) : DirectColourMode(V);
    ApplyRenderOptions(options, App);
    App.Output = options.Output;
    RenderVessel(App);
    if (footprint) std::printf("%zu\n", HeapFootprint());
  }
  return 0;
}
