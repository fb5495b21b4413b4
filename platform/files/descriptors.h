// What the file services share below their interfaces: paths on disk, descriptors opened for
// reading and writing, whole writes, and the error numbers of failed system calls.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// directory/name; name alone when the directory is empty.
std::string Join(const std::string& directory, std::string_view name);

// Entry names of a directory ("." when empty), without "." and "..", in byte order; false when
// the directory cannot be read.
bool DirectoryEntries(const std::string& directory, std::vector<std::string>& names);

// The name with '\' turned into '/'.
std::string Slashes(std::string_view name);

// The directory part of a path: "." for a bare name, "/" for a name at the root.
std::string ParentOf(const std::string& path);

bool IsDirectory(const std::string& path);

// How long a write waits for an output that takes no data (a FIFO or device whose reader has
// stopped reading) before it fails. A setting, as the decimal library's are: 5 seconds unless a
// caller (a test) sets another.
extern std::chrono::milliseconds OutputPatience;

// Writes all bytes, retrying after interruptions and partial writes, and waiting up to
// OutputPatience for an output that is not ready. On failure, written holds how many bytes
// reached the file and errno the reason (ETIMEDOUT when the output stayed full).
bool WriteAll(int descriptor, std::string_view bytes, std::size_t& written);

// The number for a failed write: no room, or a file that may grow no larger, is a full disk; an
// output that took nothing for too long has timed out; anything else is 57.
int WriteError(int error_code);

// The number for an output that cannot be opened or created: a FIFO with no reader or a device
// with nothing behind it is unavailable, no room for a new file is a full disk, a missing
// directory is 76, anything else 75.
int OpenForWritingError(int error_code);

// A descriptor for writing. Opening does not wait (a FIFO without a reader would block until one
// comes): an output that nobody takes now fails at once, and writes to one that stops taking
// data wait at most OutputPatience. Failures name the file as name.
int OpenForWriting(const std::string& path, int flags, std::string_view name);

// The error number for a failed open or unlink of path: 53 when its directory exists and the
// entry does not, 76 when the directory is missing, 75 otherwise.
int ErrorForMissing(const std::string& path, int error_code);

// A descriptor for reading a regular file. Opening does not wait (a FIFO without a writer would
// block), and anything but a regular file fails as missing.
int OpenForReading(const std::string& path, std::string_view name);

}  // namespace platform
