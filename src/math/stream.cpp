// Diagnostic output of points and vectors.
#include <ostream>

#include "math/point.h"
#include "math/vector.h"

// A field width set beforehand pads only the opening parenthesis; the precision applies to all
// three coordinates.
std::ostream& operator<<(std::ostream& os, const Point& V) {
  return os << '(' << V.X << ',' << V.Y << ',' << V.Z << ')';
}

std::ostream& operator<<(std::ostream& os, const Vector& V) {
  return os << '(' << V.X << ',' << V.Y << ',' << V.Z << ')';
}
