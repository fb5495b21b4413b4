#include "platform/files/replacement.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>

#include "platform/files/descriptors.h"
#include "platform/files/files.h"
#include "platform/files/held_files.h"
#include "platform/runtime_error.h"

namespace platform {

namespace {

// A replacement is written beside its target as the target's name, this mark and six letters or
// digits, so that a run killed mid-way leaves a name that nothing else has.
constexpr std::string_view kReplacementMark = ".new-";
constexpr std::size_t kReplacementLetters = 6;
constexpr std::string_view kNameLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Links followed before a chain counts as a loop, as the kernel counts them.
constexpr int kMostLinks = 40;

// The largest old file a write in place keeps a copy of, to put back after a failure; a
// configuration is a few dozen bytes.
constexpr off_t kMostKeptBytes = 1 << 20;

// Closes the descriptor it holds at the end of its scope.
class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return descriptor_; }
  void Close() {
    close(descriptor_);
    descriptor_ = -1;
  }

 private:
  int descriptor_;
};

// Removes the replacement file unless it has been renamed into place.
class Replacement {
 public:
  explicit Replacement(std::string path) : path_(std::move(path)) {}
  ~Replacement() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  const std::string& path() const { return path_; }
  void Placed() { path_.clear(); }
  // Removes it now, while its descriptor still holds it.
  void Remove() {
    unlink(path_.c_str());
    path_.clear();
  }

 private:
  std::string path_;
};

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

bool IsReplacementName(std::string_view entry, std::string_view base) {
  if (entry.size() != base.size() + kReplacementMark.size() + kReplacementLetters) return false;
  if (!entry.starts_with(base) || entry.substr(base.size(), kReplacementMark.size()) != kReplacementMark) {
    return false;
  }
  std::string_view letters = entry.substr(base.size() + kReplacementMark.size());
  return letters.find_first_not_of(kNameLetters) == std::string_view::npos;
}

// The file the path stands for once symbolic links are followed, chains included. The target of a
// dangling link is where a new file goes; a loop ends at a link, which nothing can replace.
std::string FollowLinks(std::string path) {
  for (int links = 0; links < kMostLinks; ++links) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return path;
    target.resize(static_cast<std::size_t>(length));
    path = target.front() == '/' ? target : Join(ParentOf(path), target);
  }
  return path;
}

// The existing target opened for writing, or -1 when there is none. One that may not be written
// (no write permission bit, which binds root too; its permissions for this user; a read-only file
// system) or is no regular file fails with 75.
int OpenExisting(const std::string& target, std::string_view name) {
  struct stat info {};
  if (lstat(target.c_str(), &info) != 0) {
    if (errno == ENOENT) return -1;
    Fail(ErrorForMissing(target, errno), name);
  }
  if (!S_ISREG(info.st_mode) || (info.st_mode & 0222) == 0) Fail(kPathFileAccessError, name);
  // Readable too where it may be, so that a write in place can put the old contents back.
  int descriptor = open(target.c_str(), O_RDWR | O_CLOEXEC);
  if (descriptor < 0 && errno == EACCES) descriptor = open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (descriptor < 0) Fail(ErrorForMissing(target, errno), name);
  return descriptor;
}

// A new file beside the target, named as IsReplacementName says, and held (held_files.h) until it
// is renamed or removed, so that another program's start-up leaves it alone; -1 with errno set
// when the directory takes none. A start-up that removed it between its
// creation and the lock makes a new one.
int CreateReplacement(const std::string& target, mode_t mode, std::string& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[kReplacementLetters];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return -1;
    path = target + std::string(kReplacementMark);
    for (unsigned char byte : random) path += kNameLetters[byte % kNameLetters.size()];
    int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (descriptor < 0 && errno != EEXIST) return -1;
    if (descriptor < 0) continue;
    switch (HoldNewFile(descriptor, path)) {
      case NewFileHold::kHeld:
      // Written unlocked: a start-up that removes it meanwhile makes the rename fail, and the old
      // file stays whole.
      case NewFileHold::kUnlockable:
        return descriptor;
      case NewFileHold::kNameMoved:
        close(descriptor);
        continue;
    }
  }
  errno = EEXIST;
  return -1;
}

// A new file that finds no room (no inode, no block, a quota) gives way to a write in place, where
// the old file's own blocks take the new text.
bool NoRoom(int error_code) { return error_code == ENOSPC || error_code == EDQUOT; }

