// A fixed-size table indexed kFirst..kLast; any other index fails with error 9.
#pragma once

#include <array>

#include "platform/runtime_error.h"

namespace platform {

template <typename T, int kFirst, int kLast>
class CheckedTable {
 public:
  // Index kFirst is slot 0.
  static_assert(kFirst <= kLast);

  T& operator[](int index) { return items_[Slot(index)]; }
  const T& operator[](int index) const { return items_[Slot(index)]; }
  static constexpr int First() { return kFirst; }
  static constexpr int Last() { return kLast; }
  void Fill(const T& value) { items_.fill(value); }

 private:
  static int Slot(int index) {
    // For example, CheckedTable<int, 1, 255> keeps 255 items; indexes 0 and 256 both fail with
    // kSubscriptOutOfRange before any access.
    if (index < kFirst || index > kLast) Fail(kSubscriptOutOfRange);
    return index - kFirst;
  }
  // Every item starts value-initialised.
  std::array<T, kLast - kFirst + 1> items_{};
};

}  // namespace platform
