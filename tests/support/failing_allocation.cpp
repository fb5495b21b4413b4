#include "support/failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> failing_size{0};

}  // namespace

namespace test_support {

void FailNextAllocation(std::size_t at_least) { failing_size = at_least; }

}  // namespace test_support

// The array, nothrow and sized forms of the library go through these two.
void* operator new(std::size_t size) {
  std::size_t at_least = failing_size.load();
  if (at_least != 0 && size >= at_least && failing_size.compare_exchange_strong(at_least, 0)) {
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }

void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
