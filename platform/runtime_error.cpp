/*
 * Builds the failure line for a RuntimeError: the classic message is chosen by number and the
 * subject is made printable as UTF-8. FailureLog writes these lines to stderr through stdio and
 * flushes each one. It folds consecutive repeats into a single count, which it writes before the
 * next different line or when the log is destroyed.
 */
#include "platform/runtime_error.h"

#include <cstdint>
#include <cstdio>

#include "platform/text/cp437.h"

namespace platform {

// Any number not listed here falls to "Unprintable error".
std::string_view ErrorMessage(int number) {
  switch (number) {
    case kIllegalFunctionCall:
      return "Illegal function call";
    case kOverflow:
      return "Overflow";
    case kOutOfMemory:
      return "Out of memory";
    case kSubscriptOutOfRange:
      return "Subscript out of range";
    case kDeviceTimeout:
      return "Device timeout";
    case kBadFileNumber:
      return "Bad file name or number";
    case kFileNotFound:
      return "File not found";
    case kBadFileMode:
      return "Bad file mode";
    case kFileAlreadyOpen:
      return "File already open";
    case kDeviceIoError:
      return "Device I/O error";
    case kDiskFull:
      return "Disk full";
    case kInputPastEnd:
      return "Input past end of file";
    case kDeviceUnavailable:
      return "Device unavailable";
    case kPathFileAccessError:
      return "Path/File access error";
    case kPathNotFound:
      return "Path not found";
    default:
      return "Unprintable error";
  }
}

namespace {

// The length of the well-formed UTF-8 sequence of two to four bytes at the start of text, or 0.
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  std::size_t length = 0;
  // For example, E0 80 80 is an overlong form and gives 0, ED A0 80 would encode a surrogate and
  // gives 0, and F4 90 80 80 lies past U+10FFFF and gives 0.
  std::uint8_t low = 0x80;  // the second byte's range excludes overlong forms and surrogates
  std::uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The size check comes first, so a lead byte at the end of the text never reads past it.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

// A control character as \xHH, HH its code point.
void AppendEscaped(std::string& text, std::uint8_t code) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  text += "\\x";
  // High nibble first: code 0x1B gives "\x1B".
  text += kHex[code >> 4];
  text += kHex[code & 0xF];
}

std::string PrintableSubject(std::string_view subject) {
  std::string text;
  for (std::size_t i = 0; i < subject.size();) {
    const auto byte = static_cast<std::uint8_t>(subject[i]);
    // C0 controls and DEL are escaped as their own byte value; the other ASCII bytes, 0x20 to
    // 0x7E, are copied unchanged.
    if (byte < 0x20 || byte == 0x7F) {
      AppendEscaped(text, byte);
      ++i;
    } else if (byte < 0x80) {
      text += static_cast<char>(byte);
      ++i;
    } else if (std::size_t length = Utf8SequenceLength(subject.substr(i)); length > 0) {
      // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F.
      const auto second = static_cast<std::uint8_t>(subject[i + 1]);
      // Example: C2 85 becomes "\x85", while C2 A9 is copied as it is.
      if (byte == 0xC2 && second < 0xA0) {
        AppendEscaped(text, second);
      } else {
        text.append(subject, i, length);
      }
      i += length;
    } else {
      // A byte that starts no well-formed sequence, such as a lone 0xC9 or a stray continuation
      // byte, is read as code page 437 and re-encoded as UTF-8.
      AppendUtf8(text, Cp437ToUnicode(byte));
      ++i;
    }
  }
  return text;
}

void WriteError(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

std::string FailureLine(std::string_view program, const RuntimeError& failure) {
  std::string line(program);
  line +=
      ": error " + std::to_string(failure.number) + " (" + std::string(ErrorMessage(failure.number)) + ")";
  // An empty subject adds nothing, so the line ends at the closing parenthesis.
  if (!failure.subject.empty()) line += ": " + PrintableSubject(failure.subject);
  return line;
}

FailureLog::~FailureLog() { SayLeftOut(); }

void FailureLog::Report(const RuntimeError& failure) { Write(FailureLine(program_, failure)); }

void FailureLog::Write(std::string line) {
  line += '\n';
  // The line end is added before the comparison, so last_ holds each line exactly as it was
  // written.
  if (line == last_) {
    // Example: the same line three times in a row is written once with left_out_ at 2; the next
    // different line, or the destructor, then reports "came 2 more times".
    ++left_out_;
    return;
  }
  SayLeftOut();
  WriteError(line);
  last_ = std::move(line);
}

void FailureLog::SayLeftOut() {
  if (left_out_ == 0) return;
  WriteError(program_ + ": the failure above came " + std::to_string(left_out_) +
             (left_out_ == 1 ? " more time" : " more times") + " (left out)\n");
  // The reset keeps the same count from being reported twice.
  left_out_ = 0;
}

}  // namespace platform
