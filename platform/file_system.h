// Whole-file reads and writes with the classic error numbers, for the page and the hosts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The first bytes of a file, at most limit of them (name resolved as files.h says). Missing, or
// no regular file, fails with 53, a missing directory with 76, an unreadable file with 75, a
// failed read with 57.
std::string ReadFileBytes(std::string_view name, std::size_t limit);

// Creates or empties the file and writes the bytes. A missing directory fails with 76, a file
// that cannot be created with 75, a failed write with 61 or 57 as files.h says.
void WriteFileBytes(std::string_view name, std::string_view bytes);

// Replaces the file's contents with the bytes: they are written to a new file in the same
// directory, synced, and renamed over the file, so that a failure at any point leaves the old file
// whole and no new file behind. A missing directory fails with 76, a directory that takes no new
// file with 75, a failed write with 61 or 57.
void ReplaceFile(std::string_view name, std::string_view bytes);

}  // namespace platform
