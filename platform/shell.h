// Running a command on a file and waiting for it, without a shell.
//
// The command "notepad" (any case) stands for the text editor: the command line in the environment
// variable P101_EDITOR, split at blanks (for example "mousepad" or "xterm -e nano"); unset or
// blank, it is "xdg-open". Other commands run as they are named. The file is passed as one
// argument, resolved as files.h says.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The argument list the command runs with: the program (searched in PATH), its arguments, the file.
std::vector<std::string> CommandArguments(std::string_view command, std::string_view file);

// Starts the command and waits until it ends; its exit status does not matter. A command that
// cannot be started fails with error 53. While it runs, `waiting` is called about every 10 ms; an
// exception from it ends the wait and leaves the command running.
void RunAndWait(
    std::string_view command, std::string_view file, const std::function<void()>& waiting = [] {});

}  // namespace platform
