/*
 * Solves r^2 = K * (h - Y0) at both heights for Y0 and K.
 */
#include "objects/paraboloid.h"

Paraboloid::Paraboloid(double h1, double r1, double h2, double r2) {
  Order(h1, r1, h2, r2);
  Y0 = (sqr(r2) * h1 - sqr(r1) * h2) / (sqr(r2) - sqr(r1));
  H1 = h1;
  H2 = h2;
  K = sqr(r2) / (h2 - Y0);
}
