#include "platform/process/shell.h"

#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/files/files.h"
#include "platform/process/standard_error.h"
#include "platform/runtime_error.h"

extern char** environ;

namespace platform {

std::chrono::milliseconds QuickFailure{3000};

namespace {

constexpr int kOpenerFoundNoProgram = 3;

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

// The command as it ran, without the file: "xterm -e nano".
std::string CommandText(const std::vector<std::string>& arguments, bool with_file) {
  std::string text;
  for (std::size_t k = 0; k + (with_file ? 1 : 0) < arguments.size(); ++k) {
    if (!text.empty()) text += ' ';
    text += arguments[k];
  }
  return text;
}

std::string StatusText(int status) {
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "exit status " + std::to_string(WEXITSTATUS(status));
}

// Waits for the child, calling `waiting` in between; its status.
int WaitFor(pid_t child, const std::function<void()>& waiting) {
  for (;;) {
    int status = 0;
    pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) return status;
    // A child that cannot be waited for any more counts as ended well.
    if (ended < 0 && errno != EINTR) return 0;
    waiting();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Start attributes that give a command the default action of the signals the program ignores for
// itself (a failed write must not end the program; the command keeps its own way).
class DefaultSignals {
 public:
  DefaultSignals() {
    posix_spawnattr_init(&attributes_);
    sigset_t ignored;
    sigemptyset(&ignored);
    sigaddset(&ignored, SIGPIPE);
    sigaddset(&ignored, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes_, &ignored);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF);
  }
  ~DefaultSignals() { posix_spawnattr_destroy(&attributes_); }
  DefaultSignals(const DefaultSignals&) = delete;
  DefaultSignals& operator=(const DefaultSignals&) = delete;
  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

// Standard output and error of a command kept back in memory instead of shown: a file that never
// fills (a pipe that nobody reads would stop the command, and one closed early would end it or the
// editor it leaves running).
class KeptOutput {
 public:
  KeptOutput() : descriptor_(memfd_create("command output", MFD_CLOEXEC)) {
    posix_spawn_file_actions_init(&actions_);
    if (descriptor_ >= 0) {
      posix_spawn_file_actions_adddup2(&actions_, descriptor_, STDOUT_FILENO);
      posix_spawn_file_actions_adddup2(&actions_, descriptor_, STDERR_FILENO);
    }
  }
  ~KeptOutput() {
    posix_spawn_file_actions_destroy(&actions_);
    if (descriptor_ >= 0) close(descriptor_);
  }
  KeptOutput(const KeptOutput&) = delete;
  KeptOutput& operator=(const KeptOutput&) = delete;

  // The start actions that send the command's output here.
  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  // What the command wrote, its first kLimit bytes.
  std::string Text() const {
    std::string text(kLimit, '\0');
    ssize_t got = descriptor_ < 0 ? 0 : pread(descriptor_, text.data(), text.size(), 0);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
  }

 private:
  static constexpr std::size_t kLimit = 64 * 1024;
  int descriptor_;
  posix_spawn_file_actions_t actions_;
};

}  // namespace

std::vector<std::vector<std::string>> CommandArguments(std::string_view command, std::string_view file) {
  std::vector<std::vector<std::string>> commands;
  if (!IsNotepad(command)) {
    commands.push_back(Words(command));
  } else if (const char* editor = std::getenv("P101_EDITOR"); editor != nullptr && !Words(editor).empty()) {
    commands.push_back(Words(editor));
  } else {
    commands.push_back({"xdg-open"});
    for (const char* fallback : kFallbackEditors) commands.push_back({fallback});
  }
  if (!file.empty()) {
    const std::string path = ResolvePath(file);
    for (std::vector<std::string>& arguments : commands) arguments.push_back(path);
  }
  return commands;
}

void RunAndWait(std::string_view command, std::string_view file, const std::function<void()>& waiting) {
  std::string subject(command);
  if (!file.empty()) subject += " " + std::string(file);
  std::vector<std::vector<std::string>> commands = CommandArguments(command, file);
  if (commands.front().empty()) Fail(kFileNotFound, subject);
  const DefaultSignals attributes;
  int number = kFileNotFound;
  std::string what = CommandText(commands.front(), !file.empty());
  std::string kept_back;
  for (std::vector<std::string>& arguments : commands) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The first of several commands is xdg-open, which names every program it looks for and does
    // not find: it speaks only when none of them opens the file.
    const bool opener = &arguments == &commands.front() && commands.size() > 1;
    std::optional<KeptOutput> output;
    if (opener) output.emplace();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], output ? output->actions() : nullptr, attributes.get(), argv.data(),
                     environ) != 0) {
      continue;
    }
    const auto started = std::chrono::steady_clock::now();
    const int status = WaitFor(child, waiting);
    // xdg-open's status 3 says it found no program for the file, however long it took to look (a
    // loaded machine takes seconds).
    const bool found_none = opener && WIFEXITED(status) && WEXITSTATUS(status) == kOpenerFoundNoProgram;
    if (status == 0 || (!found_none && std::chrono::steady_clock::now() - started >= QuickFailure)) return;
    if (output) kept_back += output->Text();
    number = kPathFileAccessError;
    what = CommandText(arguments, !file.empty()) + ": " + StatusText(status);
  }
  WriteToStandardError(kept_back);
  Fail(number, subject + " (" + what + ")");
}

}  // namespace platform
