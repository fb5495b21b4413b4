#include "platform/window/x_window_watch.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/runtime_error.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// How often a hidden window is asked whether it still exists.
constexpr auto kCheckInterval = 100ms;

// The watch's state: Xlib's error handler is a plain function.
Display* watched_display = nullptr;
XID watched_window = 0;
bool window_gone = false;
XErrorHandler previous_handler = nullptr;
// The lines of the other errors, a line repeated at once left out and counted.
std::optional<FailureLog> error_lines;

// BadWindow or BadDrawable about the watched window means it was destroyed: the host then ends as
// on a close. Once it is gone, the other errors about it (FreeGLUT's drawing and tidying up meet
// GLX's own) are expected and dropped. Any other error is a request that failed, not a lost
// connection (that is the I/O error handler's, left as it is): the page and the files are intact,
// so the program goes on, after a line on standard error (a line repeated at once is counted, not
// written again).
// Xlib's default handler would end the program there and then.
int OnXError(Display* display, XErrorEvent* error) {
  bool about_window = watched_window != 0 && error->resourceid == watched_window;
  if (about_window && (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    window_gone = true;
    return 0;
  }
  if (about_window && window_gone) return 0;
  char text[256] = "";
  XGetErrorText(display, error->error_code, text, sizeof text);
  char line[512];
  std::snprintf(line, sizeof line, "%s: X error ignored: %s (request %d.%d, resource 0x%lx)",
                program_invocation_short_name, text, error->request_code, error->minor_code,
                error->resourceid);
  error_lines->Write(line);
  return 0;
}

}  // namespace

XWindowWatch::XWindowWatch(unsigned long window) {
  watched_display = glXGetCurrentDisplay();
  watched_window = window;
  window_gone = false;
  error_lines.emplace(program_invocation_short_name);
  previous_handler = XSetErrorHandler(OnXError);
}

XWindowWatch::~XWindowWatch() {
  // Errors still on their way about the requests made so far are this handler's.
  if (watched_display != nullptr) XSync(watched_display, False);
  XSetErrorHandler(previous_handler);
  error_lines.reset();
  watched_display = nullptr;
  watched_window = 0;
}

void XWindowWatch::SetHidden(bool hidden) {
  hidden_ = hidden;
  next_check_ = {};
}

bool XWindowWatch::Gone(Clock::time_point now) {
  if (hidden_ && !window_gone && now >= next_check_) {
    next_check_ = now + kCheckInterval;
    XWindowAttributes attributes;
    if (watched_display != nullptr &&
        XGetWindowAttributes(watched_display, watched_window, &attributes) == 0) {
      window_gone = true;
    }
  }
  return window_gone;
}

}  // namespace platform
