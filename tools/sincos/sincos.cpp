// bokal-sincos: the arguments that the pictures take for sin, cos and atan2, and glibc's
// results for them where they are not the correctly rounded ones. The page computes these
// functions correctly rounded and takes glibc's results from this table, so that its pictures
// are the native program's (src/platform/web/nativemath.cpp).
//
// Usage: bokal-sincos TABLE           writes the table
//        bokal-sincos --check TABLE   whether TABLE is what this machine's C library gives
//        bokal-sincos --digest        a digest of sin, cos and atan2 over all the arguments,
//                                     which the page's build must print as the native one does
#include <algorithm>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#if LDBL_MANT_DIG == 113
// The 113-bit long double of arm64 and WebAssembly.
using Wide = long double;
Wide WideSin(Wide x) { return sinl(x); }
Wide WideCos(Wide x) { return cosl(x); }
Wide WideAtan2(Wide y, Wide x) { return atan2l(y, x); }
#else
#include <quadmath.h>
using Wide = __float128;
Wide WideSin(Wide x) { return sinq(x); }
Wide WideCos(Wide x) { return cosq(x); }
Wide WideAtan2(Wide y, Wide x) { return atan2q(y, x); }
#endif

namespace {

constexpr int ExitSkipped = 77;  // CTest's code for a test that does not apply here

// As the program has them (app/vessels.h, app/parameters.cpp).
constexpr int MinFacets = 3, MaxFacets = 127;
constexpr int MostDegrees = 90, OtherDegrees = 10, Decimals = 1000;
// The start value of the camera's elevation (app/application.cpp).
constexpr double StartY = 1, StartX = 5;

uint64_t Bits(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

double CorrectlyRounded(Wide x) { return static_cast<double>(x); }

// Every argument of sin and cos in a picture, computed as the program computes it, sorted and
// each once.
std::vector<double> Arguments(double startAlfa) {
  std::vector<double> a;
  // The camera's elevation (Application::UserCamera): every angle in degrees with up to three
  // decimals, as read from its text, from 0 to 90, the one that replaces the others, and the
  // start value.
  for (int k = 0; k <= MostDegrees * Decimals; ++k) {
    char text[16];
    std::snprintf(text, sizeof text, "%d.%03d", k / Decimals, k % Decimals);
    const double x = std::strtod(text, nullptr);
    a.push_back((x >= 0 && x <= MostDegrees ? x : OtherDegrees) * M_PI / 180);
  }
  a.push_back(startAlfa);
  // The faceted tumbler (FacetedTumbler): half a facet's angle, and the angles of the edges,
  // accumulated facet by facet.
  for (int n = MinFacets; n <= MaxFacets; ++n) {
    const double dalfa2 = M_PI / double(n);
    const double dalfa = 2 * dalfa2;
    a.push_back(dalfa2);
    double alfa = 0;
    for (int i = 0; i <= n; ++i) {
      a.push_back(alfa);
      alfa = alfa + dalfa;
    }
  }
  std::sort(a.begin(), a.end(), [](double x, double y) { return Bits(x) < Bits(y); });
  a.erase(std::unique(a.begin(), a.end()), a.end());
  return a;
}

// The arguments' values read at run time, so that the compiler computes nothing ahead.
volatile double startY = StartY, startX = StartX;

std::string Table() {
  const double y = startY, x = startX;
  std::ostringstream out;
  out << "// glibc's sin, cos and atan2 where they are not the correctly rounded results, for the\n"
         "// arguments that the pictures take. Made by tools/sincos (bokal-sincos); do not edit.\n"
         "// {argument, sin, cos}, in the order of the arguments' bits:\n"
         "constexpr GlibcSinCos GlibcSinCosTable[] = {\n";
  char line[96];
  for (const double a : Arguments(std::atan2(y, x))) {
    const double s = std::sin(a), c = std::cos(a);
    if (s == CorrectlyRounded(WideSin(a)) && c == CorrectlyRounded(WideCos(a))) continue;
    std::snprintf(line, sizeof line,
                  "    {0x%016" PRIx64 ", 0x%016" PRIx64 ", 0x%016" PRIx64 "},\n", Bits(a), Bits(s),
                  Bits(c));
    out << line;
  }
  out << "};\n// {y, x, atan2}: every argument that the pictures take.\n"
         "constexpr GlibcAtan2 GlibcAtan2Table[] = {\n";
  std::snprintf(line, sizeof line, "    {0x%016" PRIx64 ", 0x%016" PRIx64 ", 0x%016" PRIx64 "},\n",
                Bits(y), Bits(x), Bits(std::atan2(y, x)));
  out << line << "};\n";
  return out.str();
}

// FNV-1a over the bits of every result.
int Digest() {
  const double start = std::atan2(startY, startX);
  uint64_t h = 14695981039346656037u;
  const auto add = [&h](double v) {
    const uint64_t b = Bits(v);
    for (int i = 0; i < 64; i += 8) h = (h ^ ((b >> i) & 0xFF)) * 1099511628211u;
  };
  add(start);
  const std::vector<double> a = Arguments(start);
  for (const double x : a) {
    add(std::sin(x));
    add(std::cos(x));
  }
  std::printf("%zu arguments, digest %016" PRIx64 "\n", a.size(), h);
  return 0;
}

// x86-64's glibc computes sin and cos in other last bits on a processor without FMA; the table
// holds those of its FMA path, which arm64's glibc computes as well.
bool ThePathOfTheTable() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2");
#else
  return true;
#endif
}

int Check(const char* path) {
  if (!ThePathOfTheTable()) {
    std::printf("skipped: glibc's path without FMA computes other bits than the table's\n");
    return ExitSkipped;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "bokal-sincos: cannot read %s\n", path);
    return 1;
  }
  const std::string kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (kept == Table()) return 0;
  std::fprintf(stderr,
               "bokal-sincos: %s is not what this C library computes; make it again with\n"
               "  bokal-sincos %s\n",
               path, path);
  return 1;
}

int Write(const char* path) {
  std::ofstream out(path, std::ios::binary);
  out << Table();
  out.close();
  if (out) return 0;
  std::fprintf(stderr, "bokal-sincos: cannot write %s\n", path);
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 2 && std::strcmp(argv[1], "--digest") == 0) return Digest();
  if (argc == 3 && std::strcmp(argv[1], "--check") == 0) return Check(argv[2]);
  if (argc == 2 && argv[1][0] != '-') return Write(argv[1]);
  std::fprintf(stderr, "usage: bokal-sincos TABLE | --check TABLE | --digest\n");
  return 2;
}
