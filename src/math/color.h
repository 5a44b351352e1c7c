#pragma once
// An intensity in red, green and blue; 0 is darkness, 1 full intensity. Sums may leave
// [0, 1]: only Clip brings a colour back.

class Color {
public:
  double R = 0, G = 0, B = 0;

  constexpr Color() = default;
  constexpr explicit Color(double r, double g = 0, double b = 0) : R(r), G(g), B(b) {}

  // Brings one value into [0, 1]: below 0 becomes 0, above 1 or not a number becomes 1.
  static void Clip(double& i) {
    if (i < 0)
      i = 0;
    else if (!(i <= 1))
      i = 1;
  }
  // Clips the colour itself and returns a copy of it.
  Color Clip() {
    Clip(R);
    Clip(G);
    Clip(B);
    return *this;
  }
};

inline Color operator+(const Color& C, const Color& D) {
  return Color(C.R + D.R, C.G + D.G, C.B + D.B);
}
// One colour filtered by another.
inline Color operator*(const Color& C, const Color& D) {
  return Color(C.R * D.R, C.G * D.G, C.B * D.B);
}
inline Color operator*(const Color& C, double k) { return Color(C.R * k, C.G * k, C.B * k); }
inline Color operator*(double k, const Color& C) { return Color(k * C.R, k * C.G, k * C.B); }
inline Color operator/(const Color& C, double k) { return Color(C.R / k, C.G / k, C.B / k); }
inline signed char operator==(const Color& C, const Color& D) {
  return C.R == D.R && C.G == D.G && C.B == D.B;
}
inline signed char operator!=(const Color& C, const Color& D) { return !(C == D); }
