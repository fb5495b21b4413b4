/*
 * Mounts a tmpfs of the given size at the directory for the object's life. A failed mount only
 * leaves mounted_ false.
 */
#include "support/small_file_system.h"

#include <sys/mount.h>

namespace test_support {

SmallFileSystem::SmallFileSystem(const std::filesystem::path& at, const std::string& size) : at_(at) {
  std::filesystem::create_directories(at_);
  mounted_ = mount("tmpfs", at_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, ("size=" + size).c_str()) == 0;
}

SmallFileSystem::~SmallFileSystem() {
  // MNT_DETACH unmounts lazily, so the unmount does not fail on files still open there.
  if (mounted_) umount2(at_.c_str(), MNT_DETACH);
}

}  // namespace test_support
