#include "platform/runtime_error.h"

#include <cstdio>

namespace platform {

std::string_view ErrorMessage(int number) {
  switch (number) {
    case kIllegalFunctionCall:
      return "Illegal function call";
    case kOverflow:
      return "Overflow";
    case kSubscriptOutOfRange:
      return "Subscript out of range";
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
    case kPathFileAccessError:
      return "Path/File access error";
    case kPathNotFound:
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
