/*
 * Runs the window host on FreeGLUT. Static callbacks reach the single live GlutHost through live_
 * and record keys, presses, pointer position, size and close into its fields. The program's reads
 * (TakeKey, ReadMouse, Timer, Delay, Idle) call Pump to drain those events, service sound and
 * draw. DrawFrame shows either the text page, updated row by row into one texture, or a graphics
 * page uploaded whole, as a single quad scaled into SurfaceRect's centred rectangle. An X error
 * handler, and attribute checks while hidden, turn a window destroyed by another program into the
 * same closed state that makes Pump throw WindowClosed.
 */
#include "platform/glut_host.h"

// GLEW before any other GL header.
// clang-format off
#include <GL/glew.h>
#include <GL/freeglut.h>
#include <GL/glu.h>
#include <GL/glx.h>
// clang-format on

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/picture.h"
#include "platform/runtime_error.h"
#include "platform/shell.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

constexpr int kDefaultFontSize = 20;
constexpr std::string_view kDefaultFontStyle = "monospace,bold";
constexpr int kBareCellWidth = 12;  // cells before any font could be loaded
constexpr int kBareCellHeight = 24;
constexpr int kUnitsPerCell = 8;
constexpr double kTicksPerSecond = 18.2;
constexpr auto kFrameInterval = 16ms;
constexpr auto kEventInterval = 1ms;
constexpr auto kQuietSleep = 1ms;
// A program that has changed nothing on the page and received no key or click for this long is
// waiting: its mouse and timer reads sleep from then on.
constexpr auto kQuietAfter = 20ms;
constexpr auto kBlinkHalfPeriod = 267ms;
// 128 MiB for sounds; pictures and fonts below are capped at 64 MiB.
constexpr std::uintmax_t kLargestSoundFile = 128u << 20;
constexpr std::uintmax_t kLargestPictureFile = 64u << 20;
constexpr std::uintmax_t kLargestFontFile = 64u << 20;
// OpenGraphicsPage rejects larger sides; 16384 squared times 4 bytes is already 1 GiB of pixels.
constexpr int kLargestGraphicsSide = 16384;
// Button bits as reported in a status: left 1, right 2, both 3.
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;
// Presses kept for the program's status reads; later ones are dropped while it is full.
constexpr std::size_t kPressesKept = 32;
// How often a hidden window is asked whether it still exists.
constexpr auto kExistenceCheckInterval = 100ms;

// The whole file, or nothing when it cannot be read or is larger than the limit.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path, std::uintmax_t limit) {
  std::error_code error;
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) return std::nullopt;
  // The size is taken before reading, so a file that shrinks in between gives a short read and so
  // nothing.
  std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > limit) return std::nullopt;
  std::ifstream stream(path, std::ios::binary);
  if (!stream) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (stream.gcount() != static_cast<std::streamsize>(bytes.size())) return std::nullopt;
  return bytes;
}

