// Run-time failures of the platform services, with the classic BASIC error numbers.
#pragma once

#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// Thrown by every service failure; the program's one error handler decides by the number. The
// subject is what the failure concerned, as the program named it: a file or device name, or
// empty when the service knows none.
struct RuntimeError {
  int number;
  std::string subject = {};
};

inline constexpr int kIllegalFunctionCall = 5;  // an argument outside its range
inline constexpr int kOverflow = 6;
inline constexpr int kOutOfMemory = 7;          // memory that cannot be had (std::bad_alloc)
inline constexpr int kSubscriptOutOfRange = 9;  // a fixed-size table indexed past its end
inline constexpr int kDeviceTimeout = 24;       // an output that took no data for too long
inline constexpr int kBadFileNumber = 52;       // a file slot outside 1-255, or not open
inline constexpr int kFileNotFound = 53;        // also a name that is no regular file, for reading
inline constexpr int kBadFileMode = 54;         // wrong direction for the slot; a bad screen-image file
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDeviceIoError = 57;  // reading or writing failed for another reason
inline constexpr int kDiskFull = 61;       // no room left, or the file may grow no larger
inline constexpr int kInputPastEnd = 62;
inline constexpr int kPathFileAccessError = 75;  // exists but cannot be used (permissions, a directory)
inline constexpr int kDeviceUnavailable = 68;    // an output with nobody behind it now (a FIFO, a device)
inline constexpr int kPathNotFound = 76;

// Whether the number is one the file and device services raise.
constexpr bool IsFileFailure(int number) {
  switch (number) {
    case kDeviceTimeout:
    case kBadFileNumber:
    case kFileNotFound:
    case kBadFileMode:
    case kFileAlreadyOpen:
    case kDeviceIoError:
    case kDiskFull:
    case kInputPastEnd:
    case kDeviceUnavailable:
    case kPathFileAccessError:
    case kPathNotFound:
      return true;
    default:
      return false;
  }
}

[[noreturn]] inline void Fail(int number, std::string_view subject = {}) {
  throw RuntimeError{number, std::string(subject)};
}

// The classic message of an error number ("File not found"), "Unprintable error" for others.
std::string_view ErrorMessage(int number);

// The one line a handler writes to standard error for a failure it receives:
// "PROGRAM: error N (Message): subject", without ": subject" when the subject is empty. The subject
// is written in UTF-8: what already is UTF-8 (a path from the environment, a key's glyph) stays,
// other bytes are taken as code page 437, and control characters (C0, DEL and the C1 controls
// U+0080 to U+009F) are written as \xHH with HH the code point, so that the line stays one line.
std::string FailureLine(std::string_view program, const RuntimeError& failure);
// The failure lines of one program on standard error. A line the same as the last one written is
// left out; before the next different line, and when the log ends, one line says how many were.
class FailureLog {
 public:
  explicit FailureLog(std::string_view program) : program_(program) {}
  ~FailureLog();
  FailureLog(const FailureLog&) = delete;
  FailureLog& operator=(const FailureLog&) = delete;

  // Writes the failure's line.
  void Report(const RuntimeError& failure);
  // Writes a line of the program's own that is no numbered failure (without its line end).
  void Write(std::string line);

 private:
  void SayLeftOut();

  std::string program_;
  std::string last_;
  unsigned long long left_out_ = 0;
};

// Runs the action; memory that cannot be had in it (std::bad_alloc) is error 7, a failure like any
// other.
template <typename Action>
decltype(auto) OutOfMemoryAsFailure(Action&& action) {
  try {
    return std::forward<Action>(action)();
  } catch (const std::bad_alloc&) {
    Fail(kOutOfMemory);
  }
}

// Runs the action; when it fails, memory that cannot be had included, runs the clean-up and passes
// the failure on as a RuntimeError. Every clean-up that gives back what an action took goes through
// here, so that no kind of failure skips it.
template <typename Action, typename CleanUp>
decltype(auto) WithCleanUp(Action&& action, CleanUp&& clean_up) {
  try {
    return OutOfMemoryAsFailure(std::forward<Action>(action));
  } catch (const RuntimeError&) {
    std::forward<CleanUp>(clean_up)();
    throw;
  }
}

// Runs the action; a failure in it that names nothing, memory that cannot be had included, is
// given the subject on its way out.
template <typename Action>
decltype(auto) Concerning(std::string_view subject, Action&& action) {
  try {
    return OutOfMemoryAsFailure(std::forward<Action>(action));
  } catch (RuntimeError& failure) {
    if (failure.subject.empty()) failure.subject = subject;
    throw;
  }
}

}  // namespace platform
