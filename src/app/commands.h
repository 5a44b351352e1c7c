#pragma once
// The numbers of the application's commands: what the items of wins.dat and the hot keys
// send. The window description file gives each item one of these numbers.
#include <cstdint>

enum : uint16_t {
  // Window 1, the main window.
  cmNextVessel = 11,    // the vessel choice: the next scene type
  cmGlassWindow = 12,   // opens window 2
  cmLiquidChoice = 13,  // opens window 5, the choice of a liquid
  cmFacetedWall = 14,   // the tumbler's faceted wall on or off
  cmFacets = 15,        // the number of facets
  cmRender = 16,        // renders the vessel
  cmExit = 17,          // ends the program
  cmCameraWindow = 18,  // opens window 6
  cmLightWindow = 19,   // opens window 7
  cmAboutWindow = 101,  // opens window 4
  // Window 2, the glass: its close button and its ten values.
  cmCloseGlass = 20,
  cmGlassEta = 21,
  cmGlassKabs = 22,
  cmGlassKa = 23,
  cmGlassKd = 24,
  cmGlassKs = 25,
  cmGlassKt = 26,
  cmGlassP = 27,
  cmGlassR = 28,
  cmGlassG = 29,
  cmGlassB = 210,
  // Window 3, the liquid.
  cmCloseLiquid = 30,
  cmLiquidEta = 31,
  cmLiquidKabs = 32,
  cmLiquidKa = 33,
  cmLiquidKd = 34,
  cmLiquidKs = 35,
  cmLiquidKt = 36,
  cmLiquidP = 37,
  cmLiquidR = 38,
  cmLiquidG = 39,
  cmLiquidB = 310,
  // Window 4, the short help.
  cmCloseAbout = 40,
  // Window 5, the choice of a liquid: its close button, the four presets, and on to the
  // liquid's own parameters.
  cmCloseLiquidChoice = 50,
  cmVodka = 51,
  cmRedWine = 52,
  cmTarragon = 53,
  cmMilk = 54,
  cmOwnLiquid = 59,
  // Window 6, the camera.
  cmCloseCamera = 60,
  cmCameraAngle = 61,
  // Window 7, the light.
  cmCloseLight = 70,
  cmLightX = 71,
  cmLightY = 72,
  cmLightZ = 73,
  cmLightI = 74,
  // The hot keys.
  cmShowWindow = 65533,  // '/': the top window's number and position on standard output
  cmShowMemory = 65532,  // '*': the free memory at the top left of the screen
};
