#pragma once
// The vessels that both programs know, in one table: bokal-render's number of each, its name,
// the scene type and the faceted-wall switch that choose it on the desktop, its builder and
// its picture in the desktop's vessel choice.
#include <span>

#include "app/scenes.h"

class Application;

// The facets of a faceted wall: at least a triangle, at most what the facet count's signed
// byte holds.
inline constexpr int MinFacets = 3, MaxFacets = 127;

struct VesselKind {
  int Number;        // bokal-render's --vessel
  const char* Name;  // in bokal-render's help
  signed char Type;  // the scene type that the desktop's vessel choice gives
  // Chosen for its scene type while the faceted wall is switched on, and built with the
  // facet count (MinFacets to MaxFacets); the other vessels have no facets.
  bool Faceted;
  Vessel (*Build)(signed char facets);
  // The picture of the vessel choice in the window description file; null for a faceted
  // wall, which the wall switch shows.
  const char* Icon;
};

// In the order of their numbers; the vessel choice steps backwards through the round ones.
extern const std::span<const VesselKind> Vessels;
// The vessel that both programs start with, by its number: the cocktail glass.
inline constexpr int StartVessel = 3;

// The vessel with bokal-render's number `number`; null when there is none.
const VesselKind* FindVessel(int number);
// The vessel of scene type `Type`: its faceted one while `fgr` is set and it has one.
const VesselKind& ChosenVessel(signed char Type, signed char fgr);
// The scene type after `Type` in the vessel choice: the round vessels from the last to the
// first, then the last again (3, 2, 1, 3 ...).
signed char NextSceneType(signed char Type);
// Renders the vessel that the application's scene type and faceted-wall switch choose.
void RenderVessel(Application& A);