bool IsFile(const std::string& path) {
  std::error_code error;
  // With the error_code overload a failed filesystem query counts as no file instead of throwing.
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// The second byte of the classic two-byte code of a special key, 0 for keys that have none.
int ScanCode(int glut_key) {
  switch (glut_key) {
    case GLUT_KEY_F1:
      return 0x3B;
    case GLUT_KEY_F2:
      return 0x3C;
    case GLUT_KEY_F3:
      return 0x3D;
    case GLUT_KEY_F4:
      return 0x3E;
    case GLUT_KEY_F5:
      return 0x3F;
    case GLUT_KEY_F6:
      return 0x40;
    case GLUT_KEY_F7:
      return 0x41;
    case GLUT_KEY_F8:
      return 0x42;
    case GLUT_KEY_F9:
      return 0x43;
    case GLUT_KEY_F10:
      return 0x44;
    case GLUT_KEY_F11:
      return 0x85;
    case GLUT_KEY_F12:
      return 0x86;
    case GLUT_KEY_HOME:
      return 0x47;
    case GLUT_KEY_UP:
      return 0x48;
    case GLUT_KEY_PAGE_UP:
      return 0x49;
    case GLUT_KEY_LEFT:
      return 0x4B;
    case GLUT_KEY_RIGHT:
      return 0x4D;
    case GLUT_KEY_END:
      return 0x4F;
    case GLUT_KEY_DOWN:
      return 0x50;
    case GLUT_KEY_PAGE_DOWN:
      return 0x51;
    case GLUT_KEY_INSERT:
      return 0x52;
    case GLUT_KEY_DELETE:
      return 0x53;
    default:
      return 0;
  }
}

// The monotonic clock to a few milliseconds, several times cheaper to read than the exact one:
// enough for deciding when to look at the window again.
std::chrono::steady_clock::time_point CoarseNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return std::chrono::steady_clock::time_point(std::chrono::seconds(now.tv_sec) +
                                               std::chrono::nanoseconds(now.tv_nsec));
}

// A two-byte key string, a NUL byte then the scan code: the Up arrow gives NUL followed by 0x48.
std::string ExtendedKey(int scan_code) { return std::string{'\0', static_cast<char>(scan_code)}; }

// The X window the host draws in, and whether an X request found it gone: another program may
// destroy it, which FreeGLUT does not report.
XID x_window = 0;
bool x_window_gone = false;
// The handler in place before OnXError, to which every other error is passed.
XErrorHandler default_x_error_handler = nullptr;

// An error about the host's own window means it was destroyed: the host then ends as on a close
// (FreeGLUT's drawing and tidying up meet the same error until the program ends). Any other error
// is handled as Xlib would.
int OnXError(Display* display, XErrorEvent* error) {
  // resourceid is the XID the failed request named; only the flag is set here, and Pump turns it
  // into a close outside the handler.
  if (x_window != 0 && error->resourceid == x_window) {
    x_window_gone = true;
    return 0;
  }
  return default_x_error_handler != nullptr ? default_x_error_handler(display, error) : 0;
}

// Asks the X server whether the host's window still exists; the answer lands in x_window_gone.
void CheckWindowExists() {
  // Without a current GL display, or before the window exists, nothing is checked.
  Display* display = glXGetCurrentDisplay();
  if (display == nullptr || x_window == 0) return;
  XWindowAttributes attributes;
  // XGetWindowAttributes returns 0 when it fails; the BadWindow error it raises also reaches
  // OnXError, which sets the same flag.
  if (XGetWindowAttributes(display, x_window, &attributes) == 0) x_window_gone = true;
}

}  // namespace

// The host the static callbacks reach; set in the constructor and cleared in the destructor.
GlutHost* GlutHost::live_ = nullptr;

