#include "support/failing_calls.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <thread>

namespace test_support {

namespace {

#if defined(__x86_64__)
constexpr unsigned kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned kArchitecture = 0;
#endif

// The filter: fsync, fdatasync and ftruncate go to the listener, everything else runs.
int InstallFilter() {
  if (kArchitecture == 0) return -1;
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fsync, 3, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fdatasync, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_ftruncate, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
  };
  sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
  return static_cast<int>(
      syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &filter));
}

// The path the descriptor of the calling thread names, as /proc shows it.
std::string DescriptorPath(pid_t thread, unsigned long long descriptor) {
  const std::string link = "/proc/" + std::to_string(thread) + "/fd/" + std::to_string(descriptor);
  char path[PATH_MAX];
  const ssize_t length = readlink(link.c_str(), path, sizeof path);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

// Answers each call the filter sends: EIO for a chosen one, else the call runs as asked.
void Supervise(int listener, std::vector<InjectedFailure> failures,
               std::shared_ptr<std::atomic<int>> failed) {
  for (;;) {
    seccomp_notif request;
    std::memset(&request, 0, sizeof request);
    if (ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) {
      if (errno == EINTR || errno == ENOENT) continue;
      return;
    }
    seccomp_notif_resp response;
    std::memset(&response, 0, sizeof response);
    response.id = request.id;
    response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    const FileCall call = request.data.nr == SYS_ftruncate ? FileCall::kTruncate : FileCall::kSync;
    const std::string path = DescriptorPath(static_cast<pid_t>(request.pid), request.data.args[0]);
    for (InjectedFailure& failure : failures) {
      const bool named = failure.path_is_start ? path.starts_with(failure.path) : path == failure.path;
      if (failure.call == call && failure.times > 0 && named) {
        --failure.times;
        ++*failed;
        response.flags = 0;
        response.error = -EIO;
        break;
      }
    }
    ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &response);
  }
}

}  // namespace

FailingCalls::FailingCalls(std::vector<InjectedFailure> failures) {
  listener_ = InstallFilter();
  if (listener_ < 0) return;
  // The thread inherits the filter, but makes none of the calls it catches.
  std::thread(Supervise, listener_, std::move(failures), failed_).detach();
}

}  // namespace test_support
