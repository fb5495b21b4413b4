#include "data_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

namespace p101data::testing {

std::string DataFile(const std::string& name) {
  std::ifstream in(std::filesystem::path(P101_DATA_DIR) / name, std::ios::binary);
  EXPECT_TRUE(in.good()) << "data/" << name << " is missing";
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

Screen DataScreen(const std::string& name) { return Screen::FromImageFile(DataFile("schermi/" + name)); }

std::vector<std::string> DataLines(const std::string& name) {
  const std::string text = DataFile(name);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "data/" << name << ": last line has no CR LF";
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos) << "data/" << name << ": stray line end";
    start = end + 2;
  }
  return lines;
}

TempDirectory::TempDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "p101data-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace p101data::testing
