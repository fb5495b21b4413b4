// Run-time failures of the platform services, with the classic BASIC error numbers.
#pragma once

namespace platform {

// Thrown by every service failure; the program's one error handler decides by the number.
struct RuntimeError {
  int number;
};

inline constexpr int kIllegalFunctionCall = 5;  // an argument outside its range
inline constexpr int kSubscriptOutOfRange = 9;  // a fixed-size table indexed past its end
inline constexpr int kBadFileNumber = 52;       // a file slot outside 1-255, or not open
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;  // wrong direction for the slot; a bad screen-image file
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kPathFileAccessError = 75;  // exists but cannot be used (permissions, a directory)
inline constexpr int kPathNotFound = 76;

[[noreturn]] inline void Fail(int number) { throw RuntimeError{number}; }

}  // namespace platform
