// The program's own standard error: whole writes to it, and holding back what libraries write there
// while a call runs, so that the program's line about that call can come first.
#pragma once

#include <string_view>

namespace platform {

// Writes all of the text to standard error, retrying after interruptions; a failure drops the rest.
void WriteToStandardError(std::string_view text);

// While one lives, what is written to standard error (through stdio or the descriptor) goes to
// memory instead. Release gives standard error back and writes there the program's own text first,
// then everything held, so nothing a library wrote is lost. Where memory for it cannot be had,
// nothing is held and the writes go out as they come.
class HeldStandardError {
 public:
  HeldStandardError();
  ~HeldStandardError() { Release(); }
  HeldStandardError(const HeldStandardError&) = delete;
  HeldStandardError& operator=(const HeldStandardError&) = delete;

  // Once only; later calls write the text alone.
  void Release(std::string_view first = {});

 private:
  int held_ = -1;
  int saved_ = -1;  // standard error as it was
};

}  // namespace platform
