/*
 * Maps slot numbers 1 to 255 to open text files, finds names on disk without regard to letter
 * case, and sends printer names such as LPT1: to devices. Open checks the number, the mode and
 * whether the same file is already open, then stores a Slot that owns either a write descriptor or
 * a TextReader; closing just drops slots, whose destructors close what they hold. WriteLine sends
 * whole CRLF-ended lines and cuts a regular file back to the line start when a write fails
 * partway. Reads go through Slot::Reading, which refuses slots not opened for input.
 */
#include "platform/files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/files/descriptors.h"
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

// Matches without regard to letter case, where '?' takes one character and '*' takes any run,
// going back to the last star on a mismatch: "*.txt" against "a.TXT" fails at 'a', retries with
// the star taking "a", then matches ".TXT".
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
  // A name that exists as written (lstat, so even a dangling link) is used unchanged; only missing
  // names are looked up letter by letter.
  if (given.empty() || Exists(given)) return given;
  std::string resolved = given.front() == '/' ? "/" : "";
  std::size_t start = 0;
  while (start <= given.size()) {
    std::size_t end = given.find('/', start);
    if (end == std::string::npos) end = given.size();
    std::string component = given.substr(start, end - start);
    start = end + 1;
    // Empty components from doubled or trailing slashes are skipped; a leading slash is already in
    // resolved.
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
      // Example: "Data/New/x.txt" with only "data" on disk gives "data/New/x.txt", so opening it
      // for output fails as a missing path.
      if (start <= given.size()) resolved.append("/").append(given, start);
      return resolved;
    }
    // Example: "DATA/Report.TXT" with "data/report.txt" on disk resolves one component at a time
    // to "data/report.txt".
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
  // Only five-character names "LPTn:", in any letter case, with n from 1 to 3.
  if (name.size() != 5 || !SameLetters(name.substr(0, 3), "lpt") || name[4] != ':') return {};
  char port = name[3];
  if (port < '1' || port > '3') return {};
  std::string variable = "P101_LPT";
  variable += port;
  // A non-empty environment setting for the port takes the place of the default device and is not
  // marked default, so it may be created as a plain file.
  if (const char* device = std::getenv(variable.c_str()); device != nullptr && *device != '\0') {
    return {device, false};
  }
  std::string device = "/dev/lp";
  // Device numbers count from 0: LPT1: becomes /dev/lp0.
  device += static_cast<char>(port - 1);
  return {device, true};
}

}  // namespace

std::string PrinterDevice(std::string_view name) { return PrinterFor(name).path; }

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
    // errno here still comes from opendir inside DirectoryEntries.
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
    // The buffer is emptied so no stale bytes remain; descriptor_ stays open, so a later Fill
    // reads again.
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
  // The current byte must be '\r' or '\n'. A CRLF or LFCR pair counts as one line end, but "\n\n"
  // counts as two.
  char pair = buffer_[position_++] == '\r' ? '\n' : '\r';
  if (Peek() == pair) ++position_;
}

void TextReader::TakeUntil(std::string_view stops, std::string& text) {
  while (Fill()) {
    std::size_t stop = buffer_.find_first_of(stops, position_);
    std::size_t end = stop == std::string::npos ? buffer_.size() : stop;
    // Text is capped at kLongestLine; the excess is still consumed and dropped, so an overlong
    // line does not spill into the next read.
    std::size_t room = kLongestLine - std::min(kLongestLine, text.size());
    text.append(buffer_, position_, std::min(end - position_, room));
    position_ = end;
    if (stop != std::string::npos) return;
  }
}

std::string TextReader::ReadLine() {
  // A last line with no line end is still returned; only a read with no data left at all fails.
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
    // The quoted part may span line ends; without a closing quote it runs to the end of the data.
    TakeUntil("\"", field);
    if (Peek() == '"') ++position_;
  } else {
    TakeUntil(std::string_view(",\r\n", 3), field);
    std::size_t kept = field.find_last_not_of(" \t");
    // Trailing blanks are trimmed: "  ab  ," gives "ab".
    field.resize(kept == std::string::npos ? 0 : kept + 1);
  }
  std::string skipped;
  // Anything after a closing quote, up to the separator, is dropped: "ab"cd, gives ab.
  TakeUntil(std::string_view(",\r\n", 3), skipped);
  if (Peek() == ',') {
    ++position_;
  } else if (AtLineEnd()) {
    // A field that ends a line consumes the line end, so the next field starts on the next line.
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
  // Set from fstat after opening; WriteLine rolls back partial lines only on regular files.
  bool regular = false;
  int descriptor = -1;                 // output and append
  std::unique_ptr<TextReader> reader;  // input

  ~Slot() {
    if (descriptor >= 0) close(descriptor);
  }

  // The reader's result; its failures name the file.
  template <typename Read>
  auto Reading(Read read) {
    // Output and append slots have no reader, so this check also keeps *reader from being null
    // below.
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
  // Printer failures name both the port and its device, e.g. "LPT1: (/dev/lp0)".
  if (!printer.path.empty()) subject += " (" + printer.path + ")";
  if (!printer.path.empty() && mode == FileMode::kInput) Fail(kBadFileMode, subject);
  std::string path = printer.path.empty() ? ResolvePath(name) : printer.path;

  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) Fail(mode == FileMode::kInput ? kFileNotFound : kPathFileAccessError, subject);
    for (const auto& [other_number, other] : slots_) {
      // Identity is device plus inode, so two names for one file conflict; only inputs may share a
      // file.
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
    // Without O_CREAT, a missing default device would fail as a missing path; this reports it as a
    // missing file.
    if (printer.is_default && stat(path.c_str(), &info) != 0 && errno == ENOENT) Fail(kFileNotFound, subject);
    descriptor = OpenForWriting(path, flags, subject);
    slot->descriptor = descriptor;
  }
  // Identity comes from the opened descriptor because a new output file had nothing to stat
  // before; a failed fstat leaves zeros and regular false.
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
  // errno is saved before lseek and ftruncate can overwrite it.
  int error_code = errno;
  if (slot.regular && written > 0) {
    // The part of the line that reached the file goes again, so the next line starts on its own.
    off_t end = lseek(slot.descriptor, 0, SEEK_END);
    // Example: 4 of 12 bytes written, with the file now ending at 104, cuts it back to 100 and
    // moves the offset there.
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
