// What the window programs need from their surroundings: the event pump, mouse, keyboard, timer,
// sounds, shell, environment, window and start-up display. GlutHost is the real window;
// ScriptedHost drives the programs in tests. The host owns the TextPage it shows.
//
// Keys taken from the queue are short texts: a character as its CP437 byte, Enter "\r", Backspace
// "\b", Tab "\t", Esc "\x1b"; other keys are "\0" followed by the key's PC scan code (up "\0H",
// down "\0P", left "\0K", right "\0M", F1 "\0;").
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "platform/text/text_page.h"

namespace platform {

class Files;

// Thrown from any call that pumps events once the user has closed the window: the program ends
// at once, without its own closing steps. Programs catch it in main() only.
struct WindowClosed {};

// The answer of the mouse reset: ax = -1 (driver present) and bx = 2 (buttons).
struct MouseResetAnswer {
  int ax;
  int bx;
};

// The answer of the mouse status call.
struct MouseStatus {
  int buttons;  // bit 0 left, bit 1 right: 1 left alone, 2 right alone, 3 both
  int x;        // across, 8 units per cell: column = x / 8 + 1 (a graphics page's pixels)
  int y;        // down, 8 units per cell: row = y / 8 + 1 (a graphics page's pixels)
  friend bool operator==(const MouseStatus&, const MouseStatus&) = default;
};

// Seconds since midnight as the timer shows them: whole ticks of 1/18.2 s, in single precision;
// times at or past 86400 start again from 0.
float TimerReading(double seconds_since_midnight);

// The program's arguments (argv[1] on) joined by single blanks.
std::string JoinCommandLine(int argc, const char* const* argv);

class Host {
 public:
  Host() = default;
  virtual ~Host() = default;
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  TextPage& Page() { return page_; }
  const TextPage& Page() const { return page_; }

  // --- Events ---
  // Handles pending window events and redraws the page if it changed. Throws WindowClosed once
  // the window has been closed; so do every key, mouse and timer read and every delay.
  virtual void PumpEvents() = 0;
  // True once the user has closed the window.
  virtual bool Closed() const = 0;
  // Called by waits that have nothing to do: pumps events and gives the processor away briefly.
  virtual void Idle() = 0;

  // --- Mouse (the classic driver's functions 0-3) ---
  // Function 0: the pointer is hidden (show counter -1).
  MouseResetAnswer MouseReset();
  // Function 1: the show counter goes up by one, to at most 0 (visible).
  void MouseShow();
  // Function 2: the show counter goes down by one.
  void MouseHide();
  // Function 3: buttons and position, kept inside the page. A press the program has not read yet
  // comes first, one a call, in order; a press beside the drawn page is none.
  MouseStatus MouseGetStatus() { return ReadMouse(); }
  // 0 means visible; the counter starts at -1 (hidden) before the first call.
  int PointerCounter() const { return pointer_counter_; }
  bool PointerVisible() const { return pointer_counter_ == 0; }

  // --- Keyboard ---
  // The next key from the queue, or "" when none is waiting.
  virtual std::string TakeKey() = 0;
  // Waits for a key and returns it.
  std::string WaitKey();

  // --- Time ---
  // Seconds since midnight (TimerReading of the clock).
  virtual float Timer() = 0;
  // Waits that many seconds; 0 or less returns at once.
  virtual void Delay(double seconds) = 0;

  // --- Sound ---
  // Opens a sound file (name as files.h resolves it); options as the program gives them ("sync,vol").
  // Returns a handle above 0, or 0 when the file cannot be opened (the caller then beeps).
  long SoundOpen(std::string_view file, std::string_view options);
  // Level 0 to 1. An unknown handle or a level outside fails with error 5.
  void SoundVolume(long handle, double level);
  // Starts the sound and returns at once. An unknown handle fails with error 5.
  void SoundPlay(long handle);
  // Releases the sound once it has finished playing; handle 0 does nothing, an unknown handle
  // fails with error 5.
  void SoundClose(long handle);
  // 783.99 Hz for 0.2 s, then a wait of 0.25 s: returns 0.45 s after it began.
  void Beep();
  // Starts a tone of frequency 37-32767 Hz lasting length clock ticks of 1/18.2 s (0-65535; 0
  // plays nothing) and returns at once. Values outside fail with error 5.
  void Tone(double frequency, double length);

  // --- Shell and environment ---
  // Runs a command on a file without a shell and waits until it ends ("notepad" is the text
  // editor; see shell.h). A command that cannot be started fails with error 53.
  virtual void RunCommand(std::string_view command, std::string_view file) = 0;
  // The value of an environment variable; "" when not set.
  virtual std::string Environment(std::string_view name) = 0;
  // The program's command line as one text (see JoinCommandLine).
  virtual std::string CommandLine() = 0;

  // --- Window and start-up display ---
  virtual void SetTitle(std::string_view title) = 0;
  // Opens a graphics page of width x height pixels in place of the text page (and tells the page
  // it was shown).
  void ShowGraphicsPage(int width, int height);
  // Shows a picture file as the graphics page at its own size. Missing fails with 53, a file that
  // cannot be decoded with 5.
  virtual void ShowPicture(std::string_view file) = 0;
  // Moves the window's top-left corner to (x, y) pixels on the desktop.
  virtual void MoveWindow(int x, int y) = 0;
  // Loads a TrueType font file at a size in pixels with a style such as "monospace,bold" and makes
  // it the page's font. Missing fails with 53, a file that cannot be used with 5.
  virtual void LoadFont(std::string_view file, int size, std::string_view style) = 0;
  // Back to the text page.
  virtual void ShowTextPage() = 0;

  // --- Dialogue helpers on the page ---
  // Prints the prompt and "? ", then echoes typed characters (bytes 32-255) until Enter; Backspace
  // takes back the last one; other keys are ignored. Ends the line and returns the typed text.
  std::string LineInput(std::string_view prompt);
  // The normal end: closes all files, clears the bottom row, prints "Press any key to continue"
  // there, discards waiting keys and returns at the next key; the caller then ends the program.
  void ClosingPrompt(Files& files);

 protected:
  // Host-specific halves of the operations above.
  virtual MouseStatus ReadMouse() = 0;
  virtual void OpenGraphicsPage(int width, int height) = 0;
  // A resolved file name; returns a host handle above 0, or 0 when it cannot be opened.
  virtual long OpenSound(const std::string& path, std::string_view options) = 0;
  virtual void SetSoundVolume(long handle, double level) = 0;
  virtual void PlaySound(long handle) = 0;
  virtual void CloseSound(long handle) = 0;
  // A tone already checked, length above 0 ticks of 1/18.2 s; returns at once.
  virtual void StartTone(double frequency, double length) = 0;
  // The beep's tone; the default starts 783.99 Hz for 0.2 s.
  virtual void StartBeep();

 private:
  TextPage page_;
  int pointer_counter_ = -1;
  std::set<long> sounds_;
};

}  // namespace platform
