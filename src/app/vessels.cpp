#include "app/vessels.h"

#include "app/application.h"

namespace {

// A vessel more is a row more: its builder in scenes.cpp, its picture file beside wins.dat and
// in the vessel choice's ring of pictures there.
constexpr VesselKind Table[] = {
    {1, "conical tumbler", 1, false, [](signed char) { return Tumbler(); }, "VESSEL1.IMG"},
    {2, "wine glass", 2, false, [](signed char) { return WineGlass(); }, "VESSEL2.IMG"},
    {3, "cocktail glass", 3, false, [](signed char) { return CocktailGlass(); }, "VESSEL3.IMG"},
    {4, "faceted tumbler", 1, true, FacetedTumbler, nullptr},
};

}  // namespace

const std::span<const VesselKind> Vessels(Table);

const VesselKind* FindVessel(int number) {
  for (const VesselKind& v : Vessels)
    if (v.Number == number) return &v;
  return nullptr;
}

const VesselKind& ChosenVessel(signed char Type, signed char fgr) {
  const VesselKind* round = FindVessel(StartVessel);
  for (const VesselKind& v : Vessels) {
    if (v.Type != Type) continue;
    if (v.Faceted == (fgr != 0)) return v;
    if (!v.Faceted) round = &v;
  }
  return *round;
}

signed char NextSceneType(signed char Type) {
  signed char previous = 0, next = 0;
  for (const VesselKind& v : Vessels) {
    if (v.Faceted) continue;
    if (v.Type == Type) next = previous;
    previous = v.Type;
  }
  return next ? next : previous;
}

void RenderVessel(Application& A) {
  Vessel v = ChosenVessel(A.Type, A.fgr).Build(A.grcount);
  ShowVessel(A, v);
}
