// Memory that cannot be had, where no real shortage can be had cheaply: a program that links this
// helper replaces the global operator new with one that fails (std::bad_alloc) when asked to.
#pragma once

#include <cstddef>

namespace test_support {

// The next allocation through operator new of at least this many bytes throws std::bad_alloc;
// the later ones run. 0 takes the request back.
void FailNextAllocation(std::size_t at_least);

}  // namespace test_support
