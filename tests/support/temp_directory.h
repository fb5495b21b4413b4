// Temporary directories for tests, benchmarks and fuzz targets, and copies of the committed
// run-time data into them.
#pragma once

#include <filesystem>
#include <string_view>

namespace test_support {

// A fresh empty directory under the system temp directory, removed with everything in it at the end.
class TempDirectory {
 public:
  explicit TempDirectory(std::string_view prefix = "p101");
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A temporary directory that is the current directory while it lives; the previous one is current
// again before the directory is removed.
class WorkingDirectory : public TempDirectory {
 public:
  explicit WorkingDirectory(std::string_view prefix = "p101");
  ~WorkingDirectory();

 private:
  std::filesystem::path previous_;
};

// A working directory that starts as a copy of data/, the directory the emulator runs in.
class DataWorkingDirectory : public WorkingDirectory {
 public:
  explicit DataWorkingDirectory(std::string_view prefix = "p101");
};

// The committed run-time directory data/ of the source tree.
std::filesystem::path DataDirectory();

// Copies the whole of data/ into the directory.
void CopyData(const std::filesystem::path& to);

// Copies the translation table and the two libraries the translator reads from data/ into the
// directory, replacing files of the same name.
void CopyTranslatorData(const std::filesystem::path& to);

}  // namespace test_support