GlutHost::GlutHost(int argc, char** argv) {
  // failure picks which of the two exit codes is used; it starts as kNoDevice.
  AudioFailure failure = AudioFailure::kNoDevice;
  audio_ = AudioOutput::Open(failure);
  if (!audio_) {
    bool no_device = failure == AudioFailure::kNoDevice;
    std::fprintf(stderr, "%s; to run without sound, start the program with ALSOFT_DRIVERS=null\n",
                 no_device ? "No audio device" : "No audio context");
    std::exit(no_device ? kExitNoAudioDevice : kExitNoAudioContext);
  }
  // Set before any callback is registered, so every callback finds this host.
  live_ = this;

  glutInit(&argc, argv);
  command_line_ = JoinCommandLine(argc, argv);

  auto default_bytes = ReadFileBytes(StandInFont(), kLargestFontFile);
  try {
    if (default_bytes) {
      font_ =
          std::make_unique<FontAtlas>(*default_bytes, &system_fonts_, kDefaultFontSize, kDefaultFontStyle);
    }
  } catch (const RuntimeError&) {
    font_.reset();
  }
  // A font that fails to load falls back to a bare atlas of 12 by 24 cells, so CellWidth and
  // CellHeight have a font to ask before the window is sized from them.
  if (!font_) font_ = std::make_unique<FontAtlas>(kBareCellWidth, kBareCellHeight);

  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
  glutInitWindowSize(kPageColumns * CellWidth(), Page().Rows() * CellHeight());
  // Closing the window returns control instead of exiting, so OnClose can mark the host closed and
  // Pump can throw WindowClosed.
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
  window_ = glutCreateWindow("");
  glutDisplayFunc(OnDisplay);
  glutReshapeFunc(OnReshape);
  glutMouseFunc(OnMouse);
  glutMotionFunc(OnMotion);
  glutPassiveMotionFunc(OnMotion);
  glutKeyboardFunc(OnKeyboard);
  glutSpecialFunc(OnSpecial);
  glutCloseFunc(OnClose);
  glutWindowStatusFunc(OnWindowStatus);

  // glutCreateWindow made the new window current, so this is its X drawable.
  x_window = glXGetCurrentDrawable();
  x_window_gone = false;
  XErrorHandler previous = XSetErrorHandler(OnXError);
  // Keeps OnXError from becoming its own fallback when a handler of this host is already
  // installed, which would recurse.
  if (previous != OnXError) default_x_error_handler = previous;

  // glewInit needs a current GL context, hence it runs only after the window exists.
  GLenum glew = glewInit();
  if (glew != GLEW_OK) {
    std::fprintf(stderr, "OpenGL entry points could not be loaded: %s\n",
                 reinterpret_cast<const char*>(glewGetErrorString(glew)));
    std::exit(EXIT_FAILURE);
  }
  window_width_ = glutGet(GLUT_WINDOW_WIDTH);
  window_height_ = glutGet(GLUT_WINDOW_HEIGHT);
  // One texture for the text page, one for graphics pages; both filter linearly for scaling and
  // clamp so the edges do not wrap.
  GLuint textures[2] = {0, 0};
  glGenTextures(2, textures);
  page_texture_ = textures[0];
  graphics_texture_ = textures[1];
  for (GLuint texture : textures) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  // Pixel rows are uploaded tightly packed; alignment 1 keeps any row width correct.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  ApplyPointerVisibility();
}

GlutHost::~GlutHost() {
  // After a close the window is already gone, so textures and window are released only while it is
  // still open; the final event pass lets the destruction be processed.
  if (!closed_ && window_ != 0) {
    GLuint textures[2] = {page_texture_, graphics_texture_};
    glDeleteTextures(2, textures);
    glutDestroyWindow(window_);
    glutMainLoopEvent();
  }
  audio_.reset();
  live_ = nullptr;
}

// --- Events ---

void GlutHost::OnDisplay() {
  // Exposure only requests a frame; drawing happens in Pump.
  if (live_ != nullptr) live_->needs_frame_ = true;
}

void GlutHost::OnReshape(int width, int height) {
  if (live_ == nullptr) return;
  live_->window_width_ = std::max(width, 1);
  live_->window_height_ = std::max(height, 1);
  live_->needs_frame_ = true;
  // A resize counts as activity, so the next mouse or timer read does not sleep.
  live_->last_activity_ = CoarseNow();
}

void GlutHost::OnMouse(int button, int state, int x, int y) {
  if (live_ == nullptr) return;
  // Only the left and right buttons count; any other button still moves the recorded pointer but
  // presses nothing.
  int bit = button == GLUT_LEFT_BUTTON ? kLeftButton : button == GLUT_RIGHT_BUTTON ? kRightButton : 0;
  live_->pointer_x_ = x;
  live_->pointer_y_ = y;
  if (bit == 0) return;
  live_->last_activity_ = CoarseNow();
  if (state == GLUT_DOWN) {
    live_->Press(bit, x, y);
  } else {
    // A release clears its bit even when its press was beside the page.
    live_->buttons_down_ &= ~bit;
  }
}

