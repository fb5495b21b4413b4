#include "platform/window/glut_host.h"

// GLEW before any other GL header.
// clang-format off
#include <GL/glew.h>
#include <GL/freeglut.h>
#include <GL/glx.h>
// clang-format on

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/files/files.h"
#include "platform/process/shell.h"
#include "platform/process/standard_error.h"
#include "platform/runtime_error.h"
#include "platform/text/cp437.h"
#include "platform/window/picture.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

constexpr int kDefaultFontSize = 20;
constexpr std::string_view kDefaultFontStyle = "monospace,bold";
constexpr int kBareCellWidth = 12;  // cells before any font could be loaded
constexpr int kBareCellHeight = 24;
constexpr double kTicksPerSecond = 18.2;
constexpr auto kEventInterval = 1ms;
constexpr auto kQuietSleep = 1ms;
// A program that has changed nothing on the page and received no key or click for this long is
// waiting: its mouse and timer reads sleep from then on.
constexpr auto kQuietAfter = 20ms;
constexpr std::uintmax_t kLargestPictureFile = 64u << 20;
constexpr std::uintmax_t kLargestFontFile = 64u << 20;

// The whole file, or nothing when it cannot be read or is larger than the limit (where
// ReadFileBytes of files/whole_file.h reads a file's first bytes up to its limit).
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path, std::uintmax_t limit) {
  std::error_code error;
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) return std::nullopt;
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

std::string ExtendedKey(int scan_code) { return std::string{'\0', static_cast<char>(scan_code)}; }

}  // namespace

GlutHost* GlutHost::live_ = nullptr;

