/*
 * Reads a file's leading bytes in 64 KiB chunks until the limit or end of file, closing the
 * descriptor before failing or returning.
 */
#include "platform/files/whole_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/files/descriptors.h"
#include "platform/files/files.h"
#include "platform/runtime_error.h"

namespace platform {

std::string ReadFileBytes(std::string_view name, std::size_t limit) {
  int descriptor = OpenForReading(ResolvePath(name), name);
  std::string bytes;
  char chunk[65536];
  while (bytes.size() < limit) {
    ssize_t got = read(descriptor, chunk, std::min(sizeof chunk, limit - bytes.size()));
    // A read interrupted by a signal is retried rather than reported as a device error.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      close(descriptor);
      Fail(kDeviceIoError, name);
    }
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  close(descriptor);
  return bytes;
}

}  // namespace platform
