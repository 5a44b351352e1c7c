#pragma once
// What the tracer renders: a camera, a list of point lights and a list of objects. The scene
// only links the lights and objects; whoever adds them owns them.
#include <cstdint>
#include <vector>

#include "math/color.h"
#include "math/point.h"
#include "math/ray.h"
#include "objects/object.h"
#include "trace/camera.h"
#include "trace/frame.h"
#include "trace/light.h"
#include "trace/stack.h"

class Workers;

// The distance of a search that hits nothing: beyond every hit.
constexpr double NoHit = 1.797693e+308;

class Scene {
public:
  Camera Cam;
  Light* Lights = nullptr;    // head of the light list
  Object* Objects = nullptr;  // head of the object list
  Box Extent;                 // around the boxes of all objects added; unbounded before the first
  // The boxes of the objects in list order, in groups of Listed side by side by axis, so that a
  // search tests two or four boxes at once.
  static constexpr int Listed = 32;
  struct Boxes {
    alignas(16) double Lo[3][Listed] = {};
    alignas(16) double Hi[3][Listed] = {};
    Object* Obj[Listed] = {};
    int Count = 0;  // boxes in the group
  };
  std::vector<Boxes> Near;

  Scene() = default;
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  // Frees nothing; checks the heap.
  ~Scene();

  // The newest light and the newest object head their lists; an object's Extent is taken
  // from its Bounds here, and its box joins Near.
  Scene& operator<<(Light* L);
  Scene& operator<<(Object* G);
  Scene& operator<<(Camera cam);

  // The nearest object hit by the ray, or null. On a hit, d is its distance and P the hit
  // point; on a miss d is NoHit and P is left alone. Of two hits at the same distance
  // the object nearer the head of the list wins.
  Object* Intersect(const Ray& ray, double& d, Point& P) const;
  // The colour that leaves the expanded record SI back along its ray.
  Color GetI(const StackItem& SI) const;
  // The colour seen along the primary ray R (R.Dir of unit length), clipped to [0, 1].
  Color Trace(Ray R) const;
  // Renders columns x1 .. x2-1 of rows y1 .. y2-1 to the screen and the picture file, row by
  // row from the top, and tests for a key after each row; 0 when a key broke the rendering
  // off. Without threads in the pool the calling thread traces every row and sends it out in
  // turn; with them, they trace rows ahead and the calling thread sends the rows out in order,
  // tracing those that no thread has taken yet.
  signed char Show(int x1, int y1, int x2, int y2, const FrameOutput& out, Workers& pool);

  // The bits of the listed boxes (bit k for place k) that the half-line from o with the
  // direction's component reciprocals r meets, two boxes at a time, and in Entry[k] the ray
  // parameter at which it enters box k when it meets it; Wide, on x86-64 only, does four at a
  // time and needs a processor with AVX2. Both give the same bits and entries.
  static uint32_t MetBoxes(const Boxes& N, const Point& o, const Vector& r, double Entry[Listed]);
#if defined(__x86_64__)
  static uint32_t MetBoxesWide(const Boxes& N, const Point& o, const Vector& r,
                               double Entry[Listed]);
#endif

private:
  // Puts object O's box into place k of the groups of Near.
  void Place(int k, Object* O);
  // The primary ray of pixel (x, y) in a rectangle centred on (xc, yc).
  Ray PrimaryRay(int x, int y, int xc, int yc) const;
  // Show with the pool's threads; false, before anything was sent out, when the rows ahead
  // find no room.
  bool ShowThreaded(int x1, int y1, int x2, int y2, const FrameOutput& out, Workers& pool,
                    signed char& fComplete);
};
