#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <optional>

#include "platform/file_system.h"
#include "platform/runtime_error.h"

namespace platform {

namespace {

constexpr int kFirstSlot = 1;
constexpr int kLastSlot = 255;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

std::string Join(const std::string& directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  if (directory.back() == '/') return directory + std::string(name);
  return directory + "/" + std::string(name);
}

// Entry names of a directory ("." when empty), without "." and "..", in byte order.
bool DirectoryEntries(const std::string& directory, std::vector<std::string>& names) {
  DIR* handle = opendir(directory.empty() ? "." : directory.c_str());
  if (handle == nullptr) return false;
  while (dirent* entry = readdir(handle)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  closedir(handle);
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
  return path.substr(0, slash);
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// How long a write waits for an output that takes no data (a FIFO or device whose reader has
// stopped reading) before it fails.
constexpr std::chrono::milliseconds kOutputPatience{5000};

// A file past the size limit (SIGXFSZ) or a pipe whose reader is gone (SIGPIPE) would end the
// process; ignored, the write fails with EFBIG or EPIPE and is reported like any other failure.
void IgnoreWriteSignals() {
  static const bool ignored = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  static_cast<void>(ignored);
}

// Writes all bytes, retrying after interruptions and partial writes, and waiting up to
// kOutputPatience for an output that is not ready. On failure, written holds how many bytes
// reached the file and errno the reason (ETIMEDOUT when the output stayed full).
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
    if (!deadline) deadline = now + kOutputPatience;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - now);
    pollfd ready{descriptor, POLLOUT, 0};
    if (left.count() <= 0 || (poll(&ready, 1, static_cast<int>(left.count())) == 0)) {
      errno = ETIMEDOUT;
      return false;
    }
  }
  return true;
}

// The number for a failed write: no room, or a file that may grow no larger, is a full disk; an
// output that took nothing for too long has timed out.
int WriteError(int error_code) {
  if (error_code == ENOSPC || error_code == EDQUOT || error_code == EFBIG) return kDiskFull;
  return error_code == ETIMEDOUT ? kDeviceTimeout : kDeviceIoError;
}

// The number for an output that cannot be opened or created: a FIFO with no reader or a device
// with nothing behind it is unavailable, no room for a new file is a full disk, a missing
// directory is 76, anything else 75.
int OpenForWritingError(int error_code) {
  if (error_code == ENXIO || error_code == ENODEV) return kDeviceUnavailable;
  if (error_code == ENOSPC || error_code == EDQUOT) return kDiskFull;
  return error_code == ENOENT || error_code == ENOTDIR ? kPathNotFound : kPathFileAccessError;
}

// A descriptor for writing. Opening does not wait (a FIFO without a reader would block until one
// comes): an output that nobody takes now fails at once, and writes to one that stops taking
// data wait at most kOutputPatience.
int OpenForWriting(const std::string& path, int flags, std::string_view name) {
  IgnoreWriteSignals();
  int descriptor = open(path.c_str(), flags | O_WRONLY | O_CLOEXEC | O_NONBLOCK, 0644);
  if (descriptor < 0) Fail(OpenForWritingError(errno), name);
  return descriptor;
}

// The error number for a failed open or unlink of path: 53 when its directory exists and the
// entry does not, 76 when the directory is missing, 75 otherwise.
int ErrorForMissing(const std::string& path, int error_code) {
  if (error_code == ENOTDIR) return kPathNotFound;
  if (error_code != ENOENT) return kPathFileAccessError;
  return IsDirectory(ParentOf(path)) ? kFileNotFound : kPathNotFound;
}

// A descriptor for reading a regular file. Opening does not wait (a FIFO without a writer would
// block), and anything but a regular file fails as missing.
int OpenForReading(const std::string& path, std::string_view name) {
  int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) Fail(ErrorForMissing(path, errno), name);
  struct stat info {};
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(descriptor);
    Fail(kFileNotFound, name);
  }
  // Regular files never wait; reads stay plain.
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  return descriptor;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

