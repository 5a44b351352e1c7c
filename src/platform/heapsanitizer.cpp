// Under the sanitizers the heap steps aside: operator new is the sanitizer's own.
#ifdef BOKAL_SANITIZE
#include <unistd.h>

#include "platform/heap.h"

int heapcheck() { return HEAP_OK; }
int heapcheckaside() { return HEAP_OK; }
int heapwalk(heapinfo*) { return HEAP_EMPTY; }
void SetHeapLimit(std::size_t) {}
std::size_t HeapInUse() { return 0; }
std::size_t HeapFootprint() { return 0; }
unsigned long coreleft() {
  return static_cast<unsigned long>(sysconf(_SC_AVPHYS_PAGES)) *
         static_cast<unsigned long>(sysconf(_SC_PAGESIZE));
}
void SetHeapChecks(bool) {}
void HeapSetAside() {}
void HeapPutBack() {}
#endif
