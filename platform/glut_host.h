// The host the window programs run on for a person: a FreeGLUT window that shows the text page
// (or the start-up picture) as one texture scaled to the window, FreeType glyphs, the real mouse
// and keyboard, and sound through OpenAL Soft.
//
// The program's loops poll: every key, mouse and timer read and every delay pumps the window's
// events and draws a frame when the page changed (at most about 60 a second). A mouse or timer
// read sleeps about a millisecond once the program has changed nothing on the page and received
// no key or click for a short while, so that a waiting program leaves the processor alone while
// a running one keeps its speed. Key reads never sleep: computations read a key at every step.
// A window that another program destroys ends the program as a closed one does. While a command
// runs (RunCommand) the window goes on drawing its page, a close request ends the program and
// leaves the command running, and the keys and presses made meanwhile are dropped.
//
// Mouse: each press of a button on the drawn page is kept until a status read takes it, in order
// (a few dozen at most), so that no click made while the program was busy is lost; a press of a
// second button while the first is held and not yet read joins it (both buttons, one status). With
// no press waiting, a status reports the buttons held now. A press beside the page (the bands of a
// resized window) is no press, and the pointer beside the page reads as no button held. Presses on
// the start-up picture are dropped when the text page comes back.
//
// Font: LoadFont() takes the named file when it exists; otherwise the file named by the
// environment variable P101_FONT; otherwise the system's monospace bold font as fontconfig finds
// it. Each glyph the font lacks comes from the font fontconfig prefers among those that have it.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio_output.h"
#include "platform/font_atlas.h"
#include "platform/host.h"
#include "platform/page_image.h"

namespace platform {

// Exit codes of a program that finds no sound output.
inline constexpr int kExitNoAudioDevice = 111;
inline constexpr int kExitNoAudioContext = 222;

class GlutHost : public Host {
 public:
  // Opens the sound output first: without an audio device the program ends here with exit code
  // 111, without an audio context with 222. Then opens the window on the text page, in the font
  // LoadFont() falls back to, at size 20, bold. FreeGLUT takes its own options (such as -display)
  // out of the arguments; the rest are the command line. Only one GlutHost may exist at a time.
  GlutHost(int argc, char** argv);
  ~GlutHost() override;

  void PumpEvents() override;
  bool Closed() const override { return closed_; }
  void Idle() override;
  std::string TakeKey() override;
  float Timer() override;
  void Delay(double seconds) override;
  void RunCommand(std::string_view command, std::string_view file) override;
  std::string Environment(std::string_view name) override;
  std::string CommandLine() override { return command_line_; }
  void SetTitle(std::string_view title) override;
  void ShowPicture(std::string_view file) override;
  void MoveWindow(int x, int y) override;
  void LoadFont(std::string_view file, int size, std::string_view style) override;
  void ShowTextPage() override;

  // The size of one character cell of the page, in pixels before scaling.
  int CellWidth() const { return font_->CellWidth(); }
  int CellHeight() const { return font_->CellHeight(); }
  // Frames drawn so far.
  std::uint64_t Frames() const { return frames_; }

 protected:
  MouseStatus ReadMouse() override;
  void OpenGraphicsPage(int width, int height) override;
  long OpenSound(const std::string& path, std::string_view options) override;
  void SetSoundVolume(long handle, double level) override;
  void PlaySound(long handle) override;
  void CloseSound(long handle) override;
  void StartTone(double frequency, double length) override;

 private:
  using Clock = std::chrono::steady_clock;
  struct Rect {
    int x = 0;
    int y = 0;
    int width = 1;
    int height = 1;
  };
  enum class Surface { kText, kGraphics };
  // The sizes a surface rectangle was computed for.
  struct Fit {
    int window_width = 0;
    int window_height = 0;
    Surface surface = Surface::kText;
    int surface_width = 0;
    int surface_height = 0;
    friend bool operator==(const Fit&, const Fit&) = default;
  };

