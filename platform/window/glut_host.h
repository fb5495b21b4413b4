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
// The host's parts: the page renderer draws the page and places it in the window
// (page_renderer.h), the mouse presses wait in their queue until a status read takes them
// (mouse_presses.h), and the X window watch notices a window destroyed from outside
// (x_window_watch.h). Presses on the start-up picture are dropped when the text page comes back.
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

#include "platform/host.h"
#include "platform/sound/audio_output.h"
#include "platform/window/font_atlas.h"
#include "platform/window/mouse_presses.h"
#include "platform/window/page_renderer.h"
#include "platform/window/x_window_watch.h"

namespace platform {

// Exit codes of a program that finds no sound output.
inline constexpr int kExitNoAudioDevice = 111;
inline constexpr int kExitNoAudioContext = 222;

class GlutHost : public Host {
 public:
  // Opens the sound output first: without an audio device the program ends here with exit code
  // 111, without an audio context with 222, after a line on how to run without sound, written
  // before the lines the sound libraries wrote while the device was opened. Then opens the window on the text
  // page, in the font LoadFont() falls back to, at size 20, bold. FreeGLUT takes its own options (such as
  // -display) out of the arguments; the rest are the command line. Only one GlutHost may exist at a time.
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
  int CellWidth() const { return renderer_->Font().CellWidth(); }
  int CellHeight() const { return renderer_->Font().CellHeight(); }
  // Frames drawn so far.
  std::uint64_t Frames() const { return renderer_->Frames(); }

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
  // Forgets every key and press received so far and the buttons held.
  void DropInput();
  // Resizes the window to the shown surface's own size, at most the screen's.
  void FitWindow();
  void ApplyPointerVisibility();
  // The font used where the named one does not exist: P101_FONT's file, else the system's.
  std::string StandInFont() const;

  static GlutHost* live_;

  std::unique_ptr<AudioOutput> audio_;
  std::string command_line_;
  SystemFonts system_fonts_;
  int window_ = 0;  // FreeGLUT's window, 0 once FreeGLUT has destroyed it
  bool closed_ = false;
  std::unique_ptr<XWindowWatch> window_watch_;
  std::unique_ptr<PageRenderer> renderer_;  // from the moment the window's GL context is up

  Clock::time_point last_events_{};
  // What the polls saw, to tell whether anything new happened.
  Clock::time_point last_activity_{};  // the last key, click, resize or change of the page
  std::uint64_t polled_version_ = ~std::uint64_t{0};
  std::vector<std::uint8_t> polled_bytes_;
  std::array<std::uint8_t, 16> polled_palette_{};
  int fitted_rows_ = kStandardRows;  // page rows the window size was last fitted to

  MousePresses mouse_;
  int pointer_x_ = 0;  // the pointer's window position
  int pointer_y_ = 0;
  bool pointer_shown_ = true;

  std::deque<std::string> keys_;
};

}  // namespace platform
