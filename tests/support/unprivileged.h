// Runs part of a test as a user whom file permissions bind. Root may write a read-only file or
// create files in a read-only directory, so a test of those refusals run as root would see
// nothing: as root, the part runs in a child process that has given the directory to the user
// "nobody" and become that user; as anyone else, in a child process as that user.
#pragma once

#include <filesystem>
#include <functional>

namespace test_support {

// What the child's part returned when it ran as a user without privileges.
inline constexpr int kNoUnprivilegedUser = -1;  // the user could not be taken on: nothing ran

// Forks; the child gives the directory tree to "nobody" (when root), takes on that user, runs the
// part in the current directory and exits with its result. Returns that result (0 for success by
// the caller's convention), kNoUnprivilegedUser, or a value above 255 when the child died by a signal.
int RunUnprivileged(const std::filesystem::path& directory, const std::function<int()>& part);

}  // namespace test_support
