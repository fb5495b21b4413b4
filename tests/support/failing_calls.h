// Makes chosen file calls fail, by default with EIO as a failing disk makes them fail, where no
// real fault can be had cheaply (a sync or a truncation that fails, a lock on a file system
// without locks, a rename that finds no room). A seccomp filter sends every fsync, fdatasync,
// ftruncate, flock and rename of the process to a thread of its own, which fails those that name
// a chosen file (by their descriptor, or a rename by its new name) and lets every other call run.
// The filter cannot be taken off again: use it only in a child process (RunUnprivileged's part,
// or after fork).
#pragma once

#include <atomic>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

enum class FileCall { kSync, kTruncate, kLock, kRename };

struct InjectedFailure {
  FileCall call;
  // The file (or directory) whose calls fail, by its absolute path.
  std::string path;
  // How many of its calls fail, the first ones; the later ones run.
  int times = 1000000;
  // The path is only the start of the name ("/x/p101.inf.new-"), as of a file named at random.
  bool path_is_start = false;
  int error = EIO;
};

class FailingCalls {
 public:
  explicit FailingCalls(std::vector<InjectedFailure> failures);
  FailingCalls(const FailingCalls&) = delete;
  FailingCalls& operator=(const FailingCalls&) = delete;

  // False when the kernel would not take the filter: nothing fails then.
  bool Installed() const { return listener_ >= 0; }
  // How many calls have been failed so far.
  int Failed() const { return failed_->load(); }

 private:
  int listener_ = -1;
  std::shared_ptr<std::atomic<int>> failed_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace test_support
