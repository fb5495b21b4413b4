// Watches the X window a host draws in for its destruction by another program, which FreeGLUT
// does not report. A destroyed window shows itself in two ways: an X error that it no longer
// exists (BadWindow or BadDrawable about it, as FreeGLUT's drawing meets), or the window turning
// hidden, after which the X server is asked every 100 ms whether it still exists.
//
// While the watch lives it is the X error handler. Other X errors are requests that failed, not
// a lost connection: each is written as a line to standard error and the program goes on, where
// Xlib's default handler would end it. The previous handler comes back when the watch ends.
#pragma once

#include <chrono>

namespace platform {

class XWindowWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts watching the window (its X id; Xlib's own header is left out, as its names clash with
  // the programs'), drawn in the current GLX context, and installs the X error handler. Only one
  // watch may exist at a time.
  explicit XWindowWatch(unsigned long window);
  // Takes the errors of the requests made so far, then puts the previous handler back.
  ~XWindowWatch();
  XWindowWatch(const XWindowWatch&) = delete;
  XWindowWatch& operator=(const XWindowWatch&) = delete;

  // The window was hidden or shown again.
  void SetHidden(bool hidden);
  // Whether the window is known to be gone: an X error said so, or, while it is hidden and a
  // check is due at `now`, the X server no longer knows it.
  bool Gone(Clock::time_point now);

 private:
  bool hidden_ = false;
  Clock::time_point next_check_{};
};

}  // namespace platform
