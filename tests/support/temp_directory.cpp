/*
 * Builds temporary directories in three layers. TempDirectory makes a unique one with mkdtemp and
 * removes the whole tree at the end. WorkingDirectory also makes it current, and
 * DataWorkingDirectory fills it with a copy of data/. Base destructors run after derived ones, so
 * the previous directory is current again before the tree is removed.
 */
#include "support/temp_directory.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace test_support {

TempDirectory::TempDirectory(std::string_view prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp replaces the six X characters in the buffer itself, so pattern then holds the real
  // name.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary directory");
  path_ = pattern;
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  // The error_code form throws nothing, so a failed removal cannot throw from the destructor.
  std::filesystem::remove_all(path_, ignored);
}

WorkingDirectory::WorkingDirectory(std::string_view prefix)
    : TempDirectory(prefix), previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(Path());
}

WorkingDirectory::~WorkingDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

DataWorkingDirectory::DataWorkingDirectory(std::string_view prefix) : WorkingDirectory(prefix) {
  CopyData(Path());
}

// P101_DATA_DIR comes from the preprocessor, not from the code here.
std::filesystem::path DataDirectory() { return P101_DATA_DIR; }

void CopyData(const std::filesystem::path& to) {
  std::filesystem::copy(DataDirectory(), to, std::filesystem::copy_options::recursive);
}

void CopyTranslatorData(const std::filesystem::path& to) {
  // overwrite_existing replaces files of the same name; other files already in the directory stay.
  for (const char* name : {"p101.tbl", "p101lib.001", "p101lib.002"}) {
    std::filesystem::copy_file(DataDirectory() / name, to / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
}

}  // namespace test_support
