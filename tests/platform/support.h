// Shared helpers of the platform tests: a fresh working directory per test, error numbers, rows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/runtime_error.h"
#include "platform/text/text_page.h"
#include "support/files.h"
#include "support/temp_directory.h"

namespace platform_test {

// Each test runs in its own temporary working directory.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    working_.emplace("p101-platform");
    directory_ = working_->Path();
  }
  void TearDown() override { working_.reset(); }

  std::filesystem::path directory_;

 private:
  std::optional<test_support::WorkingDirectory> working_;
};

// Gives a setting of the platform (a delay) another value while it lives.
template <typename Value>
class ScopedSetting {
 public:
  ScopedSetting(Value& setting, Value value) : setting_(setting), saved_(setting) { setting_ = value; }
  ~ScopedSetting() { setting_ = saved_; }
  ScopedSetting(const ScopedSetting&) = delete;
  ScopedSetting& operator=(const ScopedSetting&) = delete;

 private:
  Value& setting_;
  Value saved_;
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
