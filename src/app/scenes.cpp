#include "app/scenes.h"

#include <cmath>

#include "app/application.h"
#include "math/numeric.h"
#include "objects/circle.h"
#include "objects/cone.h"
#include "objects/cylinder.h"
#include "objects/paraboloid.h"
#include "objects/property.h"
#include "objects/rectangle.h"
#include "objects/ring.h"
#include "trace/scene.h"

namespace {

// Gives a new object the glass look, or that of a surface bounding the liquid, and the
// media on its two sides.
Object* Glass(Object* o, signed char m1, signed char m2) {
  o->Eigenschaft(Color_Glass, m1, m2, Surf_Glass);
  return o;
}

Object* Liquid(Object* o, signed char m1, signed char m2) {
  o->Eigenschaft(Color_Water, m1, m2, Surf_Water);
  return o;
}

}  // namespace

void ShowVessel(Application& A, Vessel& v) {
  Scene* S = new Scene;
  for (Object* f : v.Facets) *S << f;
  *S << A.UserCamera(v.h, v.d) << &A.L;
  for (Object* o : v.Objects) *S << o;
  A.Show(*S);
  v.Delete();
  delete S;
}

void Vessel::Delete() {
  for (auto o = Facets.rbegin(); o != Facets.rend(); ++o) delete *o;
  for (auto o = Objects.rbegin(); o != Objects.rend(); ++o) delete *o;
  Facets.clear();
  Objects.clear();
}

// Conical tumbler.
Vessel Tumbler() {
  const double h = 150, r = 60, r1 = 40, h2 = 10;
  const double h3 = (h + h2) / 2;
  const double dr = 5;
  const double k = (r - r1) / h;
  const double r2 = (r - dr) - (h - h2) * k;
  const double r3 = (r - dr) - (h - h3) * k;

  Vessel v;
  v.Objects = {Glass(new Cone(h, r, 0, r1), 0, 2),        // outer wall
               Liquid(new Cone(h2, r2, h3, r3), 2, 1),    // inner wall under the liquid
               Glass(new Cone(h3, r3, h, r - dr), 0, 2),  // inner wall above the liquid
               Glass(new Circle(Point(0, 0, 0), Vector(0, 1, 0), r1), 0, 2),    // outer bottom
               Liquid(new Circle(Point(0, h2, 0), Vector(0, 1, 0), r2), 2, 1),  // inner bottom
               Liquid(new Circle(Point(0, h3, 0), Vector(0, 1, 0), r3), 0, 1),  // liquid surface
               Glass(new Ring(Point(0, h, 0), Vector(0, 1, 0), r, r - dr), 0, 2)};  // rim
  v.h = v.d = h;
  return v;
}

// Wine glass: a paraboloid bowl on a stem and a conical foot.
Vessel WineGlass() {
  const double h = 200;
  const double h2 = h / 2;
  const double h1 = h / 12;
  const double dr = 5;
  const double h3 = h2 + dr;
  const double r = 70, r2 = 5, r1 = 40;
  const double k = sqr(r - dr) / (h - h3);
  const double h4 = (h + h3) / 2;
  const double r4 = sqrt((h4 - h3) * k);

  Vessel v;
  v.Objects = {
      Glass(new Paraboloid(h2, r2, h, r), 0, 2),       // outer bowl
      Liquid(new Paraboloid(h3, 0, h4, r4), 1, 2),     // inner bowl under the liquid
      Glass(new Paraboloid(h, r - dr, h4, r4), 0, 2),  // inner bowl above the liquid
      Glass(new Cylinder(r2, h1, h2), 0, 2),           // stem
      Glass(new Cone(0, r1, h1, r2), 0, 2),            // foot
      Liquid(new Circle(Point(0, h4, 0), Vector(0, 1, 0), r4), 0, 1),      // liquid surface
      Glass(new Circle(Point(0, 0, 0), Vector(0, 1, 0), r1), 0, 2),        // underside of the foot
      Glass(new Ring(Point(0, h, 0), Vector(0, 1, 0), r, r - dr), 0, 2)};  // rim
  v.h = v.d = h;
  return v;
}