void GlutHost::Press(int bit, int x, int y) {
  MousePoint point = ToMouseUnits(x, y);
  // A press beside the surface is dropped and does not mark the button held either.
  if (!point.on_page) return;
  // Example: left is pressed and queued as 1; right pressed while left is still held gives (1 &
  // ~1) == 0, so that entry becomes 3. Had left been released first, (1 & ~0) != 0 and a new entry
  // 2 is queued.
  if (!presses_.empty() && (presses_.back().buttons & ~buttons_down_) == 0) {
    // Its buttons are all still held: a status read now would see both.
    presses_.back().buttons |= bit;
  } else if (presses_.size() < kPressesKept) {
    // The new entry records every button held at the press, not just this one.
    presses_.push_back({buttons_down_ | bit, point.x, point.y});
  }
  buttons_down_ |= bit;
}

void GlutHost::OnMotion(int x, int y) {
  if (live_ == nullptr) return;
  live_->pointer_x_ = x;
  live_->pointer_y_ = y;
}

void GlutHost::OnKeyboard(unsigned char key, int, int) {
  if (live_ == nullptr) return;
  live_->last_activity_ = CoarseNow();
  // A NUL key still counts as activity but queues nothing.
  if (key == 0) return;
  // DEL (127) is queued as the extended Delete key, a NUL byte then 0x53.
  if (key == 127) {
    live_->keys_.push_back(ExtendedKey(ScanCode(GLUT_KEY_DELETE)));
  } else if (key < 128) {
    live_->keys_.emplace_back(1, static_cast<char>(key));
  } else {
    // FreeGLUT hands over characters beyond ASCII as Latin-1.
    int byte = UnicodeToCp437(key);
    // Characters with no code page 437 byte (a result of 0 or less) are dropped.
    if (byte > 0) live_->keys_.emplace_back(1, static_cast<char>(byte));
  }
}

void GlutHost::OnSpecial(int key, int, int) {
  if (live_ == nullptr) return;
  live_->last_activity_ = CoarseNow();
  int code = ScanCode(key);
  if (code != 0) live_->keys_.push_back(ExtendedKey(code));
}

void GlutHost::OnClose() {
  if (live_ == nullptr) return;
  live_->closed_ = true;
  // window_ = 0 keeps later calls away from the window FreeGLUT is tearing down; the next Pump
  // throws WindowClosed.
  live_->window_ = 0;
}

void GlutHost::OnWindowStatus(int state) {
  if (live_ == nullptr) return;
  live_->hidden_ = state == GLUT_HIDDEN;
  // Resetting the check time makes the next Pump ask the X server at once after the window hides.
  live_->next_existence_check_ = {};
}

void GlutHost::PumpEvents() { Pump(true); }

void GlutHost::Pump(bool always) {
  // A close seen earlier throws at the start of every later call, before any other work.
  if (closed_) throw WindowClosed{};
  Clock::time_point now = CoarseNow();
  // With always false, event handling runs at most once per kEventInterval; whether to draw is
  // still checked on every call.
  if (always || now - last_events_ >= kEventInterval) {
    last_events_ = now;
    glutMainLoopEvent();
    // Existence checks run only while hidden and at most every 100 ms, since each one waits for
    // the X server's reply.
    if (hidden_ && !closed_ && now >= next_existence_check_) {
      next_existence_check_ = now + kExistenceCheckInterval;
      CheckWindowExists();
    }
    if (x_window_gone && !closed_) OnClose();
    if (closed_) throw WindowClosed{};
    audio_->Service();
    ApplyPointerVisibility();
    // A change in the page's row count resizes the window to match.
    if (surface_ == Surface::kText && Page().Rows() != fitted_rows_) FitWindow();
    // A changed page counts as activity, so a program still writing to the page is not slowed by
    // Poll's sleep.
    if (PageContentChanged()) last_activity_ = now;
  }
  // A frame is due on request, when the text page's version or blink phase changed, or when new
  // graphics pixels wait; even then it waits until 16 ms after the last frame.
  bool due = needs_frame_ ||
             (surface_ == Surface::kText &&
              (Page().Version() != drawn_version_ || BlinkVisible(now) != shown_blink_visible_)) ||
             (surface_ == Surface::kGraphics && graphics_changed_);
  if (due && now - last_frame_ >= kFrameInterval) DrawFrame();
}

