// Linked into every test program: standard input is /dev/null from before main on, so no
// test, and no child of a death test, ever waits for a key on the terminal that started it.
// A program at its error screen then sees that no key can come and ends at once.
#include <cstdio>

namespace {

const bool Detached = std::freopen("/dev/null", "r", stdin) != nullptr;

}  // namespace