// Cocktail glass: a conical bowl on a stem and a conical foot without an underside.
Vessel CocktailGlass() {
  const double h = 200;
  const double h2 = h / 3;
  const double h1 = h / 12;
  const double r = 50, r2 = 5, dr = 5, r1 = 40;
  const double k = (r - r2) / (h - h2);
  const double h3 = h - (r - dr) / k;
  const double h4 = (h + h3) / 2;
  const double r4 = (h4 - h3) * k;

  Vessel v;
  v.Objects = {Glass(new Cone(h1, r2, 0, r1), 0, 2),      // foot
               Glass(new Cone(h2, r2, h, r), 0, 2),       // outer bowl
               Liquid(new Cone(h3, 0, h4, r4), 2, 1),     // inner bowl under the liquid
               Glass(new Cone(h, r - dr, h4, r4), 2, 0),  // inner bowl above the liquid
               Glass(new Cylinder(r2, h1, h2), 0, 2),     // stem
               Liquid(new Circle(Point(0, h4, 0), Vector(0, 1, 0), r4), 0, 1),  // liquid surface
               Glass(new Ring(Point(0, h, 0), Vector(0, 1, 0), r, r - dr), 0, 2)};  // rim
  v.h = h;
  v.d = 20 * h;
  return v;
}

// Faceted tumbler: the inner wall stays round and is narrowed by cos(dalfa2) to fit inside
// the polygon of facets; there is no rim.
Vessel FacetedTumbler(signed char grcount) {
  const double h = 150, r = 60, r1 = 40, h2 = 10;
  const double h3 = (h + h2) / 2;
  const double dr = 5;
  const double k = (r - r1) / h;
  const double dalfa2 = M_PI / double(grcount);
  const double dalfa = 2 * dalfa2;
  const double r2 = cos(dalfa2) * (r - (h - h2) * k) - dr;
  const double r3 = cos(dalfa2) * (r - (h - h3) * k) - dr;

  Vessel v;
  v.Objects = {Liquid(new Cone(h2, r2, h3, r3), 2, 1),    // inner wall under the liquid
               Glass(new Cone(h3, r3, h, r - dr), 0, 2),  // inner wall above the liquid
               Glass(new Circle(Point(0, 0, 0), Vector(0, 1, 0), r1), 0, 2),     // outer bottom
               Liquid(new Circle(Point(0, h2, 0), Vector(0, 1, 0), r2), 2, 1),   // inner bottom
               Liquid(new Circle(Point(0, h3, 0), Vector(0, 1, 0), r3), 0, 1)};  // liquid surface

  // Each facet spans alfa to alfa + dalfa, from radius r1 at the foot to r at the top;
  // alfa is accumulated facet by facet.
  double alfa = 0;
  for (signed char i = 0; i < grcount; i++) {
    v.Facets.push_back(Glass(new Rectangle(Point(r1 * cos(alfa), 0, r1 * sin(alfa)),
                                           Point(r1 * cos(alfa + dalfa), 0, r1 * sin(alfa + dalfa)),
                                           Point(r * cos(alfa), h, r * sin(alfa)),
                                           Point(r * cos(alfa + dalfa), h, r * sin(alfa + dalfa))),
                             0, 2));
    alfa = alfa + dalfa;
  }
  v.h = v.d = h;
  return v;
}

Camera Application::UserCamera(double h, double d) {
  // Aimed at the middle of the axis, from the side of negative z, raised by Alfa.
  const Point T(0, h / 2, 0);
  const Point E(0, h / 2 + d * sin(Alfa), -d * cos(Alfa));
  const Vector Up(0, 1, 0);
  return Camera(E, Vector(E, T), Up);
}
