// Shared helpers of the platform tests: a fresh working directory per test, error numbers, rows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/runtime_error.h"
#include "platform/text_page.h"

namespace platform_test {

// Each test runs in its own temporary working directory.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "p101-platform-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    std::filesystem::current_path(directory_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
  }

  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::path full(path);
    if (full.has_parent_path()) std::filesystem::create_directories(full.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path directory_;

 private:
  std::filesystem::path previous_;
};

// The number of a RuntimeError thrown by the call, or 0 when it returns normally.
template <typename Call>
int ErrorOf(Call&& call) {
  try {
    call();
  } catch (const platform::RuntimeError& error) {
    return error.number;
  }
  return 0;
}

// The characters of a row with trailing blanks removed.
inline std::string RowText(const platform::TextPage& page, int row) {
  std::string text;
  for (int column = 1; column <= platform::kPageColumns; ++column) {
    text += static_cast<char>(page.CharacterAt(row, column));
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace platform_test
