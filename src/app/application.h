#pragma once
// The interactive program's state: the scene type and its facets, the optional windows'
// flags, the picture counter, the rendering mode, the camera angle and the light.
#include <cstdint>

#include "desktop/keys.h"
#include "desktop/windows.h"
#include "math/color.h"
#include "trace/camera.h"
#include "trace/light.h"

class Scene;

class Application {
public:
  signed char Type = 3;  // scene type 1 to 3
  // 1 while optional window n is not on the screen and may be opened, 0 while it is open.
  signed char fw2 = 1, fw3 = 1, fw4 = 1, fw5 = 1, fw6 = 1, fw7 = 1;
  signed char fgr = 0;       // scene type 1 with a faceted outer wall
  signed char grcount = 10;  // facets of the faceted wall
  int16_t PictN;             // number of the next picture, 0 to 9999
  int16_t VESAMode = 0;      // rendering mode, chosen by the start-up
  double Alfa;               // camera elevation, radians
  TWindows* Wins = nullptr;  // the window manager, owned; made by the start-up
  TKeys Keys;                // the hot keys
  PointLight L{Point(100, 150, -100), Color(1, 1, 1)};  // the only light of every scene

  // The start values; the picture counter comes from its file.
  Application();

  // Build, render and delete one vessel: conical tumbler, wine glass, cocktail glass,
  // faceted tumbler.
  void Type1();
  void Type2();
  void Type3();
  void Type4();
  // The camera for a vessel of height h seen from distance d at the elevation Alfa.
  Camera UserCamera(double h, double d);
  // Renders S once as the next numbered picture with its report.
  void Show(Scene& S);
  void SetWaterColor(Color C);
  void SetGlassColor(Color C);
};
