#include "platform/x_window_watch.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace platform {
namespace {

using namespace std::chrono_literals;

// How often a hidden window is asked whether it still exists.
constexpr auto kCheckInterval = 100ms;

// The watched window, and whether an X request found it gone. The error handler is a plain
// function, so this is the one watch's state.
XID watched_window = 0;
bool window_gone = false;
XErrorHandler default_x_error_handler = nullptr;

// An error about the watched window means it was destroyed: the host then ends as on a close
// (FreeGLUT's drawing and tidying up meet the same error until the program ends). Any other error
// is handled as Xlib would.
int OnXError(Display* display, XErrorEvent* error) {
  if (watched_window != 0 && error->resourceid == watched_window) {
    window_gone = true;
    return 0;
  }
  return default_x_error_handler != nullptr ? default_x_error_handler(display, error) : 0;
}

}  // namespace

XWindowWatch::XWindowWatch(unsigned long window) {
  watched_window = window;
  window_gone = false;
  XErrorHandler previous = XSetErrorHandler(OnXError);
  if (previous != OnXError) default_x_error_handler = previous;
}

void XWindowWatch::SetHidden(bool hidden) {
  hidden_ = hidden;
  next_check_ = {};
}

bool XWindowWatch::Gone(Clock::time_point now) {
  if (hidden_ && !window_gone && now >= next_check_) {
    next_check_ = now + kCheckInterval;
    Display* display = glXGetCurrentDisplay();
    XWindowAttributes attributes;
    if (display != nullptr && XGetWindowAttributes(display, watched_window, &attributes) == 0) {
      window_gone = true;
    }
  }
  return window_gone;
}

}  // namespace platform