// --- Names ---

std::string ResolvePath(std::string_view name) {
  std::string given = Slashes(name);
  if (given.empty() || Exists(given)) return given;
  std::string resolved = given.front() == '/' ? "/" : "";
  std::size_t start = 0;
  while (start <= given.size()) {
    std::size_t end = given.find('/', start);
    if (end == std::string::npos) end = given.size();
    std::string component = given.substr(start, end - start);
    start = end + 1;
    if (component.empty()) continue;
    std::string exact = Join(resolved, component);
    if (Exists(exact)) {
      resolved = exact;
      continue;
    }
    std::vector<std::string> entries;
    DirectoryEntries(resolved, entries);
    auto match = std::find_if(entries.begin(), entries.end(),
                              [&](const std::string& entry) { return SameLetters(entry, component); });
    if (match == entries.end()) {
      // The rest stays as given.
      resolved = exact;
      if (start <= given.size()) resolved.append("/").append(given, start);
      return resolved;
    }
    resolved = Join(resolved, *match);
  }
  return resolved;
}

namespace {

struct Printer {
  std::string path;  // empty when the name is no printer port
  bool is_default = false;
};

Printer PrinterFor(std::string_view name) {
  if (name.size() != 5 || !SameLetters(name.substr(0, 3), "lpt") || name[4] != ':') return {};
  char port = name[3];
  if (port < '1' || port > '3') return {};
  std::string variable = "P101_LPT";
  variable += port;
  if (const char* device = std::getenv(variable.c_str()); device != nullptr && *device != '\0') {
    return {device, false};
  }
  std::string device = "/dev/lp";
  device += static_cast<char>(port - 1);
  return {device, true};
}

}  // namespace

std::string PrinterDevice(std::string_view name) { return PrinterFor(name).path; }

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

