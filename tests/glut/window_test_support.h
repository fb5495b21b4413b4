// Helpers of the window tests: a temporary working directory, a program under test as a child
// process with its output read line by line, X11 screenshots and window closing, and commands
// such as xdotool.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/text_page.h"
#include "support/temp_directory.h"

namespace window_test {

using namespace std::chrono_literals;

// Generous, for a loaded two-core machine.
inline constexpr auto kPatience = 30s;
// How long a window keeps still before its picture is taken as the end of an action: longer than
// the longest pause the programs make between two drawings of one action (0.4 s, counted in timer
// ticks of 1/18.2 s), with room for a frame that comes late on a loaded machine. The card reader's
// pause of a second is waited out by the picture that follows it.
inline constexpr auto kStillFor = 700ms;

using test_support::TempDirectory;

// A program started in a directory with extra environment variables, its standard output read
// line by line, its standard error to a file when one is named (else the test's). It starts with
// the default action of every signal, as from a shell, whatever the test process ignores. Killed
// at the end if still running.
class Process {
 public:
  Process(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
          const std::map<std::string, std::string>& environment = {},
          const std::filesystem::path& error_file = {});
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // The next output line that starts with the prefix (earlier lines are skipped), or nothing
  // when the program ends or the time runs out first.
  std::optional<std::string> LineStartingWith(const std::string& prefix,
                                              std::chrono::milliseconds patience = kPatience);
  // Every line read so far, for failure messages.
  std::string Transcript() const;
  // The exit code, or nothing when it has not ended in time (or was killed by a signal).
  std::optional<int> Wait(std::chrono::milliseconds patience = kPatience);
  // The process id of the program (of the wrapper's program once the wrapper has run it).
  pid_t Pid() const { return pid_; }

 private:
  bool ReadMore(std::chrono::steady_clock::time_point deadline);

  pid_t pid_ = -1;
  int output_ = -1;
  std::string pending_;
  std::vector<std::string> lines_;
  std::size_t next_line_ = 0;
  bool ended_ = false;
  int status_ = 0;
};

// Whether the condition holds within the patience, asked again every few milliseconds.
template <typename Condition>
bool Eventually(Condition condition, std::chrono::milliseconds patience = kPatience) {
  auto deadline = std::chrono::steady_clock::now() + patience;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Runs a command to its end and returns its standard output (stderr goes to the test's).
std::string RunCommand(const std::vector<std::string>& arguments);

// The id of the window with this title, waiting for it to appear; with `other`, of one that is not
// that window (a second instance of the same program).
unsigned long FindWindow(const std::string& title, unsigned long other = 0);

struct Image {
  int width = 0;
  int height = 0;
  std::vector<platform::Rgb> pixels;
  const platform::Rgb& At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

bool SameImage(const Image& a, const Image& b);

// What the X server shows of the window now.
Image Screenshot(unsigned long window);
// What the window shows once it has kept still for `quiet`, looked at every 20 ms; nothing when
// it has not within the patience.
std::optional<Image> StillScreenshot(unsigned long window, std::chrono::milliseconds quiet = kStillFor,
                                     std::chrono::milliseconds patience = kPatience);
// The window's size on the X server.
std::pair<int, int> WindowSize(unsigned long window);
void SavePng(const Image& image, const std::filesystem::path& file);
// Asks the window to close, as a window manager's close button does.
void RequestClose(unsigned long window);
// A stand-in text editor to name in P101_EDITOR: it writes the file "started" in the directory,
// then runs until the file "done" exists there or the directory is gone. Returns its path.
std::filesystem::path WriteWaitingEditor(const std::filesystem::path& directory);

// The environment in which the sound library finds no device as it finds none on a machine
// without a sound card, and says so in lines of its own and of ALSA: its ALSA output alone, on a
// device that does not exist (a configuration file written into the directory).
std::map<std::string, std::string> NoSoundDevice(const std::filesystem::path& directory);

// The hint a window program writes first when it finds no audio device.
inline constexpr const char* kNoAudioDeviceHint =
    "No audio device; to run without sound, start the program with ALSOFT_DRIVERS=null";

// Destroys the window from outside, as another program may (xdotool windowclose).
void DestroyWindow(unsigned long window);

}  // namespace window_test
