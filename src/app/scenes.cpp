// The four vessels. Each stands on y = 0 about the y axis, filled with liquid half-way
// between its lowest inner point and the rim. A builder creates its objects, renders them
// once and deletes them.
#include <cmath>
#include <initializer_list>
#include <vector>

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

void Add(Scene& S, std::initializer_list<Object*> objects) {
  for (Object* o : objects) S << o;
}

// The objects go in the reverse order of the list, which is that of their creation.
void Delete(std::initializer_list<Object*> objects) {
  for (auto o = std::rbegin(objects); o != std::rend(objects); ++o) delete *o;
}

}  // namespace

Camera Application::UserCamera(double h, double d) {
  // Aimed at the middle of the axis, from the side of negative z, raised by Alfa.
  const Point T(0, h / 2, 0);
  const Point E(0, h / 2 + d * sin(Alfa), -d * cos(Alfa));
  const Vector Up(0, 1, 0);
  return Camera(E, Vector(E, T), Up);
}

// Conical tumbler.
void Application::Type1() {
  const double h = 150, r = 60, r1 = 40, h2 = 10;
  const double h3 = (h + h2) / 2;
  const double dr = 5;
  const double k = (r - r1) / h;
  const double r2 = (r - dr) - (h - h2) * k;
  const double r3 = (r - dr) - (h - h3) * k;

  Scene* S = new Scene;
  Object* Con1 = Glass(new Cone(h, r, 0, r1), 0, 2);          // outer wall
  Object* Con2 = Liquid(new Cone(h2, r2, h3, r3), 2, 1);      // inner wall under the liquid
  Object* Con3 = Glass(new Cone(h3, r3, h, r - dr), 0, 2);    // inner wall above the liquid
  Object* Cir1 = Glass(new Circle(Point(0, 0, 0), Vector(0, 1, 0), r1), 0, 2);    // outer bottom
  Object* Cir2 = Liquid(new Circle(Point(0, h2, 0), Vector(0, 1, 0), r2), 2, 1);  // inner bottom
  Object* Cir3 = Liquid(new Circle(Point(0, h3, 0), Vector(0, 1, 0), r3), 0, 1);  // liquid surface
  Object* R1 = Glass(new Ring(Point(0, h, 0), Vector(0, 1, 0), r, r - dr), 0, 2);  // rim
  const auto objects = {Con1, Con2, Con3, Cir1, Cir2, Cir3, R1};

  *S << UserCamera(h, h) << &L;
  Add(*S, objects);
  Show(*S);
  Delete(objects);
  delete S;
}

// Wine glass: a paraboloid bowl on a stem and a conical foot.
void Application::Type2() {
  const double h = 200;
  const double h2 = h / 2;
  const double h1 = h / 12;
  const double dr = 5;
  const double h3 = h2 + dr;
  const double r = 70, r2 = 5, r1 = 40;
  const double k = sqr(r - dr) / (h - h3);
  const double h4 = (h + h3) / 2;
  const double r4 = sqrt((h4 - h3) * k);

  Scene* S = new Scene;
  Object* Par1 = Glass(new Paraboloid(h2, r2, h, r), 0, 2);       // outer bowl
  Object* Par2 = Liquid(new Paraboloid(h3, 0, h4, r4), 1, 2);     // inner bowl under the liquid
  Object* Par3 = Glass(new Paraboloid(h, r - dr, h4, r4), 0, 2);  // inner bowl above the liquid
  Object* Cyl1 = Glass(new Cylinder(r2, h1, h2), 0, 2);           // stem
  Object* Con1 = Glass(new Cone(0, r1, h1, r2), 0, 2);            // foot
  Object* Cir1 = Liquid(new Circle(Point(0, h4, 0), Vector(0, 1, 0), r4), 0, 1);  // liquid surface
  Object* Cir2 = Glass(new Circle(Point(0, 0, 0), Vector(0, 1, 0), r1), 0, 2);    // under the foot
  Object* R1 = Glass(new Ring(Point(0, h, 0), Vector(0, 1, 0), r, r - dr), 0, 2);  // rim
  const auto objects = {Par1, Par2, Par3, Cyl1, Con1, Cir1, Cir2, R1};

  *S << UserCamera(h, h) << &L;
  Add(*S, objects);
  Show(*S);
  Delete(objects);
  delete S;
}

