#pragma once
// The four vessels as their builders make them. Each stands on y = 0 about the y axis and
// is filled with liquid half-way between its lowest inner point and the rim.
#include <vector>

class Application;
class Object;

// The objects of one vessel, each with its look and the media on its two sides, in the
// order of their creation; the vessel owns them and deletes them in the reverse order.
struct Vessel {
  std::vector<Object*> Facets;   // added to the scene before the camera
  std::vector<Object*> Objects;  // added after the camera and the light, in this order
  double h = 0;                  // height, and the camera's distance
  double d = 0;

  Vessel() = default;
  Vessel(const Vessel&) = delete;
  Vessel& operator=(const Vessel&) = delete;
  Vessel(Vessel&&) = default;
  ~Vessel() { Delete(); }
  // Deletes the facets, then the other objects, each list from its end.
  void Delete();
};

Vessel Tumbler();
Vessel WineGlass();
Vessel CocktailGlass();
// The tumbler with an outer wall of grcount plane facets.
Vessel FacetedTumbler(signed char grcount);

// Renders the vessel once as a scene of its own, with the application's camera and light,
// then deletes its objects and the scene.
void ShowVessel(Application& A, Vessel& v);
