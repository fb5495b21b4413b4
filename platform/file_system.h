// Whole-file reads and writes with the classic error numbers, for the page and the hosts.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The bytes of a file (name resolved as files.h says). Missing fails with 53, a missing
// directory with 76, a directory or an unreadable file with 75.
std::string ReadFileBytes(std::string_view name);

// Creates or empties the file and writes the bytes. A missing directory fails with 76, any
// other failure with 75.
void WriteFileBytes(std::string_view name, std::string_view bytes);

// The error number for a failed open or unlink of path: 53 when its directory exists and the
// entry does not, 76 when the directory is missing, 75 otherwise.
int ErrorForMissing(const std::string& path, int error_code);

}  // namespace platform
