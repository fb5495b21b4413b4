#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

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

// Writes all bytes, retrying after interruptions and partial writes.
bool WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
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

int ErrorForMissing(const std::string& path, int error_code) {
  if (error_code == ENOTDIR) return kPathNotFound;
  if (error_code != ENOENT) return kPathFileAccessError;
  return IsDirectory(ParentOf(path)) ? kFileNotFound : kPathNotFound;
}

std::string ReadFileBytes(std::string_view name) {
  std::string path = ResolvePath(name);
  int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) Fail(ErrorForMissing(path, errno));
  struct stat info {};
  if (fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(descriptor);
    Fail(kPathFileAccessError);
  }
  std::string bytes;
  char chunk[65536];
  for (;;) {
    ssize_t got = read(descriptor, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      close(descriptor);
      Fail(kPathFileAccessError);
    }
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  close(descriptor);
  return bytes;
}

void WriteFileBytes(std::string_view name, std::string_view bytes) {
  std::string path = ResolvePath(name);
  int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0) Fail(errno == ENOENT || errno == ENOTDIR ? kPathNotFound : kPathFileAccessError);
  bool written = WriteAll(descriptor, bytes);
  if (close(descriptor) != 0 || !written) Fail(kPathFileAccessError);
}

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
  if (!DirectoryEntries(directory, entries)) Fail(errno == EACCES ? kPathFileAccessError : kPathNotFound);
  std::vector<std::string> matching;
  for (const std::string& entry : entries) {
    if (WildcardMatch(name_pattern, entry)) matching.push_back(entry);
  }
  if (matching.empty()) Fail(kFileNotFound);
  return matching;
}

void DeleteFile(std::string_view name) {
  std::string path = ResolvePath(name);
  if (IsDirectory(path)) Fail(kPathFileAccessError);
  if (unlink(path.c_str()) != 0) Fail(ErrorForMissing(path, errno));
}

// --- Reading ---

bool TextReader::AtLineEnd() const {
  return position_ < data_.size() && (data_[position_] == '\r' || data_[position_] == '\n');
}

void TextReader::SkipLineEnd() {
  char first = data_[position_++];
  char pair = first == '\r' ? '\n' : '\r';
  if (position_ < data_.size() && data_[position_] == pair) ++position_;
}

std::string TextReader::ReadLine() {
  if (AtEnd()) Fail(kInputPastEnd);
  std::size_t start = position_;
  while (position_ < data_.size() && !AtLineEnd()) ++position_;
  std::string line = data_.substr(start, position_ - start);
  if (AtLineEnd()) SkipLineEnd();
  return line;
}

std::string TextReader::ReadField() {
  while (position_ < data_.size() && (data_[position_] == ' ' || data_[position_] == '\t')) ++position_;
  if (AtEnd()) Fail(kInputPastEnd);
  std::string field;
  if (data_[position_] == '"') {
    std::size_t start = position_ + 1;
    std::size_t quote = data_.find('"', start);
    if (quote == std::string::npos) quote = data_.size();
    field = data_.substr(start, quote - start);
    position_ = std::min(quote + 1, data_.size());
  } else {
    std::size_t start = position_;
    while (position_ < data_.size() && data_[position_] != ',' && !AtLineEnd()) ++position_;
    field = data_.substr(start, position_ - start);
    std::size_t kept = field.find_last_not_of(" \t");
    field.resize(kept == std::string::npos ? 0 : kept + 1);
  }
  while (position_ < data_.size() && data_[position_] != ',' && !AtLineEnd()) ++position_;
  if (position_ < data_.size()) {
    if (data_[position_] == ',') {
      ++position_;
    } else {
      SkipLineEnd();
    }
  }
  return field;
}

// --- Slots ---

struct Files::Slot {
  FileMode mode;
  dev_t device = 0;
  ino_t inode = 0;
  int descriptor = -1;                 // output and append
  std::unique_ptr<TextReader> reader;  // input

  ~Slot() {
    if (descriptor >= 0) close(descriptor);
  }
};

Files::Files() = default;
Files::~Files() = default;

void Files::Open(int number, std::string_view name, FileMode mode) {
  if (number < kFirstSlot || number > kLastSlot) Fail(kBadFileNumber);
  if (slots_.contains(number)) Fail(kFileAlreadyOpen);
  Printer printer = PrinterFor(name);
  if (!printer.path.empty() && mode == FileMode::kInput) Fail(kBadFileMode);
  std::string path = printer.path.empty() ? ResolvePath(name) : printer.path;

  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) Fail(kPathFileAccessError);
    for (const auto& [other_number, other] : slots_) {
      bool same = other->device == info.st_dev && other->inode == info.st_ino;
      if (same && (mode != FileMode::kInput || other->mode != FileMode::kInput)) Fail(kFileAlreadyOpen);
    }
  }

  auto slot = std::make_unique<Slot>();
  slot->mode = mode;
  if (mode == FileMode::kInput) {
    slot->reader = std::make_unique<TextReader>(ReadFileBytes(path));
  } else {
    int flags = O_WRONLY | O_CLOEXEC | (mode == FileMode::kOutput ? O_TRUNC : O_APPEND);
    // The default printer device is never created as a plain file.
    if (!printer.is_default) flags |= O_CREAT;
    slot->descriptor = open(path.c_str(), flags, 0644);
    if (slot->descriptor < 0) {
      int error_code = errno;
      if (printer.is_default && error_code == ENOENT) Fail(kFileNotFound);
      Fail(error_code == ENOENT || error_code == ENOTDIR ? kPathNotFound : kPathFileAccessError);
    }
  }
  if (stat(path.c_str(), &info) == 0) {
    slot->device = info.st_dev;
    slot->inode = info.st_ino;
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
  if (found == slots_.end()) Fail(kBadFileNumber);
  return *found->second;
}

void Files::WriteLine(int number, std::string_view text) {
  Slot& slot = Used(number);
  if (slot.mode == FileMode::kInput) Fail(kBadFileMode);
  std::string line(text);
  line += "\r\n";
  if (!WriteAll(slot.descriptor, line)) Fail(kPathFileAccessError);
}

std::string Files::ReadLine(int number) {
  Slot& slot = Used(number);
  if (slot.mode != FileMode::kInput) Fail(kBadFileMode);
  return slot.reader->ReadLine();
}

std::string Files::ReadField(int number) {
  Slot& slot = Used(number);
  if (slot.mode != FileMode::kInput) Fail(kBadFileMode);
  return slot.reader->ReadField();
}

bool Files::AtEnd(int number) {
  Slot& slot = Used(number);
  if (slot.mode != FileMode::kInput) Fail(kBadFileMode);
  return slot.reader->AtEnd();
}

}  // namespace platform
