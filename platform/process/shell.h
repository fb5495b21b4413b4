// Running a command on a file and waiting for it, without a shell.
//
// The command "notepad" (any case) stands for the text editor: the command line in the environment
// variable P101_EDITOR, split at blanks (for example "mousepad" or "xterm -e nano"). Unset or blank,
// it is "xdg-open", and when xdg-open is missing or cannot open the file, the first of the fallback
// editors that is installed. Other commands run as they are named. The file is passed as one
// argument, resolved as files.h says.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Graphical text editors tried in this order when xdg-open cannot open a file: the one the
// project's set-up installs, then those of the common desktops.
inline constexpr const char* kFallbackEditors[] = {"l3afpad", "mousepad", "gedit", "kwrite"};

// A command that ends with a failure within this time after it started has failed to open the
// file; one that ends later was used and closed. A setting, as the decimal library's are: 3 seconds
// unless a caller (a test) sets another.
extern std::chrono::milliseconds QuickFailure;

// The argument lists to try in turn: the program (searched in PATH), its arguments, the file. Only
// the default editor has more than one.
std::vector<std::vector<std::string>> CommandArguments(std::string_view command, std::string_view file);

// Starts the command and waits until it ends. A command that cannot be started is passed over for
// the next one to try; one that ends with a failure (an exit status other than 0, or a signal)
// within QuickFailure too. When none is left, the failure is raised: error 75 when a command
// started and failed at once, 53 when none could be started; its subject names the command as the
// program wrote it, the file, and what ran ("notepad schede\index (xdg-open: exit status 3)"). Any
// other end, and a failure after QuickFailure, is success. The standard output and error of
// xdg-open, which names every program it looks for and does not find, are kept back and written to
// standard error only when the failure is raised. While a command runs, `waiting` is called about
// every 10 ms; an exception from it ends the wait and leaves the command running.
void RunAndWait(
    std::string_view command, std::string_view file, const std::function<void()>& waiting = [] {});

}  // namespace platform