void GlutHost::Poll() {
  Pump(false);
  // After 20 ms without activity each poll also sleeps 1 ms.
  if (CoarseNow() - last_activity_ >= kQuietAfter) std::this_thread::sleep_for(kQuietSleep);
}

bool GlutHost::PageContentChanged() {
  const TextPage& page = Page();
  // The version check is cheap; bytes are compared only when it moved, so a new version with the
  // same bytes and palette counts as no change.
  if (page.Version() == polled_version_) return false;
  polled_version_ = page.Version();
  std::span<const std::uint8_t> bytes = page.Bytes();
  if (std::ranges::equal(bytes, polled_bytes_) && polled_palette_ == page.Palette()) return false;
  polled_bytes_.assign(bytes.begin(), bytes.end());
  polled_palette_ = page.Palette();
  return true;
}

void GlutHost::Idle() {
  PumpEvents();
  std::this_thread::sleep_for(kQuietSleep);
}

// --- Drawing ---

bool GlutHost::BlinkVisible(Clock::time_point now) {
  // Counts 267 ms halves since the clock's epoch; even halves show blinking characters and odd
  // ones hide them, e.g. 800 ms is half 2, shown.
  auto halves =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) / kBlinkHalfPeriod;
  return halves % 2 == 0;
}

int GlutHost::SurfaceWidth() const {
  return surface_ == Surface::kText ? kPageColumns * CellWidth() : graphics_width_;
}

int GlutHost::SurfaceHeight() const {
  return surface_ == Surface::kText ? Page().Rows() * CellHeight() : graphics_height_;
}

GlutHost::Rect GlutHost::SurfaceRect() {
  Fit fit{window_width_, window_height_, surface_, SurfaceWidth(), SurfaceHeight()};
  // The rectangle is cached and recomputed only when the window size, surface kind or surface size
  // changed.
  if (fit == rect_fit_) return rect_;
  // Example: a 1000 by 600 window showing a 640 by 480 surface scales by min(1.5625, 1.25) = 1.25
  // to 800 by 600 at x = 100, y = 0.
  double scale = std::min(static_cast<double>(fit.window_width) / fit.surface_width,
                          static_cast<double>(fit.window_height) / fit.surface_height);
  rect_.width = std::max(1, static_cast<int>(std::lround(fit.surface_width * scale)));
  rect_.height = std::max(1, static_cast<int>(std::lround(fit.surface_height * scale)));
  rect_.x = (fit.window_width - rect_.width) / 2;
  rect_.y = (fit.window_height - rect_.height) / 2;
  rect_fit_ = fit;
  return rect_;
}

void GlutHost::FitWindow() {
  int width = SurfaceWidth();
  int height = SurfaceHeight();
  int screen_width = glutGet(GLUT_SCREEN_WIDTH);
  int screen_height = glutGet(GLUT_SCREEN_HEIGHT);
  // Scale is capped at 1, so the window only ever shrinks below the surface size, aspect kept:
  // 2000 by 1000 on a 1920 by 1080 screen becomes 1920 by 960. No usable screen size means no
  // scaling.
  if (screen_width > 0 && screen_height > 0) {
    double scale = std::min(
        {1.0, static_cast<double>(screen_width) / width, static_cast<double>(screen_height) / height});
    width = std::max(1, static_cast<int>(width * scale));
    height = std::max(1, static_cast<int>(height * scale));
  }
  glutReshapeWindow(width, height);
  // Recording the rows stops Pump from refitting again until the row count changes.
  if (surface_ == Surface::kText) fitted_rows_ = Page().Rows();
  needs_frame_ = true;
}