GlutHost::GlutHost(int argc, char** argv) {
  AudioFailure failure = AudioFailure::kNoDevice;
  // Without a device the sound libraries write several lines; the way to run without sound is
  // what the user should read first.
  HeldStandardError library_lines;
  audio_ = AudioOutput::Open(failure);
  if (!audio_) {
    bool no_device = failure == AudioFailure::kNoDevice;
    library_lines.Release(std::string(no_device ? "No audio device" : "No audio context") +
                          "; to run without sound, start the program with ALSOFT_DRIVERS=null\n");
    std::exit(no_device ? kExitNoAudioDevice : kExitNoAudioContext);
  }
  library_lines.Release();
  live_ = this;

  glutInit(&argc, argv);
  command_line_ = JoinCommandLine(argc, argv);

  std::unique_ptr<FontAtlas> font;
  auto default_bytes = ReadWholeFile(StandInFont(), kLargestFontFile);
  try {
    if (default_bytes) {
      font = std::make_unique<FontAtlas>(*default_bytes, &system_fonts_, kDefaultFontSize, kDefaultFontStyle);
    }
  } catch (const RuntimeError&) {
    font.reset();
  }
  if (!font) font = std::make_unique<FontAtlas>(kBareCellWidth, kBareCellHeight);

  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
  glutInitWindowSize(kPageColumns * font->CellWidth(), Page().Rows() * font->CellHeight());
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
  window_watch_ = std::make_unique<XWindowWatch>(glXGetCurrentDrawable());

  GLenum glew = glewInit();
  if (glew != GLEW_OK) {
    std::fprintf(stderr, "OpenGL entry points could not be loaded: %s\n",
                 reinterpret_cast<const char*>(glewGetErrorString(glew)));
    std::exit(EXIT_FAILURE);
  }
  renderer_ = std::make_unique<PageRenderer>(Page(), std::move(font));
  renderer_->Resize(glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
  ApplyPointerVisibility();
}

GlutHost::~GlutHost() {
  // The window's callbacks find no host from here on.
  live_ = nullptr;
  if (window_ != 0) {
    // FreeGLUT still holds a window destroyed from outside: it lets it go here, while the watch
    // takes the X error that brings, and not at exit, where Xlib's handler would end on it.
    renderer_.reset();
    glutDestroyWindow(window_);
    glutMainLoopEvent();
  }
  audio_.reset();
}

// --- Events ---

void GlutHost::OnDisplay() {
  if (live_ != nullptr) live_->renderer_->RequestFrame();
}

void GlutHost::OnReshape(int width, int height) {
  if (live_ == nullptr) return;
  live_->renderer_->Resize(width, height);
  live_->last_activity_ = CoarseNow();
}

void GlutHost::OnMouse(int button, int state, int x, int y) {
  if (live_ == nullptr) return;
  int bit = button == GLUT_LEFT_BUTTON ? kLeftButton : button == GLUT_RIGHT_BUTTON ? kRightButton : 0;
  live_->pointer_x_ = x;
  live_->pointer_y_ = y;
  if (bit == 0) return;
  live_->last_activity_ = CoarseNow();
  if (state == GLUT_DOWN) {
    live_->mouse_.Press(bit, live_->renderer_->ToMouseUnits(x, y));
  } else {
    live_->mouse_.Release(bit);
  }
}

void GlutHost::OnMotion(int x, int y) {
  if (live_ == nullptr) return;
  live_->pointer_x_ = x;
  live_->pointer_y_ = y;
}

void GlutHost::OnKeyboard(unsigned char key, int, int) {
  if (live_ == nullptr) return;
  live_->last_activity_ = CoarseNow();
  if (key == 0) return;
  if (key == 127) {
    live_->keys_.push_back(ExtendedKey(ScanCode(GLUT_KEY_DELETE)));
  } else if (key < 128) {
    live_->keys_.emplace_back(1, static_cast<char>(key));
  } else {
    // FreeGLUT hands over characters beyond ASCII as Latin-1.
    int byte = UnicodeToCp437(key);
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
  live_->window_ = 0;
  live_->renderer_->WindowGone();
}

void GlutHost::OnWindowStatus(int state) {
  if (live_ != nullptr) live_->window_watch_->SetHidden(state == GLUT_HIDDEN);
}

void GlutHost::PumpEvents() { Pump(true); }

void GlutHost::Pump(bool always) {
  if (closed_) throw WindowClosed{};
  Clock::time_point now = CoarseNow();
  if (always || now - last_events_ >= kEventInterval) {
    last_events_ = now;
    glutMainLoopEvent();
    if (!closed_ && window_watch_->Gone(now)) {
      closed_ = true;
      renderer_->WindowGone();
    }
    if (closed_) throw WindowClosed{};
    audio_->Service();
    ApplyPointerVisibility();
    if (renderer_->TextShown() && Page().Rows() != fitted_rows_) FitWindow();
    if (PageContentChanged()) last_activity_ = now;
  }
  // Whichever call polls, a frame that cannot be drawn is the window's failure.
  Concerning("window", [&] { renderer_->DrawIfDue(now); });
}

void GlutHost::Poll() {
  Pump(false);
  if (CoarseNow() - last_activity_ >= kQuietAfter) std::this_thread::sleep_for(kQuietSleep);
}

bool GlutHost::PageContentChanged() {
  const TextPage& page = Page();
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

// --- Window size and pointer ---

void GlutHost::FitWindow() {
  int width = renderer_->SurfaceWidth();
  int height = renderer_->SurfaceHeight();
  int screen_width = glutGet(GLUT_SCREEN_WIDTH);
  int screen_height = glutGet(GLUT_SCREEN_HEIGHT);
  if (screen_width > 0 && screen_height > 0) {
    double scale = std::min(
        {1.0, static_cast<double>(screen_width) / width, static_cast<double>(screen_height) / height});
    width = std::max(1, static_cast<int>(width * scale));
    height = std::max(1, static_cast<int>(height * scale));
  }
  glutReshapeWindow(width, height);
  if (renderer_->TextShown()) fitted_rows_ = Page().Rows();
  renderer_->RequestFrame();
}

void GlutHost::ApplyPointerVisibility() {
  bool visible = PointerVisible();
  if (visible == pointer_shown_ || closed_) return;
  glutSetCursor(visible ? GLUT_CURSOR_LEFT_ARROW : GLUT_CURSOR_NONE);
  pointer_shown_ = visible;
}

// --- Mouse and keyboard ---

MouseStatus GlutHost::ReadMouse() {
  Poll();
  if (std::optional<MouseStatus> press = mouse_.TakePress()) return *press;
  return mouse_.Held(renderer_->ToMouseUnits(pointer_x_, pointer_y_));
}

void GlutHost::DropInput() {
  keys_.clear();
  mouse_.Drop();
}

std::string GlutHost::TakeKey() {
  // No sleep here: long computations read a key at every step to see whether to stop.
  Pump(false);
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
  double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec / 1e9;
  return TimerReading(seconds);
}

void GlutHost::Delay(double seconds) {
  PumpEvents();
  if (!(seconds > 0)) return;
  Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(std::min(seconds, 1e9)));
  for (;;) {
    Clock::time_point now = Clock::now();
    if (now >= end) return;
    std::this_thread::sleep_for(std::min<Clock::duration>(end - now, kQuietSleep));
    PumpEvents();
  }
}

// --- Sound ---

long GlutHost::OpenSound(const std::string& path, std::string_view) {
  std::optional<PcmSound> sound = ReadWavFile(path, audio_->Rate());
  return sound ? audio_->Load(std::move(*sound)) : 0;
}

void GlutHost::SetSoundVolume(long handle, double level) { audio_->SetVolume(handle, level); }

void GlutHost::PlaySound(long handle) { audio_->Play(handle); }

void GlutHost::CloseSound(long handle) { audio_->Close(handle); }

void GlutHost::StartTone(double frequency, double length) {
  audio_->StartTone(frequency, length / kTicksPerSecond);
}

// --- Shell and environment ---

void GlutHost::RunCommand(std::string_view command, std::string_view file) {
  // The window goes on while the command runs; a close request ends the program and leaves the
  // command running. What was typed or clicked meanwhile was meant for the command, also when the
  // command failed.
  WithCleanUp([&] { RunAndWait(command, file, [this] { PumpEvents(); }); }, [this] { DropInput(); });
  DropInput();
}

std::string GlutHost::Environment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  return value == nullptr ? "" : value;
}

// --- Window and start-up display ---

void GlutHost::SetTitle(std::string_view title) {
  if (closed_) return;
  std::string latin1;
  for (char byte : title) {
    char32_t character = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    latin1 += character <= 0xFF ? static_cast<char>(character) : '?';
  }
  glutSetWindowTitle(latin1.c_str());
}

void GlutHost::OpenGraphicsPage(int width, int height) {
  if (!PictureFits(width, height)) Fail(kIllegalFunctionCall);
  std::vector<std::uint8_t> black(static_cast<std::size_t>(width) * height * 4, 0);
  for (std::size_t k = 3; k < black.size(); k += 4) black[k] = 255;
  renderer_->ShowGraphics(width, height, std::move(black));
  FitWindow();
}

void GlutHost::ShowPicture(std::string_view file) {
  std::string path = ResolvePath(file);
  if (!IsFile(path)) Fail(kFileNotFound);
  auto bytes = ReadWholeFile(path, kLargestPictureFile);
  if (!bytes) Fail(kIllegalFunctionCall);
  std::optional<Picture> picture = DecodePicture(*bytes);
  if (!picture) Fail(kIllegalFunctionCall);
  renderer_->ShowGraphics(picture->width, picture->height, std::move(picture->rgba));
  FitWindow();
}

void GlutHost::MoveWindow(int x, int y) {
  if (!closed_) glutPositionWindow(x, y);
}

void GlutHost::LoadFont(std::string_view file, int size, std::string_view style) {
  std::string path = ResolvePath(file);
  if (!IsFile(path)) path = StandInFont();
  if (!IsFile(path)) Fail(kFileNotFound);
  auto bytes = ReadWholeFile(path, kLargestFontFile);
  if (!bytes) Fail(kIllegalFunctionCall);
  renderer_->SetFont(std::make_unique<FontAtlas>(*bytes, &system_fonts_, size, style));
  if (renderer_->TextShown()) FitWindow();
}

std::string GlutHost::StandInFont() const {
  const char* chosen = std::getenv("P101_FONT");
  return chosen != nullptr && IsFile(chosen) ? std::string(chosen) : system_fonts_.MonospaceBold();
}

void GlutHost::ShowTextPage() {
  mouse_.ClearPresses();
  renderer_->ShowText();
  FitWindow();
}

}  // namespace platform
