#include "platform/runtime_error.h"

#include <cstdio>

namespace platform {

std::string_view ErrorMessage(int number) {
  switch (number) {
    case 5:
      return "Illegal function call";
    case 6:
      return "Overflow";
    case 7:
      return "Out of memory";
    case 9:
      return "Subscript out of range";
    case 11:
      return "Division by zero";
    case 52:
      return "Bad file name or number";
    case 53:
      return "File not found";
    case 54:
      return "Bad file mode";
    case 55:
      return "File already open";
    case 57:
      return "Device I/O error";
    case 61:
      return "Disk full";
    case 62:
      return "Input past end of file";
    case 64:
      return "Bad file name";
    case 68:
      return "Device unavailable";
    case 70:
      return "Permission denied";
    case 75:
      return "Path/File access error";
    case 76:
      return "Path not found";
    default:
      return "Unprintable error";
  }
}

std::string FailureLine(std::string_view program, const RuntimeError& failure) {
  std::string line(program);
  line +=
      ": error " + std::to_string(failure.number) + " (" + std::string(ErrorMessage(failure.number)) + ")";
  if (!failure.subject.empty()) line += ": " + failure.subject;
  return line;
}

void ReportFailure(std::string_view program, const RuntimeError& failure) {
  const std::string line = FailureLine(program, failure) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace platform