  // Event callbacks, reached through the one live host.
  static void OnDisplay();
  static void OnReshape(int width, int height);
  static void OnMouse(int button, int state, int x, int y);
  static void OnMotion(int x, int y);
  static void OnKeyboard(unsigned char key, int x, int y);
  static void OnSpecial(int key, int x, int y);
  static void OnClose();
  static void OnWindowStatus(int state);

  // Handles the window's events, the sounds and the page's contents, then draws a frame when one
  // is due. Unless `always`, the first part is done once a millisecond at most, so that a program
  // polling in a tight loop keeps its speed.
  void Pump(bool always);
  // Pump(false), then a short sleep when the program has been waiting for a while.
  void Poll();
  // Whether the page's bytes or palette differ from the last look.
  bool PageContentChanged();
  void DrawFrame();
  void UploadTexture(unsigned texture, int width, int height, const std::uint8_t* pixels, int first_row,
                     int last_row, bool resized);
  // Where the shown surface lies in the window: scaled to fit, aspect kept, centred.
  Rect SurfaceRect();
  // A window position in mouse units (8 a cell on the text page, pixels on a graphics page), kept
  // inside the surface, and whether it lies on the drawn surface at all.
  struct MousePoint {
    int x = 0;
    int y = 0;
    bool on_page = false;
  };
  MousePoint ToMouseUnits(int x, int y);
  // A press of the button (bit) at window position (x, y).
  void Press(int bit, int x, int y);
  // Forgets every key and press received so far and the buttons held.
  void DropInput();
  int SurfaceWidth() const;
  int SurfaceHeight() const;
  // Resizes the window to the shown surface's own size, at most the screen's.
  void FitWindow();
  void ApplyPointerVisibility();
  // The font used where the named one does not exist: P101_FONT's file, else the system's.
  std::string StandInFont() const;
  static bool BlinkVisible(Clock::time_point now);

  static GlutHost* live_;

  std::unique_ptr<AudioOutput> audio_;
  std::string command_line_;
  SystemFonts system_fonts_;
  std::unique_ptr<FontAtlas> font_;
  PageImage page_image_;
  int window_ = 0;
  bool closed_ = false;

  Surface surface_ = Surface::kText;
  int graphics_width_ = 0;
  int graphics_height_ = 0;
  std::vector<std::uint8_t> graphics_pixels_;  // RGBA
  bool graphics_changed_ = false;

  unsigned page_texture_ = 0;
  int page_texture_width_ = 0;
  int page_texture_height_ = 0;
  unsigned graphics_texture_ = 0;

  int window_width_ = 1;
  int window_height_ = 1;
  Fit rect_fit_;
  Rect rect_;
  bool needs_frame_ = true;  // the window must be drawn again even if nothing changed
  bool shown_blink_visible_ = true;
  std::uint64_t frames_ = 0;
  Clock::time_point last_frame_{};
  Clock::time_point last_events_{};
  // Hidden is how a destroyed window first shows itself; while hidden, its existence is checked.
  bool hidden_ = false;
  Clock::time_point next_existence_check_{};

  // What the polls saw, to tell whether anything new happened.
  Clock::time_point last_activity_{};  // the last key, click, resize or change of the page
  std::uint64_t polled_version_ = ~std::uint64_t{0};
  std::vector<std::uint8_t> polled_bytes_;
  std::array<std::uint8_t, 16> polled_palette_{};
  std::uint64_t drawn_version_ = ~std::uint64_t{0};  // the page version of the last frame
  int fitted_rows_ = kStandardRows;                  // page rows the window size was last fitted to

  // Mouse: presses not yet read (buttons held at the press, position in mouse units), buttons held
  // since a press on the page, and the pointer's window position.
  struct MousePress {
    int buttons = 0;
    int x = 0;
    int y = 0;
  };
  std::deque<MousePress> presses_;
  int buttons_down_ = 0;
  int pointer_x_ = 0;
  int pointer_y_ = 0;
  bool pointer_shown_ = true;
  // The pointer position last converted to mouse units, and what it was converted with.
  int converted_x_ = -1;
  int converted_y_ = -1;
  Fit converted_fit_;
  MousePoint pointer_point_;

  std::deque<std::string> keys_;
};

}  // namespace platform
