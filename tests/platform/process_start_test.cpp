// The first act of each window program, in a child process of its own: standard descriptors that
// were closed come back on the null device, so that no file takes their numbers, and the signals
// of failed writes are ignored.
#include "platform/process/process_start.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <string>

namespace platform {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// In the child: what is wrong after PrepareProcess with these descriptors closed ("" when nothing).
std::string Problems(const std::set<int>& closed) {
  // The test program has prepared itself already: the child starts from the default actions.
  std::signal(SIGPIPE, SIG_DFL);
  std::signal(SIGXFSZ, SIG_DFL);
  struct stat before[3] = {};
  for (int descriptor = 0; descriptor <= 2; ++descriptor) fstat(descriptor, &before[descriptor]);
  for (int descriptor : closed) close(descriptor);

  PrepareProcess();

  std::string problems;
  struct stat null_device {};
  stat("/dev/null", &null_device);
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    const std::string name = " " + std::to_string(descriptor);
    struct stat now {};
    if (fstat(descriptor, &now) != 0) {
      problems += name + " closed";
    } else if (closed.count(descriptor) == 0) {
      if (!SameFile(now, before[descriptor])) problems += name + " replaced";
    } else if (!S_ISCHR(now.st_mode) || now.st_rdev != null_device.st_rdev) {
      problems += name + " not the null device";
    } else if ((fcntl(descriptor, F_GETFL) & O_ACCMODE) != O_RDWR) {
      problems += name + " not for reading and writing";
    }
  }
  const int file = open("/proc/self/status", O_RDONLY);
  if (file <= 2) problems += " a file took number " + std::to_string(file);
  for (int signal : {SIGPIPE, SIGXFSZ}) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    if (action.sa_handler != SIG_IGN) problems += " signal " + std::to_string(signal) + " not ignored";
  }
  return problems;
}

// Runs Problems in a child process; its answer comes back through a pipe above the standard numbers.
std::string ProblemsInChild(const std::set<int>& closed) {
  int answer[2];
  if (pipe2(answer, O_CLOEXEC) != 0 || answer[0] <= 2) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    const std::string problems = Problems(closed);
    const bool sent =
        write(answer[1], problems.data(), problems.size()) == static_cast<ssize_t>(problems.size());
    _exit(sent ? 0 : 1);
  }
  close(answer[1]);
  std::string problems;
  char buffer[256];
  for (ssize_t got; (got = read(answer[0], buffer, sizeof buffer)) > 0;) problems.append(buffer, got);
  close(answer[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    problems += " child ended with status " + std::to_string(status);
  return problems;
}

TEST(PrepareProcess, ClosedStandardDescriptorsTakeTheNullDeviceAndFailedWritesRaiseNoSignal) {
  const std::set<int> cases[] = {{}, {2}, {1, 2}, {0, 1, 2}, {0}, {1}};
  for (const std::set<int>& closed : cases) {
    std::string name;
    for (int descriptor : closed) name += std::to_string(descriptor) + " ";
    SCOPED_TRACE("closed: " + name);
    EXPECT_EQ(ProblemsInChild(closed), "");
  }
}

}  // namespace
}  // namespace platform
