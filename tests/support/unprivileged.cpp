/*
 * Runs a callback in a forked child after a root process hands the directory tree to uid and gid
 * 65534 and becomes that user. The child's end maps back to one result: exit 125 marks a failed
 * drop, and a death by signal adds 256 so it cannot be taken for an exit code.
 */
#include "support/unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace test_support {

namespace {

constexpr uid_t kNobody = 65534;
constexpr int kCouldNotDrop = 125;

bool BecomeNobody(const std::filesystem::path& directory) {
  // A process that is not root is already bound by file permissions and runs as itself.
  if (geteuid() != 0) return true;
  std::error_code error;
  for (auto entry = std::filesystem::recursive_directory_iterator(directory, error);
       !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
    // lchown changes a symbolic link itself, not the file it points to.
    if (lchown(entry->path().c_str(), kNobody, kNobody) != 0) return false;
  }
  // The groups and the gid must change before setuid, since a process that is no longer root
  // cannot change them.
  return !error && chown(directory.c_str(), kNobody, kNobody) == 0 && setgroups(0, nullptr) == 0 &&
         setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

}  // namespace

int RunUnprivileged(const std::filesystem::path& directory, const std::function<int()>& part) {
  pid_t child = fork();
  if (child < 0) return kNoUnprivilegedUser;
  // _exit ends the child without running the exit handlers copied from the parent.
  if (child == 0) _exit(BecomeNobody(directory) ? part() : kCouldNotDrop);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return kNoUnprivilegedUser;
  }
  if (WIFSIGNALED(status)) return 256 + WTERMSIG(status);
  // A part that itself returns 125 also reads as kNoUnprivilegedUser.
  return WEXITSTATUS(status) == kCouldNotDrop ? kNoUnprivilegedUser : WEXITSTATUS(status);
}

}  // namespace test_support
