/*
 * Writes to descriptor 2 directly and implements HeldStandardError. The constructor puts an
 * in-memory file in place of descriptor 2 and keeps a duplicate of the original. Release puts the
 * original back, writes the caller's text, and then copies out the held bytes in chunks of 4096.
 */
#include "platform/process/standard_error.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>

namespace platform {

void WriteToStandardError(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    // A write of zero bytes ends the loop as well, since retrying it could spin forever.
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

HeldStandardError::HeldStandardError() {
  // The flush sends text already buffered by stdio to the real standard error rather than into
  // memory.
  std::fflush(stderr);
  held_ = memfd_create("held standard error", MFD_CLOEXEC);
  if (held_ < 0) return;
  // The duplicate is placed at 3 or above, so it cannot take one of the standard descriptors.
  saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved_ < 0 || dup2(held_, STDERR_FILENO) < 0) {
    if (saved_ >= 0) close(saved_);
    close(held_);
    held_ = saved_ = -1;
  }
}

void HeldStandardError::Release(std::string_view first) {
  if (held_ < 0) {
    WriteToStandardError(first);
    return;
  }
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
  WriteToStandardError(first);
  std::array<char, 4096> chunk{};
  // pread with its own offset reads from the start of the file, whatever file position the held
  // writes left behind.
  off_t offset = 0;
  for (;;) {
    const ssize_t got = pread(held_, chunk.data(), chunk.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    WriteToStandardError(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
    offset += got;
  }
  close(held_);
  held_ = saved_ = -1;
}

}  // namespace platform