namespace {

// A replacement is written beside its target as the target's name, this mark and six letters or
// digits, so that a run killed mid-way leaves a name that nothing else has.
constexpr std::string_view kReplacementMark = ".new-";
constexpr std::size_t kReplacementLetters = 6;
constexpr std::string_view kNameLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Links followed before a chain counts as a loop, as the kernel counts them.
constexpr int kMostLinks = 40;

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
  // Closes now; false, with errno set, when the close reports a failed write.
  bool Close() {
    int descriptor = descriptor_;
    descriptor_ = -1;
    return close(descriptor) == 0;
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
// (its permissions, a read-only file system) or is no regular file fails with 75.
int OpenExisting(const std::string& target, std::string_view name) {
  struct stat info {};
  if (lstat(target.c_str(), &info) != 0) {
    if (errno == ENOENT) return -1;
    Fail(ErrorForMissing(target, errno), name);
  }
  if (!S_ISREG(info.st_mode)) Fail(kPathFileAccessError, name);
  // Readable too where it may be, so that a write in place can put the old contents back.
  int descriptor = open(target.c_str(), O_RDWR | O_CLOEXEC);
  if (descriptor < 0 && errno == EACCES) descriptor = open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (descriptor < 0) Fail(ErrorForMissing(target, errno), name);
  return descriptor;
}

// A new file beside the target, named as IsReplacementName says; -1 with errno set when the
// directory takes none.
int CreateReplacement(const std::string& target, mode_t mode, std::string& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[kReplacementLetters];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return -1;
    path = target + std::string(kReplacementMark);
    for (unsigned char byte : random) path += kNameLetters[byte % kNameLetters.size()];
    int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

// The new file takes the old one's owner where this user may give it away (root), else at least
// its group when the user belongs to it, and its permission bits.
bool TakeOwnerAndMode(int descriptor, const struct stat& old) {
  if (fchown(descriptor, old.st_uid, old.st_gid) != 0) {
    [[maybe_unused]] int group_kept = fchown(descriptor, static_cast<uid_t>(-1), old.st_gid);
  }
  return fchmod(descriptor, old.st_mode & 07777) == 0;
}

void RemoveRegularFile(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) unlink(path.c_str());
}

// The first bytes of the descriptor's file, at most limit of them; nothing when it cannot be read.
std::optional<std::string> ReadStart(int descriptor, std::size_t limit) {
  std::string bytes(limit, '\0');
  std::size_t got = 0;
  while (got < limit) {
    ssize_t count = pread(descriptor, bytes.data() + got, limit - got, static_cast<off_t>(got));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::nullopt;
    if (count == 0) break;
    got += static_cast<std::size_t>(count);
  }
  bytes.resize(got);
  return bytes;
}

// Puts the bytes at the start of the file, then makes it length bytes long and syncs it; false,
// with errno set, at the first failure.
bool Overwrite(int descriptor, std::string_view bytes, off_t length) {
  std::size_t written = 0;
  return lseek(descriptor, 0, SEEK_SET) == 0 && WriteAll(descriptor, bytes, written) &&
         ftruncate(descriptor, length) == 0 && fsync(descriptor) == 0;
}

// For a directory that takes no new file: the bytes go over the old ones in the file itself. The
// file is cut to the new length only once they are all written, so it never holds less than the
// old contents; after a failure the old bytes they covered, when they could be read, are written
// back and the old length restored.
void WriteInPlace(int descriptor, const struct stat& old, std::string_view bytes, std::string_view name) {
  std::optional<std::string> covered = ReadStart(descriptor, bytes.size());
  if (Overwrite(descriptor, bytes, static_cast<off_t>(bytes.size()))) return;
  int error_code = errno;
  if (covered) Overwrite(descriptor, *covered, old.st_size);
  Fail(WriteError(error_code), name);
}

// The rename is on disk once the directory that holds the name is. A directory this user may not
// read cannot be synced and is left to the system; one that cannot be synced fails with 57.
void SyncDirectory(const std::string& directory, std::string_view name) {
  Descriptor handle(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (handle.get() < 0) return;
  if (fsync(handle.get()) != 0 && errno != EINVAL) Fail(kDeviceIoError, name);
}

}  // namespace

void ReplaceFile(std::string_view name, std::string_view bytes) {
  IgnoreWriteSignals();
  const std::string target = FollowLinks(ResolvePath(name));
  Descriptor old(OpenExisting(target, name));
  struct stat old_info {};
  if (old.get() >= 0 && fstat(old.get(), &old_info) != 0) Fail(kPathFileAccessError, name);

  std::string path;
  Descriptor fresh(CreateReplacement(target, old.get() >= 0 ? 0600 : 0644, path));
  if (fresh.get() < 0) {
    int error_code = errno;
    if (old.get() >= 0 && (error_code == EACCES || error_code == EPERM)) {
      WriteInPlace(old.get(), old_info, bytes, name);
      return;
    }
    Fail(OpenForWritingError(error_code), name);
  }
  Replacement replacement(path);
  if (old.get() >= 0 && !TakeOwnerAndMode(fresh.get(), old_info)) Fail(kPathFileAccessError, name);
  std::size_t written = 0;
  if (!WriteAll(fresh.get(), bytes, written) || fsync(fresh.get()) != 0 || !fresh.Close()) {
    Fail(WriteError(errno), name);
  }
  if (rename(replacement.path().c_str(), target.c_str()) != 0) {
    Fail(errno == ENOSPC || errno == EDQUOT ? kDiskFull : kPathFileAccessError, name);
  }
  replacement.Placed();
  SyncDirectory(ParentOf(target), name);
}

void RemoveReplacementLeftovers(std::string_view name) {
  const std::string target = FollowLinks(ResolvePath(name));
  const std::string directory = ParentOf(target);
  const std::string base = BaseName(target);
  std::vector<std::string> entries;
  DirectoryEntries(directory, entries);
  for (const std::string& entry : entries) {
    if (IsReplacementName(entry, base)) RemoveRegularFile(Join(directory, entry));
  }
}

void RemoveLeftoverFile(std::string_view name) { RemoveRegularFile(ResolvePath(name)); }

std::vector<std::string> ListFiles(std::string_view pattern) {
  std::string full = Slashes(pattern);
  std::size_t slash = full.find_last_of('/');
  std::string directory;
  std::string name_pattern = full;
  if (slash != std::string::npos) {
    directory = ResolvePath(std::string_view(full).substr(0, slash + 1));
    name_pattern.erase(0, slash + 1);
  }
  std::vector<std::string> entries;
  if (!DirectoryEntries(directory, entries)) {
    Fail(errno == EACCES ? kPathFileAccessError : kPathNotFound, pattern);
  }
  std::vector<std::string> matching;
  for (const std::string& entry : entries) {
    if (WildcardMatch(name_pattern, entry)) matching.push_back(entry);
  }
  if (matching.empty()) Fail(kFileNotFound, pattern);
  return matching;
}

void DeleteFile(std::string_view name) {
  std::string path = ResolvePath(name);
  if (IsDirectory(path)) Fail(kPathFileAccessError, name);
  if (unlink(path.c_str()) != 0) Fail(ErrorForMissing(path, errno), name);
}

// --- Reading ---

TextReader::~TextReader() {
  if (descriptor_ >= 0) close(descriptor_);
}

bool TextReader::Fill() {
  if (position_ < buffer_.size()) return true;
  if (descriptor_ < 0) return false;
  constexpr std::size_t kBlock = 65536;
  buffer_.resize(kBlock);
  position_ = 0;
  ssize_t got = 0;
  do {
    got = read(descriptor_, buffer_.data(), kBlock);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    buffer_.clear();
    Fail(kDeviceIoError);
  }
  buffer_.resize(static_cast<std::size_t>(got));
  if (got == 0) {
    // The end stays the end: no more reads.
    close(descriptor_);
    descriptor_ = -1;
  }
  return got > 0;
}

bool TextReader::AtEnd() { return !Fill(); }

int TextReader::Peek() { return Fill() ? static_cast<unsigned char>(buffer_[position_]) : -1; }

bool TextReader::AtLineEnd() {
  int next = Peek();
  return next == '\r' || next == '\n';
}

void TextReader::SkipLineEnd() {
  char pair = buffer_[position_++] == '\r' ? '\n' : '\r';
  if (Peek() == pair) ++position_;
}

void TextReader::TakeUntil(std::string_view stops, std::string& text) {
  while (Fill()) {
    std::size_t stop = buffer_.find_first_of(stops, position_);
    std::size_t end = stop == std::string::npos ? buffer_.size() : stop;
    std::size_t room = kLongestLine - std::min(kLongestLine, text.size());
    text.append(buffer_, position_, std::min(end - position_, room));
    position_ = end;
    if (stop != std::string::npos) return;
  }
}

std::string TextReader::ReadLine() {
  if (AtEnd()) Fail(kInputPastEnd);
  std::string line;
  TakeUntil("\r\n", line);
  if (AtLineEnd()) SkipLineEnd();
  return line;
}

std::string TextReader::ReadField() {
  while (Peek() == ' ' || Peek() == '\t') ++position_;
  if (AtEnd()) Fail(kInputPastEnd);
  std::string field;
  if (Peek() == '"') {
    ++position_;
    TakeUntil("\"", field);
    if (Peek() == '"') ++position_;
  } else {
    TakeUntil(std::string_view(",\r\n", 3), field);
    std::size_t kept = field.find_last_not_of(" \t");
    field.resize(kept == std::string::npos ? 0 : kept + 1);
  }
  std::string skipped;
  TakeUntil(std::string_view(",\r\n", 3), skipped);
  if (Peek() == ',') {
    ++position_;
  } else if (AtLineEnd()) {
    SkipLineEnd();
  }
  return field;
}

// --- Slots ---

struct Files::Slot {
  FileMode mode;
  std::string name;  // as the program wrote it, for the failures
  dev_t device = 0;
  ino_t inode = 0;
  bool regular = false;
  int descriptor = -1;                 // output and append
  std::unique_ptr<TextReader> reader;  // input

  ~Slot() {
    if (descriptor >= 0) close(descriptor);
  }

  // The reader's result; its failures name the file.
  template <typename Read>
  auto Reading(Read read) {
    if (mode != FileMode::kInput) Fail(kBadFileMode, name);
    return Concerning(name, [&] { return read(*reader); });
  }
};

Files::Files() = default;
Files::~Files() = default;

void Files::Open(int number, std::string_view name, FileMode mode) {
  if (number < kFirstSlot || number > kLastSlot) Fail(kBadFileNumber, name);
  if (slots_.contains(number)) Fail(kFileAlreadyOpen, name);
  Printer printer = PrinterFor(name);
  std::string subject(name);
  if (!printer.path.empty()) subject += " (" + printer.path + ")";
  if (!printer.path.empty() && mode == FileMode::kInput) Fail(kBadFileMode, subject);
  std::string path = printer.path.empty() ? ResolvePath(name) : printer.path;

  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) Fail(mode == FileMode::kInput ? kFileNotFound : kPathFileAccessError, subject);
    for (const auto& [other_number, other] : slots_) {
      bool same = other->device == info.st_dev && other->inode == info.st_ino;
      if (same && (mode != FileMode::kInput || other->mode != FileMode::kInput))
        Fail(kFileAlreadyOpen, subject);
    }
  }

