#include "platform/files/held_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/files/descriptors.h"
#include "platform/files/files.h"
#include "platform/runtime_error.h"

namespace platform {

namespace {

// A start-up holds a leftover only between its lock and its unlink: far less than this.
constexpr int kLockAttempts = 50;
constexpr std::chrono::milliseconds kLockRetry{1};

// Tries after a file the name no longer names, taken by a start-up between the open and the lock.
constexpr int kMostReopens = 100;

struct HeldFile {
  int descriptor;
  dev_t device;
  ino_t inode;
};

// The files this program holds; single-threaded, as the programs are.
std::vector<HeldFile>& Held() {
  static std::vector<HeldFile> held;
  return held;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The descriptor of the held file that the path names; held files deleted from outside meanwhile
// are given up on the way. -1 when the path names none.
int HeldDescriptor(const std::string& path) {
  std::vector<HeldFile>& held = Held();
  struct stat named {};
  const bool exists = stat(path.c_str(), &named) == 0;
  for (auto file = held.begin(); file != held.end();) {
    struct stat opened {};
    if (fstat(file->descriptor, &opened) != 0 || opened.st_nlink == 0) {
      close(file->descriptor);
      file = held.erase(file);
      continue;
    }
    if (exists && SameFile(opened, named)) return file->descriptor;
    ++file;
  }
  return -1;
}

// The file at the path opened for writing (created when absent, not emptied) and, when it is a
// regular file, locked as its holder.
int TakeFile(const std::string& path, std::string_view name) {
  for (int attempt = 0; attempt < kMostReopens; ++attempt) {
    const int descriptor = OpenForWriting(path, O_CREAT, name);
    struct stat opened {};
    if (fstat(descriptor, &opened) == 0 && !S_ISREG(opened.st_mode)) return descriptor;
    switch (LockAsNamed(descriptor, path)) {
      case LockResult::kTaken:
        Held().push_back({descriptor, opened.st_dev, opened.st_ino});
        return descriptor;
      case LockResult::kHeldByAnother:
        close(descriptor);
        Fail(kPathFileAccessError, std::string(name) + " (in use by another program)");
      case LockResult::kNameMoved:
        close(descriptor);
        break;
    }
  }
  Fail(kPathFileAccessError, name);
}

bool IsHeld(int descriptor) {
  for (const HeldFile& file : Held()) {
    if (file.descriptor == descriptor) return true;
  }
  return false;
}

}  // namespace

LockResult LockAsNamed(int descriptor, const std::string& path) {
  for (int attempt = 1; flock(descriptor, LOCK_EX | LOCK_NB) != 0; ++attempt) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) break;
    if (attempt == kLockAttempts) return LockResult::kHeldByAnother;
    std::this_thread::sleep_for(kLockRetry);
  }
  struct stat opened {};
  struct stat named {};
  if (fstat(descriptor, &opened) != 0 || stat(path.c_str(), &named) != 0 || !SameFile(opened, named)) {
    return LockResult::kNameMoved;
  }
  return LockResult::kTaken;
}

void WriteHeldFile(std::string_view name, std::string_view bytes) {
  const std::string path = ResolvePath(name);
  int descriptor = HeldDescriptor(path);
  if (descriptor < 0) descriptor = TakeFile(path, name);
  std::size_t written = 0;
  if (!IsHeld(descriptor)) {
    // A FIFO or a device: nothing to hold.
    const bool whole = WriteAll(descriptor, bytes, written);
    const int error_code = errno;
    close(descriptor);
    if (!whole) Fail(WriteError(error_code), name);
    return;
  }
  if (lseek(descriptor, 0, SEEK_SET) == 0 && ftruncate(descriptor, 0) == 0 &&
      WriteAll(descriptor, bytes, written)) {
    return;
  }
  const int error_code = errno;
  // Unlinked while still locked, so that no other program's new copy of that name goes with it.
  struct stat file {};
  fstat(descriptor, &file);
  unlink(path.c_str());
  ReleaseHeldFile(file);
  Fail(WriteError(error_code), name);
}

void ReleaseHeldFile(const struct stat& file) {
  std::vector<HeldFile>& held = Held();
  for (auto entry = held.begin(); entry != held.end(); ++entry) {
    if (entry->device == file.st_dev && entry->inode == file.st_ino) {
      close(entry->descriptor);
      held.erase(entry);
      return;
    }
  }
}

void RemoveUnlessHeld(const std::string& path) {
  struct stat named {};
  if (lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return;
  int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0 && errno == EACCES)
    descriptor = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return;
  // Locked without waiting: a holder keeps its lock for as long as it uses the file.
  if (flock(descriptor, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR)) {
    struct stat opened {};
    struct stat again {};
    if (fstat(descriptor, &opened) == 0 && lstat(path.c_str(), &again) == 0 && SameFile(opened, again)) {
      unlink(path.c_str());
    }
  }
  close(descriptor);
}

}  // namespace platform
