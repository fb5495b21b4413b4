// Whole-file reads with the classic error numbers, for the page and the hosts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The first bytes of a file, at most limit of them (name resolved as files.h says). Missing, or
// no regular file, fails with 53, a missing directory with 76, an unreadable file with 75, a
// failed read with 57.
std::string ReadFileBytes(std::string_view name, std::size_t limit);

}  // namespace platform
