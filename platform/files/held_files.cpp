#include "platform/files/held_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
constexpr int kLockWaits = 50;
constexpr std::chrono::milliseconds kLockRetry{1};

// A lock interrupted this often in a row is given up, so that a signal storm cannot spin forever.
constexpr int kMostInterruptions = 100;

// Tries after a file the name no longer names, taken by a start-up between the create and the lock.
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

// The path names the open file itself, not a link to it.
bool Names(const std::string& path, int descriptor) {
  struct stat opened {};
  struct stat named {};
  return fstat(descriptor, &opened) == 0 && lstat(path.c_str(), &named) == 0 && SameFile(opened, named);
}

void UnlinkIfNamed(const std::string& path, int descriptor) {
  if (Names(path, descriptor)) unlink(path.c_str());
}

enum class Lock { kTaken, kHeldByAnother, kInterrupted, kNoLocks };

// The exclusive lock without blocking, tried again up to waits times while another holds it.
Lock TakeLock(int descriptor, int waits) {
  int interruptions = 0;
  int waited = 0;
  while (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) {
      if (++interruptions == kMostInterruptions) return Lock::kInterrupted;
      continue;
    }
    if (errno != EWOULDBLOCK) return Lock::kNoLocks;
    if (waited++ == waits) return Lock::kHeldByAnother;
    std::this_thread::sleep_for(kLockRetry);
  }
  return Lock::kTaken;
}

// The descriptor of the held file that the path names; held files deleted from outside meanwhile
// are given up on the way. -1 when the path names none.
int HeldDescriptor(const std::string& path) {
  std::vector<HeldFile>& held = Held();
  struct stat named {};
  const bool exists = lstat(path.c_str(), &named) == 0;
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

bool IsHeld(int descriptor) {
  for (const HeldFile& file : Held()) {
    if (file.descriptor == descriptor) return true;
  }
  return false;
}

void Release(int descriptor) {
  std::vector<HeldFile>& held = Held();
  for (auto file = held.begin(); file != held.end(); ++file) {
    if (file->descriptor == descriptor) {
      close(descriptor);
      held.erase(file);
      return;
    }
  }
}

[[noreturn]] void FailInUse(std::string_view name) {
  Fail(kPathFileAccessError, std::string(name) + " (in use by another program)");
}

enum class Leftover { kGone, kInUse, kUnprovable };

// Removes the regular file at the path when its lock can be had, waiting up to waits times for a
// start-up that looks at it: then no running program holds it. kGone also when the name names
// nothing (any more), kUnprovable when it names no regular file or one that cannot be locked.
Leftover RemoveIfLeftover(const std::string& path, int waits) {
  struct stat named {};
  if (lstat(path.c_str(), &named) != 0) return Leftover::kGone;
  // Opening a device may act on it (a tape rewinds): only regular files are opened.
  if (!S_ISREG(named.st_mode)) return Leftover::kUnprovable;
  int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0 && errno == EACCES)
    descriptor = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return errno == ENOENT ? Leftover::kGone : Leftover::kUnprovable;
  Leftover result = Leftover::kUnprovable;
  switch (TakeLock(descriptor, waits)) {
    case Lock::kTaken:
      // Unlinked while still locked, so that no program's new file of that name goes with it.
      UnlinkIfNamed(path, descriptor);
      result = Leftover::kGone;
      break;
    case Lock::kHeldByAnother:
    case Lock::kInterrupted:
      result = Leftover::kInUse;
      break;
    case Lock::kNoLocks:
      break;
  }
  close(descriptor);
  return result;
}

// A new file at the path, held; what is there already is dealt with as WriteHeldFile says. A FIFO
// or a device is opened for writing and not held.
int TakeFile(const std::string& path, std::string_view name) {
  for (int attempt = 0; attempt < kMostReopens; ++attempt) {
    const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor >= 0) {
      switch (HoldNewFile(descriptor, path)) {
        case NewFileHold::kHeld: {
          struct stat opened {};
          fstat(descriptor, &opened);
          Held().push_back({descriptor, opened.st_dev, opened.st_ino});
          return descriptor;
        }
        case NewFileHold::kNameMoved:
          close(descriptor);
          continue;
        case NewFileHold::kUnlockable:
          UnlinkIfNamed(path, descriptor);
          close(descriptor);
          FailInUse(name);
      }
    }
    if (errno != EEXIST) Fail(OpenForWritingError(errno), name);
    struct stat existing {};
    if (lstat(path.c_str(), &existing) != 0) continue;
    if (S_ISLNK(existing.st_mode)) Fail(kPathFileAccessError, std::string(name) + " (a symbolic link)");
    if (!S_ISREG(existing.st_mode)) return OpenForWriting(path, O_NOFOLLOW, name);
    switch (RemoveIfLeftover(path, kLockWaits)) {
      case Leftover::kGone:
        break;
      case Leftover::kInUse:
        FailInUse(name);
      case Leftover::kUnprovable:
        Fail(kPathFileAccessError,
             std::string(name) + " (cannot be locked: another program may be using it)");
    }
  }
  Fail(kPathFileAccessError, name);
}

// The held file that the name names. Fails when it names nothing (53, 76) or something else (75).
int NamedHeldFile(std::string_view name, std::string& path) {
  path = ResolvePath(name);
  struct stat named {};
  if (lstat(path.c_str(), &named) != 0) Fail(ErrorForMissing(path, errno), name);
  const int descriptor = HeldDescriptor(path);
  if (descriptor < 0) Fail(kPathFileAccessError, std::string(name) + " (not the copy this program wrote)");
  return descriptor;
}

}  // namespace

NewFileHold HoldNewFile(int descriptor, const std::string& path) {
  switch (TakeLock(descriptor, kLockWaits)) {
    case Lock::kTaken:
    // Nothing can prove a file unlocked there a leftover, so no start-up removes it.
    case Lock::kNoLocks:
      return Names(path, descriptor) ? NewFileHold::kHeld : NewFileHold::kNameMoved;
    // Only a start-up locks another's new file, and it removes it.
    case Lock::kHeldByAnother:
      return NewFileHold::kNameMoved;
    case Lock::kInterrupted:
      break;
  }
  return NewFileHold::kUnlockable;
}

void WriteHeldFile(std::string_view name, std::string_view bytes) {
  const std::string path = ResolvePath(name);
  int descriptor = HeldDescriptor(path);
  if (descriptor < 0) descriptor = TakeFile(path, name);
  std::size_t written = 0;
  if (!IsHeld(descriptor)) {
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
  UnlinkIfNamed(path, descriptor);
  Release(descriptor);
  Fail(WriteError(error_code), name);
}

std::string ReadHeldFile(std::string_view name, std::size_t limit) {
  std::string path;
  const int descriptor = NamedHeldFile(name, path);
  std::string bytes(limit, '\0');
  std::size_t got = 0;
  while (got < limit) {
    const ssize_t count = pread(descriptor, bytes.data() + got, limit - got, static_cast<off_t>(got));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) Fail(kDeviceIoError, name);
    if (count == 0) break;
    got += static_cast<std::size_t>(count);
  }
  bytes.resize(got);
  return bytes;
}

void DeleteHeldFile(std::string_view name) {
  std::string path;
  const int descriptor = NamedHeldFile(name, path);
  if (unlink(path.c_str()) != 0) Fail(ErrorForMissing(path, errno), name);
  // Given up only once the name is gone, so that no other program takes it in between.
  Release(descriptor);
}

void RemoveUnlessHeld(const std::string& path) { RemoveIfLeftover(path, 0); }

}  // namespace platform
