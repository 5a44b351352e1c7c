// sin and cos for the page with the native program's bits. The pictures depend on them (the
// camera's elevation, the facets of the faceted tumbler), and the page's C library rounds
// them otherwise than glibc in some last bits, enough to change a picture. glibc's results
// are the correctly rounded ones but for rare arguments near the middle between two
// doubles; these are correctly rounded too: computed in the 113-bit long double of
// WebAssembly and rounded once. Software long double is slow, but a rendering calls them a
// few hundred times at most, all before its frame loop.
#include <cmath>

extern "C" {
double sin(double x) { return static_cast<double>(sinl(x)); }
double cos(double x) { return static_cast<double>(cosl(x)); }
}