// The new file takes the old one's owner where this user may give it away (root), else at least
// its group when the user belongs to it, and its permission bits.
bool TakeOwnerAndMode(int descriptor, const struct stat& old) {
  if (fchown(descriptor, old.st_uid, old.st_gid) != 0) {
    [[maybe_unused]] int group_kept = fchown(descriptor, static_cast<uid_t>(-1), old.st_gid);
  }
  return fchmod(descriptor, old.st_mode & 07777) == 0;
}

// The whole contents of the descriptor's file, which holds size bytes; nothing when it cannot be
// read (a file this user may only write) or is larger than kMostKeptBytes.
std::optional<std::string> ReadWhole(int descriptor, off_t size) {
  if (size < 0 || size > kMostKeptBytes) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    ssize_t count = pread(descriptor, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return std::nullopt;
    got += static_cast<std::size_t>(count);
  }
  return bytes;
}

// Puts the bytes at the start of the file, then cuts it to their length and syncs it; false, with
// errno set, at the first failure.
bool Overwrite(int descriptor, std::string_view bytes) {
  std::size_t written = 0;
  return lseek(descriptor, 0, SEEK_SET) == 0 && WriteAll(descriptor, bytes, written) &&
         ftruncate(descriptor, static_cast<off_t>(bytes.size())) == 0 && fsync(descriptor) == 0;
}

// For a directory that takes no new file: the bytes go over the old ones in the file itself. The
// file is cut to the new length only once they are all written, so it never holds less than the
// old contents. After a failure the whole old text, read before, is written back; when it could
// not be read or not be put back whole, the failure says the file is left partly written.
void WriteInPlace(int descriptor, const struct stat& old, std::string_view bytes, std::string_view name) {
  const std::optional<std::string> kept = ReadWhole(descriptor, old.st_size);
  if (Overwrite(descriptor, bytes)) return;
  const int error_code = errno;
  if (!kept)
    Fail(WriteError(error_code), std::string(name) + " (left partly written: its old text was not kept)");
  if (!Overwrite(descriptor, *kept))
    Fail(WriteError(error_code), std::string(name) + " (left partly written)");
  Fail(WriteError(error_code), name);
}

// The rename is on disk once the directory that holds the name is. The new contents are in place
// whether or not that sync succeeds, so a directory that cannot be opened or synced is left to the
// system.
void SyncDirectory(const std::string& directory) {
  Descriptor handle(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (handle.get() < 0) return;
  [[maybe_unused]] int synced = fsync(handle.get());
}

}  // namespace

void ReplaceFile(std::string_view name, std::string_view bytes) {
  const std::string target = FollowLinks(ResolvePath(name));
  Descriptor old(OpenExisting(target, name));
  struct stat old_info {};
  if (old.get() >= 0 && fstat(old.get(), &old_info) != 0) Fail(kPathFileAccessError, name);

  std::string path;
  Descriptor fresh(CreateReplacement(target, old.get() >= 0 ? 0600 : 0644, path));
  if (fresh.get() < 0) {
    int error_code = errno;
    if (old.get() >= 0 && (error_code == EACCES || error_code == EPERM || NoRoom(error_code))) {
      WriteInPlace(old.get(), old_info, bytes, name);
      return;
    }
    Fail(OpenForWritingError(error_code), name);
  }
  Replacement replacement(path);
  if (old.get() >= 0 && !TakeOwnerAndMode(fresh.get(), old_info)) Fail(kPathFileAccessError, name);
  std::size_t written = 0;
  const bool filled = WriteAll(fresh.get(), bytes, written) && fsync(fresh.get()) == 0;
  // Still held while it is renamed: a start-up cannot take it in between.
  if (filled && rename(replacement.path().c_str(), target.c_str()) == 0) {
    replacement.Placed();
    SyncDirectory(ParentOf(target));
    return;
  }
  const int error_code = errno;
  if (old.get() >= 0 && NoRoom(error_code)) {
    // Its blocks go back to the file system first.
    replacement.Remove();
    fresh.Close();
    WriteInPlace(old.get(), old_info, bytes, name);
    return;
  }
  if (!filled) Fail(WriteError(error_code), name);
  Fail(NoRoom(error_code) ? kDiskFull : kPathFileAccessError, name);
}

void RemoveReplacementLeftovers(std::string_view name) {
  const std::string target = FollowLinks(ResolvePath(name));
  const std::string directory = ParentOf(target);
  const std::string base = BaseName(target);
  std::vector<std::string> entries;
  DirectoryEntries(directory, entries);
  for (const std::string& entry : entries) {
    if (IsReplacementName(entry, base)) RemoveUnlessHeld(Join(directory, entry));
  }
}

void RemoveLeftoverFile(std::string_view name) { RemoveUnlessHeld(ResolvePath(name)); }

}  // namespace platform
