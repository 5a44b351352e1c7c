#pragma once
// The explicit stack on which the tracer keeps the rays of one ray tree. Each record is a heap
// block of its own; the capacity of four bounds the depth of the tree.
#include "math/color.h"
#include "math/point.h"
#include "math/vector.h"

class Object;

// Kinds of ray: primary (from the camera), reflected, refracted.
enum class RayType : signed char { v = 0, r = 1, p = 2 };

// A ray that is pending (Obj null) or expanded: it hit Obj at P after travelling d, and its
// children report their colours into Is and It.
struct StackItem {
  RayType Type = RayType::v;
  Object* Obj = nullptr;      // the object hit; null until the ray is intersected
  Vector Dir;                 // unit direction
  Point P;                    // origin; after the intersection the hit point
  double d = 0;               // distance from the origin to the hit point
  Color It;                   // colour of the refracted child
  Color Is;                   // colour of the reflected child
  signed char M = 0;          // medium code of the medium the ray travels through
  Vector n;                   // unit normal at the hit point, turned against the ray
  StackItem* Link = nullptr;  // the record below on the stack
};

class Stack {
public:
  StackItem* Top = nullptr;
  int Count = 0;
  int MaxCount = 4;

  Stack() = default;
  Stack(const Stack&) = delete;
  Stack& operator=(const Stack&) = delete;
  // Frees the records left on the stack.
  ~Stack();

  signed char Empty() const { return Count <= 0; }
  signed char Full() const { return Count >= MaxCount; }
  // The top record itself, for the caller to write into; null when empty.
  StackItem* Look() { return Top; }
  // Pushes a copy of SI; on a full stack, error 6. Checks the heap afterwards.
  void Put(const StackItem& SI);
  // Pops the top record; on an empty stack, error 5. Checks the heap afterwards.
  StackItem Get();
  // The same into SI, without a copy on the way.
  void Get(StackItem& SI);
  // Pops the top record and frees it, for a caller that has read it in place through Look;
  // errors and check as Get.
  void Drop();
};

// Push and pop, the arrow pointing the way the record moves.
inline Stack& operator<<(Stack& S, const StackItem& SI) {
  S.Put(SI);
  return S;
}
inline Stack& operator>>(const StackItem& SI, Stack& S) {
  S.Put(SI);
  return S;
}
inline StackItem& operator>>(Stack& S, StackItem& SI) {
  S.Get(SI);
  return SI;
}
inline StackItem& operator<<(StackItem& SI, Stack& S) {
  S.Get(SI);
  return SI;
}
