#pragma once
// How a failed comparison shows points, vectors and colours: every number with the fewest
// digits that read back as the same double, so that two values that differ never look alike.
#include <charconv>
#include <ostream>
#include <string_view>

#include "math/color.h"
#include "math/point.h"
#include "math/vector.h"

inline void PrintNumbers(std::ostream* os, double a, double b, double c) {
  const char* separator = "(";
  for (double x : {a, b, c}) {
    char digits[32];
    const char* end = std::to_chars(digits, digits + sizeof digits, x).ptr;
    *os << separator << std::string_view(digits, end - digits);
    separator = ", ";
  }
  *os << ')';
}

inline void PrintTo(const Point& P, std::ostream* os) { PrintNumbers(os, P.X, P.Y, P.Z); }
inline void PrintTo(const Vector& V, std::ostream* os) { PrintNumbers(os, V.X, V.Y, V.Z); }
inline void PrintTo(const Color& C, std::ostream* os) {
  *os << "Color";
  PrintNumbers(os, C.R, C.G, C.B);
}
