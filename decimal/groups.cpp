// Canonical texts read and written as groups of eight digits.
#include "decimal/groups.h"

#include <cstdint>

bool IsCanonical(const std::string& x) {
  Groups groups;
  return ReadGroups(x, groups, [](int, uint64_t) {});
}
