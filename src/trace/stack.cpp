/*
 * Each push copies a record into a heap block linked above Top, and each pop unlinks and frees
 * one, Count keeping step.
 */
#include "trace/stack.h"

#include "platform/error.h"

Stack::~Stack() {
  while (!Empty()) Get();
}

void Stack::Put(const StackItem& SI) {
  if (Count < MaxCount) {
    StackItem* New = new StackItem(SI);
    New->Link = Top;
    Count++;
    Top = New;
  } else {
    error(errStackOverflow, nullptr);
  }
  _Check("Stack::Put");
}

StackItem Stack::Get() {
  StackItem I;
  Get(I);
  return I;
}

void Stack::Get(StackItem& SI) {
  if (Count == 0) error(errStackEmpty, nullptr);
  StackItem* Old = Top;
  SI = *Old;
  delete Old;
  // The copy in SI still holds Link after the delete.
  Top = SI.Link;
  Count--;
  _Check("Stack::Get");
}

void Stack::Drop() {
  if (Count == 0) error(errStackEmpty, nullptr);
  StackItem* Old = Top;
  // No copy is kept here, so Link must be read before the delete.
  Top = Old->Link;
  delete Old;
  Count--;
  _Check("Stack::Get");
}
