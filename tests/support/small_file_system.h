// A small file system of its own (tmpfs), mounted while the object lives, on which a test can
// fill the disk for real. Needs the right to mount (root); Mounted() says whether it was had.
#pragma once

#include <filesystem>
#include <string>

namespace test_support {

class SmallFileSystem {
 public:
  // Mounts a tmpfs of the size (as mount takes it: "64k", "1m") at the directory, made first.
  explicit SmallFileSystem(const std::filesystem::path& at, const std::string& size = "64k");
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool Mounted() const { return mounted_; }

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
};

}  // namespace test_support
