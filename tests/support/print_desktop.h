/*
 * Gives GoogleTest a PrintTo for each desktop type, found by overload; those for rectangles and
 * events build on the ones for their parts.
 */
#pragma once
// How a failed comparison shows the desktop's positions, rectangles, keys and events: kinds
// of event by their names.
#include <ostream>

#include "desktop/event.h"
#include "desktop/rect.h"

inline void PrintTo(const PointXY& p, std::ostream* os) { *os << '(' << p.X << ", " << p.Y << ')'; }
inline void PrintTo(const TRect& r, std::ostream* os) {
  PrintTo(r.P, os);
  *os << " + " << r.dX << " x " << r.dY;
}
// The casts print the codes as numbers, even where their type is a character.
inline void PrintTo(const TKey& k, std::ostream* os) {
  *os << "TKey(" << int(k.Code) << ", " << int(k.ExtCode) << ')';
}

inline const char* EventKindName(signed char what) {
  static const char* const names[] = {"evNothing", "evKey",       "evMouseMove", "evLeftDown",
                                      "evLeftUp",  "evRightDown", "evRightUp",   "evCommand"};
  // The kind itself is the index, so the names must keep the enumerators' order; the range check
  // comes first.
  return what >= evNothing && what <= evCommand ? names[what] : "no kind of event";
}

inline void PrintTo(const TEvent& e, std::ostream* os) {
  *os << EventKindName(e.What) << " key ";
  PrintTo(e.Info.K, os);
  *os << " at ";
  PrintTo(e.Info.P, os);
  *os << " command " << e.Info.C;
}
