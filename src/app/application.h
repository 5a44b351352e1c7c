#pragma once
// The interactive program's state: the scene type and its facets, the optional windows'
// flags, the picture counter, the rendering mode, the camera angle and the light.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/vessels.h"
#include "desktop/event.h"
#include "desktop/keys.h"
#include "desktop/windows.h"
#include "math/color.h"
#include "trace/camera.h"
#include "trace/light.h"

class Scene;
class VESA;
class Workers;

// Selects the constructor that sets the start values alone, without the checks of the
// machine and without the desktop: for renderings without windows.
struct WithoutDesktop {};

class Application {
public:
  signed char Type = FindVessel(StartVessel)->Type;  // scene type, of the vessel table
  // 1 while optional window n is not on the screen and may be opened, 0 while it is open.
  signed char fw2 = 1, fw3 = 1, fw4 = 1, fw5 = 1, fw6 = 1, fw7 = 1;
  signed char fgr = FindVessel(StartVessel)->Faceted;  // the faceted wall of the scene type
  signed char grcount = 10;                            // facets of the faceted wall
  int16_t PictN;                                       // number of the next picture, 0 to 9999
  int16_t VESAMode = 0;                                // rendering mode, chosen by the start-up
  Workers* Pool = nullptr;   // the program's threads for the frame loop; null: its own alone
  double Alfa;               // camera elevation, radians
  int Scale = 1;             // the picture is Scale × 200 by Scale × 480 pixels
  TWindows* Wins = nullptr;  // the window manager, owned; made by the start-up
  TKeys Keys;                // the hot keys
  PointLight L{Point(100, 150, -100), Color(1, 1, 1)};  // the only light of every scene
  std::string DataFolder;                               // where wins.dat and its icon files lie
  // For the batch renderer. Output: the one file a rendering writes (.tga or .png by its
  // extension, the report beside it as .dat) instead of the numbered files in PICT; empty
  // for those. PngCopy: writes the finished Targa picture, open read-write, as a PNG file;
  // false when that failed. With it a Targa picture gets a .png copy beside it.
  std::string Output;
  bool (*PngCopy)(FILE* targa, FILE* png) = nullptr;
  int16_t Rendered = -1;  // the number of the last numbered picture; -1 before the first

  // The start-up: the mouse, the picture counter, the video card's checks and the choice of
  // the rendering mode, the graphics desktop, the window manager and the hot keys. A check
  // that fails ends the program with its error.
  Application();
  // The start values; the picture counter comes from its file.
  explicit Application(WithoutDesktop);
  // Releases the desktop, if it was started.
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The event loop over keyboard and mouse, from window 1 until the program is to end.
  void Run();
  // Releases the windows, the icon pictures, the mouse pointer and the graphics screen, and
  // checks the heap.
  void Done();
  // Acts on an event of kind 7: its command number says what to do.
  void ExecuteCommand(TEvent& Event);

  // The camera for a vessel of height h seen from distance d at the elevation Alfa.
  Camera UserCamera(double h, double d);
  // Renders S once as the next numbered picture with its report.
  void Show(Scene& S);
  void SetWaterColor(Color C);
  void SetGlassColor(Color C);

private:
  // Loads window n from the description file, standing in the data folder so that the
  // icon files are found beside the file; its edit lines show the values in effect.
  void ReadWindow(int n);
  // Opens optional window n unless its flag `fw` says it is open; closes it.
  void OpenWindow(int n, signed char& fw);
  void CloseWindow(int n, signed char& fw);
  // The text typed for a parameter command: that of the edit line that sent it, else the
  // text edited last; null when nothing was edited.
  const char* EnteredText(uint16_t command) const;
  // A text that parameter `command` does not take: a beep, and its edit line shows the value
  // in effect again.
  void Refuse(uint16_t command);
};

// Draws the free memory of the heap at the top left of the screen; a damaged heap is
// error 1.
void NearHeapSize();

// The files that the last rendering put in place, as the user sees them: the picture, its
// report, then a PNG copy.
std::vector<std::string> RenderedFiles(const Application& A);

// The first direct-colour mode that the card offers, true colour first; 0 when it has none.
int16_t DirectColourMode(VESA& V);