// Cocktail glass: a conical bowl on a stem and a conical foot without an underside.
void Application::Type3() {
  const double h = 200;
  const double h2 = h / 3;
  const double h1 = h / 12;
  const double r = 50, r2 = 5, dr = 5, r1 = 40;
  const double k = (r - r2) / (h - h2);
  const double h3 = h - (r - dr) / k;
  const double h4 = (h + h3) / 2;
  const double r4 = (h4 - h3) * k;

  Scene* S = new Scene;
  Object* Con1 = Glass(new Cone(h1, r2, 0, r1), 0, 2);         // foot
  Object* Con2 = Glass(new Cone(h2, r2, h, r), 0, 2);          // outer bowl
  Object* Con3 = Liquid(new Cone(h3, 0, h4, r4), 2, 1);        // inner bowl under the liquid
  Object* Con4 = Glass(new Cone(h, r - dr, h4, r4), 2, 0);     // inner bowl above the liquid
  Object* Cyl1 = Glass(new Cylinder(r2, h1, h2), 0, 2);        // stem
  Object* Cir2 = Liquid(new Circle(Point(0, h4, 0), Vector(0, 1, 0), r4), 0, 1);  // liquid surface
  Object* R1 = Glass(new Ring(Point(0, h, 0), Vector(0, 1, 0), r, r - dr), 0, 2);  // rim
  const auto objects = {Con1, Con2, Con3, Con4, Cyl1, Cir2, R1};

  *S << UserCamera(h, 20 * h) << &L;
  Add(*S, objects);
  Show(*S);
  Delete(objects);
  delete S;
}

// Faceted tumbler: the conical tumbler with an outer wall of grcount plane facets. The
// inner wall is narrowed by cos(dalfa2) to fit inside the polygon; there is no rim.
void Application::Type4() {
  const double h = 150, r = 60, r1 = 40, h2 = 10;
  const double h3 = (h + h2) / 2;
  const double dr = 5;
  const double k = (r - r1) / h;
  const double dalfa2 = M_PI / double(grcount);
  const double dalfa = 2 * dalfa2;
  const double r2 = cos(dalfa2) * (r - (h - h2) * k) - dr;
  const double r3 = cos(dalfa2) * (r - (h - h3) * k) - dr;

  Scene* S = new Scene;
  Object* Con1 = Liquid(new Cone(h2, r2, h3, r3), 2, 1);      // inner wall under the liquid
  Object* Con2 = Glass(new Cone(h3, r3, h, r - dr), 0, 2);    // inner wall above the liquid
  Object* Cir1 = Glass(new Circle(Point(0, 0, 0), Vector(0, 1, 0), r1), 0, 2);    // outer bottom
  Object* Cir2 = Liquid(new Circle(Point(0, h2, 0), Vector(0, 1, 0), r2), 2, 1);  // inner bottom
  Object* Cir3 = Liquid(new Circle(Point(0, h3, 0), Vector(0, 1, 0), r3), 0, 1);  // liquid surface
  const auto objects = {Con1, Con2, Cir1, Cir2, Cir3};

  // Facet i spans the angles alfa to alfa + dalfa, from radius r1 at the foot to r at the
  // top; alfa is accumulated facet by facet.
  std::vector<Object*> facets;
  double alfa = 0;
  for (signed char i = 0; i < grcount; i++) {
    Object* Rect = Glass(new Rectangle(Point(r1 * cos(alfa), 0, r1 * sin(alfa)),
                                       Point(r1 * cos(alfa + dalfa), 0, r1 * sin(alfa + dalfa)),
                                       Point(r * cos(alfa), h, r * sin(alfa)),
                                       Point(r * cos(alfa + dalfa), h, r * sin(alfa + dalfa))),
                         0, 2);
    *S << Rect;
    facets.push_back(Rect);
    alfa = alfa + dalfa;
  }

  *S << UserCamera(h, h) << &L;
  Add(*S, objects);
  Show(*S);
  for (auto f = facets.rbegin(); f != facets.rend(); ++f) delete *f;
  Delete(objects);
  delete S;
}
