// sin, cos and atan2 for the page with the native program's bits. The pictures depend on them
// (the camera's elevation, the facets of the faceted tumbler), and the page's C library
// rounds them otherwise than glibc in some last bits, enough to change a picture. These are
// correctly rounded (computed in the 113-bit long double of WebAssembly and rounded once),
// and where glibc's are not, for the arguments that the pictures take, glibc's own results
// come from a table made from glibc (tools/sincos). Software long double is slow, but a
// rendering calls them a few hundred times at most, all before its frame loop.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

struct GlibcSinCos {
  uint64_t X, Sin, Cos;
};
struct GlibcAtan2 {
  uint64_t Y, X, Atan2;
};
#include "platform/web/glibcsincos.inc"

uint64_t Bits(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}
double FromBits(uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// glibc's results for x, or null where they are the correctly rounded ones.
const GlibcSinCos* Glibc(double x) {
  const uint64_t b = Bits(x);
  const auto* end = std::end(GlibcSinCosTable);
  const auto* at = std::lower_bound(std::begin(GlibcSinCosTable), end, b,
                                    [](const GlibcSinCos& e, uint64_t v) { return e.X < v; });
  return at != end && at->X == b ? at : nullptr;
}

}  // namespace

extern "C" {
double sin(double x) {
  const GlibcSinCos* g = Glibc(x);
  return g ? FromBits(g->Sin) : static_cast<double>(sinl(x));
}
double cos(double x) {
  const GlibcSinCos* g = Glibc(x);
  return g ? FromBits(g->Cos) : static_cast<double>(cosl(x));
}
double atan2(double y, double x) {
  for (const GlibcAtan2& g : GlibcAtan2Table)
    if (g.Y == Bits(y) && g.X == Bits(x)) return FromBits(g.Atan2);
  return static_cast<double>(atan2l(y, x));
}
}
