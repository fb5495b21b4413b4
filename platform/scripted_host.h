// The host every emulator and translator test runs on: no window, no sound card, no real time.
//
// Clock: virtual seconds since midnight (settable, e.g. just before midnight). Delay() advances it
// by the delay; each Timer() read advances it by a small step (1 ms unless set), so a busy wait of
// 0.4 s ends after a few hundred reads and no real time.
//
// Mouse: a script of states, each held for a number of status calls; once it is used up the
// status reports no button at the last position. While a graphics page is shown, positions are in
// its pixels, as on the window: a cell's top-left corner scaled from the text page to the graphics
// page. Keys: a queue of key texts waiting now, keys typed at a point of the mouse script, and keys
// that arrive once the program waits idle.
//
// Records: everything the program asked of the host, in order, as texts in Events():
//   "sound-open <handle> <file> <options>"  (handle 0 when the file does not exist)
//   "sound-volume <handle> <level>", "sound-play <handle> <file>", "sound-close <handle> <file>"
//   "beep", "tone <frequency> <length in ticks>", "run <command> <file>", "title <text>"
//   "graphics <width>x<height>", "picture <file>", "move <x> <y>", "font <file> <size> <style>",
//   "text-page"
// Numbers are written as std::ostream writes them (783.99, 0.5, 1).
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace platform {

class ScriptedHost : public Host {
 public:
  ScriptedHost() = default;

  // --- Script ---
  // A mouse state at (row, column) of the page with buttons (1 left, 2 right, 3 both, 0 none),
  // answered to the next `reads` status calls.
  void PushMouse(int row, int column, int buttons, int reads = 1);
  // Each byte of keys becomes one key in the queue.
  void PushKeys(std::string_view keys);
  // One key text, such as "\0H" for the up arrow.
  void PushKey(std::string key);
  // Keys typed only once the program waits idle for a key (they are not waiting before).
  void PushLaterKeys(std::string_view keys);
  // Keys typed once the mouse script has come this far: they join the queue at the status call
  // that reaches them, which answers the next state.
  void PushTypedKeys(std::string_view keys);
  bool ScriptDone() const { return mouse_script_.empty() && keys_.empty() && later_keys_.empty(); }
  // With true, once the mouse script and the keys are used up, the next status read or key take
  // throws WindowClosed (so a test can run a program's loop to its end). Off by default.
  void SetCloseWhenIdle(bool close) { close_when_idle_ = close; }
  // From now on every call that pumps events throws WindowClosed.
  void CloseWindow() { closed_ = true; }
  // While true, every call that polls the window (status read, key take, timer read, delay) fails
  // with error 7 for the window, as a window that cannot draw its frames for want of memory does.
  void SetFramesFail(bool fail) { frames_fail_ = fail; }

  // --- Clock ---
  void SetClock(double seconds_since_midnight);
  double Clock() const { return clock_; }
  void SetTimerReadStep(double seconds) { timer_read_step_ = seconds; }

  // --- Environment ---
  void SetEnvironment(std::string name, std::string value);
  void SetCommandLine(std::string text) { command_line_ = std::move(text); }
  // From now on a command is recorded and then fails to start (error 53), as a missing editor does.
  void SetCommandsFail(bool fail) { commands_fail_ = fail; }
  // From now on a command is recorded and then run for real, as the window host runs it.
  void SetCommandsRun(bool run) { commands_run_ = run; }
  // The next call whose event starts with the prefix ("graphics", "sound-play", ...) is recorded
  // and then throws std::bad_alloc, as memory that cannot be had does.
  void SetOutOfMemoryAt(std::string prefix) { out_of_memory_at_ = std::move(prefix); }

  // --- Records ---
  const std::vector<std::string>& Events() const { return events_; }
  // How many events start with the prefix ("beep", "sound-play", ...).
  std::size_t CountEvents(std::string_view prefix) const;
  void ClearEvents() { events_.clear(); }
  std::string Title() const { return title_; }

  // --- Host ---
  void PumpEvents() override;
  bool Closed() const override { return closed_; }
  // Brings the later keys; waiting with none left ends the program as a closed window would.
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

 protected:
  MouseStatus ReadMouse() override;
  void OpenGraphicsPage(int width, int height) override;
  long OpenSound(const std::string& path, std::string_view options) override;
  void SetSoundVolume(long handle, double level) override;
  void PlaySound(long handle) override;
  void CloseSound(long handle) override;
  void StartTone(double frequency, double length) override;
  void StartBeep() override;

 private:
  struct MouseState {
    int buttons;
    int row;
    int column;
    int reads;
    std::string typed;  // keys typed here, in place of a state
  };
  void Record(std::string event);
  void ThrowIfClosed() const;
  // ThrowIfClosed, then the failure of a frame that cannot be drawn.
  void Poll() const;
  void AdvanceClock(double seconds);

  std::deque<MouseState> mouse_script_;
  MouseStatus last_mouse_{0, 0, 0};
  std::deque<std::string> keys_;
  std::deque<std::string> later_keys_;
  bool close_when_idle_ = false;
  bool closed_ = false;
  bool frames_fail_ = false;
  double clock_ = 12 * 3600.0;
  double timer_read_step_ = 0.001;
  std::map<std::string, std::string, std::less<>> environment_;
  std::string command_line_;
  bool commands_fail_ = false;
  bool commands_run_ = false;
  std::string out_of_memory_at_;
  // The graphics page's size while it is shown in place of the text page; 0 by 0 for the text page.
  int graphics_width_ = 0;
  int graphics_height_ = 0;
  std::string title_;
  long next_sound_ = 1;
  std::map<long, std::string> sound_files_;
  std::vector<std::string> events_;
};

}  // namespace platform
