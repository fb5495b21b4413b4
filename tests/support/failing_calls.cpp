#include "support/failing_calls.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <thread>
#include <utility>

namespace test_support {

namespace {

#if defined(__x86_64__)
constexpr unsigned kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned kArchitecture = 0;
#endif

// The calls the filter catches; a rename is one of three, as the C library makes it.
std::vector<unsigned> CaughtCalls() {
  std::vector<unsigned> calls = {SYS_fsync, SYS_fdatasync, SYS_ftruncate,
                                 SYS_flock, SYS_renameat,  SYS_renameat2};
#ifdef SYS_rename
  calls.push_back(SYS_rename);
#endif
  return calls;
}

// The filter: the caught calls go to the listener, everything else runs.
int InstallFilter() {
  if (kArchitecture == 0) return -1;
  const std::vector<unsigned> calls = CaughtCalls();
  std::vector<sock_filter> program = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  for (std::size_t k = 0; k < calls.size(); ++k) {
    // A match jumps over the later tests and the ALLOW to the notification.
    const auto later = static_cast<unsigned char>(calls.size() - k);
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, calls[k], later, 0));
  }
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
  sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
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

// The working directory of the thread's process.
std::string WorkingDirectory(pid_t thread) {
  const std::string link = "/proc/" + std::to_string(thread) + "/cwd";
  char path[PATH_MAX];
  const ssize_t length = readlink(link.c_str(), path, sizeof path);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

// The name at the address in the calling thread's memory, made absolute from the directory
// descriptor (AT_FDCWD: the working directory).
std::string NameArgument(pid_t thread, unsigned long long address, int directory) {
  // Read across the process boundary, as a thread that changed its user may not open its own
  // /proc/<id>/mem.
  char name[PATH_MAX] = {};
  iovec local{name, sizeof name - 1};
  iovec remote{reinterpret_cast<void*>(address), sizeof name - 1};
  if (process_vm_readv(thread, &local, 1, &remote, 1, 0) <= 0) return {};
  const std::string given(name);
  if (given.starts_with('/')) return given;
  const std::string base = directory == AT_FDCWD
                               ? WorkingDirectory(thread)
                               : DescriptorPath(thread, static_cast<unsigned long long>(directory));
  return base + "/" + given;
}

// The kind of a caught call and the file it names.
std::pair<FileCall, std::string> CallAndPath(const seccomp_notif& request) {
  const auto thread = static_cast<pid_t>(request.pid);
  const auto& args = request.data.args;
  switch (request.data.nr) {
    case SYS_ftruncate:
      return {FileCall::kTruncate, DescriptorPath(thread, args[0])};
    case SYS_flock:
      return {FileCall::kLock, DescriptorPath(thread, args[0])};
    case SYS_renameat:
    case SYS_renameat2:
      return {FileCall::kRename, NameArgument(thread, args[3], static_cast<int>(args[2]))};
#ifdef SYS_rename
    case SYS_rename:
      return {FileCall::kRename, NameArgument(thread, args[1], AT_FDCWD)};
#endif
    default:
      return {FileCall::kSync, DescriptorPath(thread, args[0])};
  }
}

// Answers each call the filter sends: its error for a chosen one, else the call runs as asked.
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
    const auto [call, path] = CallAndPath(request);
    for (InjectedFailure& failure : failures) {
      const bool named = failure.path_is_start ? path.starts_with(failure.path) : path == failure.path;
      if (failure.call == call && failure.times > 0 && named) {
        --failure.times;
        ++*failed;
        response.flags = 0;
        response.error = -failure.error;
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
