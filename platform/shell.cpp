/*
 * Builds the argument list for a command on a file and starts it with posix_spawnp, without a
 * shell. It then polls for the child's end instead of blocking, so the caller's waiting callback
 * keeps running while the command is open.
 */
#include "platform/shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "platform/files.h"
#include "platform/runtime_error.h"

extern char** environ;

namespace platform {

namespace {

// Splits at runs of whitespace, so leading, trailing or repeated blanks never yield empty words.
std::vector<std::string> Words(std::string_view text) {
  std::istringstream stream{std::string(text)};
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

bool IsNotepad(std::string_view command) {
  std::string lower(command);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "notepad";
}

}  // namespace

std::vector<std::string> CommandArguments(std::string_view command, std::string_view file) {
  std::vector<std::string> arguments;
  if (IsNotepad(command)) {
    const char* editor = std::getenv("P101_EDITOR");
    arguments = Words(editor == nullptr ? "" : editor);
    if (arguments.empty()) arguments.push_back("xdg-open");
  } else {
    arguments = Words(command);
  }
  // The resolved file is appended last as one argument, even when it contains blanks.
  if (!file.empty()) arguments.push_back(ResolvePath(file));
  return arguments;
}

void RunAndWait(std::string_view command, std::string_view file, const std::function<void()>& waiting) {
  std::vector<std::string> arguments = CommandArguments(command, file);
  // A blank command leaves no program to start, and that fails like an unknown one.
  if (arguments.empty()) Fail(kFileNotFound);
  std::vector<char*> argv;
  // argv points into the strings in arguments, which must stay alive and unchanged until the
  // spawn.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) Fail(kFileNotFound);
  for (;;) {
    int status = 0;
    pid_t ended = waitpid(child, &status, WNOHANG);
    // With WNOHANG, waitpid returns 0 while the child still runs. EINTR retries, and any other
    // error ends the wait.
    if (ended == child || (ended < 0 && errno != EINTR)) return;
    waiting();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace platform
