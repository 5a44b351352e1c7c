#include "trace/stack.h"

#include "platform/error.h"

Stack::~Stack() {
  while (Count != 0) Get();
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
  if (Count == 0) error(errStackEmpty, nullptr);
  StackItem I = *Top;
  delete Top;
  Top = I.Link;
  Count--;
  _Check("Stack::Get");
  return I;
}
