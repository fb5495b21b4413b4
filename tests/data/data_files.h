// Access to the committed run-time directory and to fresh temp directories.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "screen.h"

namespace p101data::testing {

// The bytes of a file of data/ (relative name with '/'); fails the test when missing.
std::string DataFile(const std::string& name);

// A screen image of data/schermi.
Screen DataScreen(const std::string& name);

// The lines of a CR LF text file of data/, without their line ends.
std::vector<std::string> DataLines(const std::string& name);

// A new empty directory under the system temp directory, removed by the destructor.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace p101data::testing