  auto slot = std::make_unique<Slot>();
  slot->mode = mode;
  slot->name = subject;
  int descriptor = -1;
  if (mode == FileMode::kInput) {
    descriptor = OpenForReading(path, subject);
    slot->reader = std::make_unique<TextReader>(descriptor);
  } else {
    int flags = mode == FileMode::kOutput ? O_TRUNC : O_APPEND;
    // The default printer device is never created as a plain file.
    if (!printer.is_default) flags |= O_CREAT;
    if (printer.is_default && stat(path.c_str(), &info) != 0 && errno == ENOENT) Fail(kFileNotFound, subject);
    descriptor = OpenForWriting(path, flags, subject);
    slot->descriptor = descriptor;
  }
  if (fstat(descriptor, &info) == 0) {
    slot->device = info.st_dev;
    slot->inode = info.st_ino;
    slot->regular = S_ISREG(info.st_mode);
  }
  slots_[number] = std::move(slot);
}

bool Files::IsOpen(int number) const { return slots_.contains(number); }

void Files::Close(int number) { slots_.erase(number); }

void Files::Close(std::initializer_list<int> numbers) {
  for (int number : numbers) Close(number);
}

void Files::CloseAll() { slots_.clear(); }

Files::Slot& Files::Used(int number) {
  auto found = slots_.find(number);
  if (found == slots_.end()) Fail(kBadFileNumber, "#" + std::to_string(number));
  return *found->second;
}

void Files::WriteLine(int number, std::string_view text) {
  Slot& slot = Used(number);
  if (slot.mode == FileMode::kInput) Fail(kBadFileMode, slot.name);
  std::string line(text);
  line += "\r\n";
  std::size_t written = 0;
  if (WriteAll(slot.descriptor, line, written)) return;
  int error_code = errno;
  if (slot.regular && written > 0) {
    // The part of the line that reached the file goes again, so the next line starts on its own.
    off_t end = lseek(slot.descriptor, 0, SEEK_END);
    off_t line_start = end - static_cast<off_t>(written);
    if (end >= 0 && ftruncate(slot.descriptor, line_start) == 0) lseek(slot.descriptor, line_start, SEEK_SET);
  }
  Fail(WriteError(error_code), slot.name);
}

std::string Files::ReadLine(int number) {
  return Used(number).Reading([](TextReader& reader) { return reader.ReadLine(); });
}

std::string Files::ReadField(int number) {
  return Used(number).Reading([](TextReader& reader) { return reader.ReadField(); });
}

bool Files::AtEnd(int number) {
  return Used(number).Reading([](TextReader& reader) { return reader.AtEnd(); });
}

}  // namespace platform