void GlutHost::ApplyPointerVisibility() {
  bool visible = PointerVisible();
  // Only a change is sent to FreeGLUT, and only while a window exists.
  if (visible == pointer_shown_ || window_ == 0) return;
  glutSetCursor(visible ? GLUT_CURSOR_LEFT_ARROW : GLUT_CURSOR_NONE);
  pointer_shown_ = visible;
}

void GlutHost::UploadTexture(unsigned texture, int width, int height, const std::uint8_t* pixels,
                             int first_row, int last_row, bool resized) {
  glBindTexture(GL_TEXTURE_2D, texture);
  // A new size needs a full glTexImage2D; otherwise rows first_row up to last_row are replaced,
  // starting first_row × width × 4 bytes in (row 24 at width 960 starts at byte 92160).
  if (resized) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  } else if (first_row < last_row) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first_row, width, last_row - first_row, GL_RGBA, GL_UNSIGNED_BYTE,
                    pixels + static_cast<std::size_t>(first_row) * width * 4);
  }
}

void GlutHost::DrawFrame() {
  if (closed_ || window_ == 0) return;
  unsigned texture = page_texture_;
  if (surface_ == Surface::kText) {
    bool blink = BlinkVisible(Clock::now());
    // changed is the span of pixel rows Update redrew.
    RowSpan changed = page_image_.Update(Page(), *font_, blink);
    shown_blink_visible_ = blink;
    drawn_version_ = Page().Version();
    bool resized = page_image_.Width() != page_texture_width_ || page_image_.Height() != page_texture_height_;
    // With nothing changed and no frame requested the old frame stays on screen, though version
    // and blink phase are still recorded as drawn.
    if (changed.Empty() && !resized && !needs_frame_) return;
    UploadTexture(page_texture_, page_image_.Width(), page_image_.Height(), page_image_.Pixels().data(),
                  changed.first, changed.last, resized);
    page_texture_width_ = page_image_.Width();
    page_texture_height_ = page_image_.Height();
  } else {
    texture = graphics_texture_;
    if (graphics_changed_) {
      // Graphics pixels are always uploaded whole, as a resize, since they are replaced all at
      // once.
      UploadTexture(graphics_texture_, graphics_width_, graphics_height_, graphics_pixels_.data(), 0, 0,
                    true);
      graphics_changed_ = false;
    }
  }

  Rect rect = SurfaceRect();
  glViewport(0, 0, window_width_, window_height_);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Top-left origin in window pixels, matching the rectangle and FreeGLUT's mouse coordinates.
  gluOrtho2D(0, window_width_, window_height_, 0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0, 0, 0, 1);
  // Clearing to black leaves the bands around the scaled surface black.
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2i(rect.x, rect.y);
  glTexCoord2f(1, 0);
  glVertex2i(rect.x + rect.width, rect.y);
  glTexCoord2f(1, 1);
  glVertex2i(rect.x + rect.width, rect.y + rect.height);
  glTexCoord2f(0, 1);
  glVertex2i(rect.x, rect.y + rect.height);
  glEnd();
  glutSwapBuffers();
  ++frames_;
  last_frame_ = Clock::now();
  // needs_frame_ is cleared only once a frame was actually swapped.
  needs_frame_ = false;
}

// --- Mouse and keyboard ---

