// A small file system of its own (tmpfs), mounted while the object lives, for tests that need a
// disk that is full or has no inode left. Needs the right to mount (root); Mounted() says whether
// it worked, so that a test can skip where it cannot.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace test_support {

class SmallFileSystem {
 public:
  // options as mount -o takes them for tmpfs: "size=64k", "size=1m,nr_inodes=8".
  SmallFileSystem(const std::filesystem::path& at, const std::string& options) : at_(at) {
    std::filesystem::create_directories(at_);
    mounted_ = mount("tmpfs", at_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool Mounted() const { return mounted_; }

  // Creates empty files until no inode is left; how many it made.
  int UseUpInodes() const {
    int made = 0;
    for (;; ++made) {
      const std::string name = (at_ / (".inode-" + std::to_string(made))).string();
      const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (descriptor < 0) return made;
      close(descriptor);
    }
  }

  // Writes a file until no block is left.
  void UseUpSpace() const {
    const std::string name = (at_ / ".space").string();
    const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (descriptor < 0) return;
    const std::string block(4096, 'x');
    while (write(descriptor, block.data(), block.size()) > 0) {
    }
    close(descriptor);
  }

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
};

}  // namespace test_support
