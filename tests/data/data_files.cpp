/*
 * Reads files from the committed data directory for the tests. A missing file, or a text file with
 * bad line ends, is reported as a non-fatal test failure, and whatever was read is still returned.
 */
#include "data_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace p101data::testing {

std::string DataFile(const std::string& name) {
  const std::filesystem::path file = DataDirectory() / name;
  // EXPECT rather than ASSERT lets the function go on and return, so the caller's own checks still
  // run and report.
  EXPECT_TRUE(std::filesystem::is_regular_file(file)) << "data/" << name << " is missing";
  return ReadFile(file);
}

Screen DataScreen(const std::string& name) { return Screen::FromImageFile(DataFile("schermi/" + name)); }

std::vector<std::string> DataLines(const std::string& name) {
  const std::string text = DataFile(name);
  // An empty file passes and gives zero lines; any other file must end its last line with CR LF.
  EXPECT_TRUE(text.empty() || text.ends_with("\r\n")) << "data/" << name << ": last line has no CR LF";
  std::vector<std::string> lines = test_support::SplitCrLf(text);
  for (const std::string& line : lines) {
    // Any CR or LF still inside a returned line fails the test, one failure per such line.
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "data/" << name << ": stray line end";
  }
  return lines;
}

}  // namespace p101data::testing