GlutHost::MousePoint GlutHost::ToMouseUnits(int x, int y) {
  Rect rect = SurfaceRect();
  // The window position is mapped to surface pixels first, then on the text page to 8 units a
  // cell: with 12-pixel cells, surface x 30 gives 30 × 8 / 12 = 20.
  double across = static_cast<double>(x - rect.x) * SurfaceWidth() / rect.width;
  double down = static_cast<double>(y - rect.y) * SurfaceHeight() / rect.height;
  int limit_x = graphics_width_ - 1;
  int limit_y = graphics_height_ - 1;
  if (surface_ == Surface::kText) {
    across = across * kUnitsPerCell / CellWidth();
    down = down * kUnitsPerCell / CellHeight();
    limit_x = kPageColumns * kUnitsPerCell - 1;
    limit_y = Page().Rows() * kUnitsPerCell - 1;
  }
  // Points outside the rectangle are still clamped to the nearest edge but reported as off the
  // page.
  bool on_page = x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
  return {std::clamp(static_cast<int>(std::floor(across)), 0, limit_x),
          std::clamp(static_cast<int>(std::floor(down)), 0, limit_y), on_page};
}

MouseStatus GlutHost::ReadMouse() {
  Poll();
  // Queued presses come first, oldest first, one per read.
  if (!presses_.empty()) {
    MousePress press = presses_.front();
    presses_.pop_front();
    return {press.buttons, press.x, press.y};
  }
  // The pointer's conversion is kept while neither it nor the window moves: run-mode passes read
  // the status at every step. SurfaceRect() brings rect_fit_ up to date with the window first.
  SurfaceRect();
  if (pointer_x_ != converted_x_ || pointer_y_ != converted_y_ || rect_fit_ != converted_fit_) {
    converted_x_ = pointer_x_;
    converted_y_ = pointer_y_;
    converted_fit_ = rect_fit_;
    pointer_point_ = ToMouseUnits(pointer_x_, pointer_y_);
  }
  // Off the page the position is reported with no buttons held.
  return {pointer_point_.on_page ? buttons_down_ : 0, pointer_point_.x, pointer_point_.y};
}

void GlutHost::DropInput() {
  keys_.clear();
  presses_.clear();
  buttons_down_ = 0;
}

std::string GlutHost::TakeKey() {
  // No sleep here: long computations read a key at every step to see whether to stop.
  Pump(false);
  // An empty string means no key is waiting.
  if (keys_.empty()) return "";
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

// --- Time ---

float GlutHost::Timer() {
  Poll();
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // Seconds since local midnight: 13:05:07.5 gives 47107.5, which TimerReading turns into the
  // reading returned.
  double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec / 1e9;
  return TimerReading(seconds);
}

void GlutHost::Delay(double seconds) {
  PumpEvents();
  // Also returns at once for NaN, since the comparison is false for it.
  if (!(seconds > 0)) return;
  Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(std::min(seconds, 1e9)));
  for (;;) {
    Clock::time_point now = Clock::now();
    if (now >= end) return;
    // Sleeps in slices of at most 1 ms and pumps between them, so the window keeps responding and
    // a close ends the wait with WindowClosed.
    std::this_thread::sleep_for(std::min<Clock::duration>(end - now, kQuietSleep));
    PumpEvents();
  }
}

// --- Sound ---

long GlutHost::OpenSound(const std::string& path, std::string_view) {
  auto bytes = ReadFileBytes(path, kLargestSoundFile);
  // Handle 0 means the file could not be read, was over 128 MiB or was no WAV that ReadWav
  // accepts.
  if (!bytes) return 0;
  std::optional<PcmSound> sound = ReadWav(*bytes);
  if (!sound) return 0;
  return audio_->Load(*sound);
}

void GlutHost::SetSoundVolume(long handle, double level) { audio_->SetVolume(handle, level); }

void GlutHost::PlaySound(long handle) { audio_->Play(handle); }

void GlutHost::CloseSound(long handle) { audio_->Close(handle); }

void GlutHost::StartTone(double frequency, double length) {
  // Length arrives in clock ticks: 18.2 ticks make one second, so 9.1 ticks play half a second.
  audio_->StartTone(frequency, length / kTicksPerSecond);
}

// --- Shell and environment ---

