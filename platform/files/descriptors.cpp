/*
 * Path helpers and descriptor-level I/O for the file services. Outputs are opened non-blocking so
 * that WriteAll can limit any wait to OutputPatience. Inputs are checked to be regular files and
 * then go back to blocking reads. Failed system calls become the program's error numbers through
 * the mapping functions, which take the errno of the call that just failed.
 */
#include "platform/files/descriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>

#include "platform/runtime_error.h"

namespace platform {

std::string Join(const std::string& directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  // A trailing slash is not doubled: "a/" and "b" give "a/b", the same as "a" and "b".
  if (directory.back() == '/') return directory + std::string(name);
  return directory + "/" + std::string(name);
}

bool DirectoryEntries(const std::string& directory, std::vector<std::string>& names) {
  DIR* handle = opendir(directory.empty() ? "." : directory.c_str());
  // names is left as it was, and errno still holds the reason from opendir, which ListFiles reads.
  if (handle == nullptr) return false;
  while (dirent* entry = readdir(handle)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  closedir(handle);
  // The whole vector is sorted, so byte order puts "DATA" before "data", and ResolvePath takes the
  // first spelling that matches.
  std::sort(names.begin(), names.end());
  return true;
}

std::string Slashes(std::string_view name) {
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string ParentOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  // Only the last slash counts: "a/b/c" gives "a/b", and "a/b/" gives "a/b".
  return path.substr(0, slash);
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::chrono::milliseconds OutputPatience{5000};

bool WriteAll(int descriptor, std::string_view bytes, std::size_t& written) {
  written = 0;
  // Set at the first wait only: most writes never wait, and a trace line is written at every step.
  std::optional<std::chrono::steady_clock::time_point> deadline;
  while (written < bytes.size()) {
    ssize_t got = write(descriptor, bytes.data() + written, bytes.size() - written);
    if (got >= 0) {
      written += static_cast<std::size_t>(got);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    const auto now = std::chrono::steady_clock::now();
    // One deadline covers the whole call, not each wait: a first wait at 0 ms and a second at 3000
    // ms leave 2000 ms under the default patience.
    if (!deadline) deadline = now + OutputPatience;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - now);
    pollfd ready{descriptor, POLLOUT, 0};
    // poll returning 0 is the timeout; any other result goes back to write, which reports the real
    // state of the output.
    if (left.count() <= 0 || (poll(&ready, 1, static_cast<int>(left.count())) == 0)) {
      errno = ETIMEDOUT;
      return false;
    }
  }
  return true;
}

int WriteError(int error_code) {
  if (error_code == ENOSPC || error_code == EDQUOT || error_code == EFBIG) return kDiskFull;
  return error_code == ETIMEDOUT ? kDeviceTimeout : kDeviceIoError;
}

int OpenForWritingError(int error_code) {
  if (error_code == ENXIO || error_code == ENODEV) return kDeviceUnavailable;
  if (error_code == ENOSPC || error_code == EDQUOT) return kDiskFull;
  return error_code == ENOENT || error_code == ENOTDIR ? kPathNotFound : kPathFileAccessError;
}

int OpenForWriting(const std::string& path, int flags, std::string_view name) {
  // O_NONBLOCK stays set for the later writes, which is what sends WriteAll into its poll path.
  int descriptor = open(path.c_str(), flags | O_WRONLY | O_CLOEXEC | O_NONBLOCK, 0644);
  if (descriptor < 0) Fail(OpenForWritingError(errno), name);
  return descriptor;
}

int ErrorForMissing(const std::string& path, int error_code) {
  if (error_code == ENOTDIR) return kPathNotFound;
  if (error_code != ENOENT) return kPathFileAccessError;
  // Example: "gone/x.txt" with no "gone" directory gives kPathNotFound; if "gone" exists, it gives
  // kFileNotFound.
  return IsDirectory(ParentOf(path)) ? kFileNotFound : kPathNotFound;
}

int OpenForReading(const std::string& path, std::string_view name) {
  int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) Fail(ErrorForMissing(path, errno), name);
  struct stat info {};
  // Checking the opened descriptor, not the path, tests what was actually opened, so a FIFO,
  // device or directory is closed and reported missing.
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(descriptor);
    Fail(kFileNotFound, name);
  }
  // Regular files never wait; reads stay plain.
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  return descriptor;
}

}  // namespace platform
