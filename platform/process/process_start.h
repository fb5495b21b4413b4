// What each window program does before anything else in main().
#pragma once

namespace platform {

// Makes the process safe to write from its first instruction on:
// - Each of the standard descriptors 0, 1 and 2 that is closed (a program started as `TERVALO
//   2>&-`) is opened on the null device. Left closed, the next file or the X connection would take
//   its number, and a failure line meant for standard error would be written into it.
// - A write past the file-size limit (SIGXFSZ) or into a pipe whose reader is gone (SIGPIPE) would
//   end the process; ignored, the write fails with EFBIG or EPIPE and is reported like any other
//   failure. Commands the program starts get the default actions back (shell.h).
void PrepareProcess();

}  // namespace platform