void GlutHost::RunCommand(std::string_view command, std::string_view file) {
  // The window goes on while the command runs; a close request ends the program and leaves the
  // command running. What was typed or clicked meanwhile was meant for the command.
  RunAndWait(command, file, [this] { PumpEvents(); });
  DropInput();
}

std::string GlutHost::Environment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  // An unset variable reads as empty.
  return value == nullptr ? "" : value;
}

// --- Window and start-up display ---

void GlutHost::SetTitle(std::string_view title) {
  if (window_ == 0) return;
  std::string latin1;
  for (char byte : title) {
    // Each byte is taken as code page 437 and passed on as Latin-1; characters beyond Latin-1
    // become '?'.
    char32_t character = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    latin1 += character <= 0xFF ? static_cast<char>(character) : '?';
  }
  glutSetWindowTitle(latin1.c_str());
}

void GlutHost::OpenGraphicsPage(int width, int height) {
  if (width > kLargestGraphicsSide || height > kLargestGraphicsSide) Fail(kIllegalFunctionCall);
  graphics_width_ = width;
  graphics_height_ = height;
  graphics_pixels_.assign(static_cast<std::size_t>(width) * height * 4, 0);
  // Starts opaque black: colour bytes zero, every fourth (alpha) byte 255.
  for (std::size_t k = 3; k < graphics_pixels_.size(); k += 4) graphics_pixels_[k] = 255;
  graphics_changed_ = true;
  surface_ = Surface::kGraphics;
  FitWindow();
}

void GlutHost::ShowPicture(std::string_view file) {
  std::string path = ResolvePath(file);
  // A missing file fails as not found; an oversized or undecodable one as an illegal function
  // call.
  if (!IsFile(path)) Fail(kFileNotFound);
  auto bytes = ReadFileBytes(path, kLargestPictureFile);
  if (!bytes) Fail(kIllegalFunctionCall);
  std::optional<Picture> picture = DecodePicture(*bytes);
  if (!picture) Fail(kIllegalFunctionCall);
  graphics_width_ = picture->width;
  graphics_height_ = picture->height;
  graphics_pixels_ = std::move(picture->rgba);
  graphics_changed_ = true;
  surface_ = Surface::kGraphics;
  FitWindow();
}

void GlutHost::MoveWindow(int x, int y) {
  if (window_ != 0) glutPositionWindow(x, y);
}

void GlutHost::LoadFont(std::string_view file, int size, std::string_view style) {
  std::string path = ResolvePath(file);
  if (!IsFile(path)) path = StandInFont();
  if (!IsFile(path)) Fail(kFileNotFound);
  auto bytes = ReadFileBytes(path, kLargestFontFile);
  if (!bytes) Fail(kIllegalFunctionCall);
  // If the FontAtlas constructor throws, the old font stays, since font_ is assigned only after
  // construction succeeds.
  font_ = std::make_unique<FontAtlas>(*bytes, &system_fonts_, size, style);
  page_image_.Invalidate();
  needs_frame_ = true;
  // The cell size may have changed, so the window is refitted to the new font.
  if (surface_ == Surface::kText) FitWindow();
}

std::string GlutHost::StandInFont() const {
  const char* chosen = std::getenv("P101_FONT");
  return chosen != nullptr && IsFile(chosen) ? std::string(chosen) : system_fonts_.MonospaceBold();
}

void GlutHost::ShowTextPage() {
  surface_ = Surface::kText;
  presses_.clear();
  graphics_pixels_ = {};
  // Zero graphics sizes go with the text surface; SurfaceWidth and SurfaceHeight then come from
  // the page and font.
  graphics_width_ = 0;
  graphics_height_ = 0;
  if (window_ != 0) {
    // The picture's texture memory is given back.
    glBindTexture(GL_TEXTURE_2D, graphics_texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  }
  page_image_.Invalidate();
  FitWindow();
}

}  // namespace platform
