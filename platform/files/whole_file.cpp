#include "platform/files/whole_file.h"

#include <fcntl.h>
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

namespace {

int CreateFile(const std::string& path, std::string_view name) {
  return OpenForWriting(path, O_CREAT | O_TRUNC, name);
}

}  // namespace

void WriteFileBytes(std::string_view name, std::string_view bytes) {
  int descriptor = CreateFile(ResolvePath(name), name);
  std::size_t written = 0;
  bool whole = WriteAll(descriptor, bytes, written);
  int error_code = errno;
  if (close(descriptor) != 0 && whole) {
    whole = false;
    error_code = errno;
  }
  if (!whole) Fail(WriteError(error_code), name);
}

}  // namespace platform
