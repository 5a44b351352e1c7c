// bokal-icons FOLDER: renders the vessel icons of the desktop into FOLDER: VESSEL1.IMG to
// VESSEL3.IMG (the tumbler, the wine glass, the cocktail glass) for the vessel choice, and
// ROUND.IMG and FACETED.IMG (an empty check box and the tumbler with a round wall, a ticked
// one and the tumbler with a faceted wall) for the faceted-wall switch. With --png, a PNG copy of
// each beside it, for a person to look at. bokal-icons --desktop-icon FILE.png: the program's icon
// for a desktop's menus.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/application.h"
#include "app/scenes.h"
#include "app/vessels.h"
#include "icons.h"
#include "platform/answer.h"
#include "platform/headless/headless.h"
#include "platform/headless/png.h"
#include "platform/heap.h"
#include "png2img.h"

namespace {

bool Write(const std::string& folder, const std::string& name, const RgbPicture& p, bool png) {
  const std::string path = folder + "/" + name;
  std::ofstream(path + ".IMG", std::ios::binary) << IconFile(p.Width, p.Height, p.Pixels.data());
  if (!std::ifstream(path + ".IMG")) {
    std::fprintf(stderr, "bokal-icons: cannot write %s.IMG\n", path.c_str());
    return false;
  }
  std::string why;
  if (png && !WritePng(path + ".png", RgbImage{p.Width, p.Height, p.Pixels}, why)) {
    std::fprintf(stderr, "bokal-icons: %s\n", why.c_str());
    return false;
  }
  return true;
}

constexpr const char* Usage =
    "usage: bokal-icons FOLDER [--png]\n"
    "       bokal-icons --desktop-icon FILE.png\n"
    "       bokal-icons --help | --version\n";

// The icon of the program in a desktop's menus: the cocktail glass, the vessel the program
// starts with, in true colour on black, a square of this many pixels.
constexpr int DesktopIconSize = 128;

bool WriteDesktopIcon(const std::string& file) {
  HeadlessHost host;
  Application A{WithoutDesktop()};
  Vessel cocktail = CocktailGlass();
  const RgbPicture p = RenderIcon(A, cocktail, DesktopIconSize, DesktopIconSize, 2.0);
  std::string why;
  if (!WritePng(file, RgbImage{p.Width, p.Height, p.Pixels}, why)) {
    std::fprintf(stderr, "bokal-icons: %s\n", why.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  EndWhenMemoryRunsOut("bokal-icons");
  const std::string first = argc > 1 ? argv[1] : "";
  if (argc == 2 && first == "--help")
    return Answer("bokal-icons",
                  std::string(Usage) +
                      "\nRenders the desktop's vessel icons (VESSEL1.IMG to VESSEL3.IMG, "
                      "ROUND.IMG,\nFACETED.IMG) into FOLDER; with --png, a PNG copy of each "
                      "beside it.\n--desktop-icon writes the program's icon for a desktop's "
                      "menus.\n");
  if (argc == 2 && first == "--version")
    return Answer("bokal-icons", "bokal-icons " BOKAL_VERSION "\n");
  if (argc == 3 && first == "--desktop-icon") return WriteDesktopIcon(argv[2]) ? 0 : 1;
  const bool png = argc == 3 && std::string(argv[2]) == "--png";
  if (argc != 2 && !png) {
    std::fputs(Usage, stderr);
    return 2;
  }
  const std::string folder = argv[1];
  HeadlessHost host;
  Application A{WithoutDesktop()};

  // The vessel choice: each vessel of the table that it shows, all at one scale, so that they
  // keep their sizes.
  constexpr int W = 56, H = 72;
  constexpr double Scale = 3.4;
  bool ok = true;
  for (const VesselKind& kind : Vessels) {
    if (!kind.Icon || !ok) continue;
    Vessel v = kind.Build(A.grcount);
    const std::string file = kind.Icon;
    ok = Write(folder, file.substr(0, file.rfind('.')), Dither(RenderIcon(A, v, W, H, Scale)), png);
  }

  // The wall switch: the tumbler larger and seen from higher up, so that the rim shows a
  // circle or a polygon; its facets few enough to be told apart.
  constexpr int w = 40, h = 48;
  constexpr double scale = 4.4;
  A.Alfa = 35 * M_PI / 180;
  Vessel round = Tumbler(), faceted = FacetedTumbler(6);
  ok =
      ok &&
      Write(folder, "ROUND", WithCheckBox(Dither(RenderIcon(A, round, w, h, scale)), false), png) &&
      Write(folder, "FACETED", WithCheckBox(Dither(RenderIcon(A, faceted, w, h, scale)), true),
            png);
  return ok ? 0 : 1;
}
