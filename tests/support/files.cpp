/*
 * Reads and writes whole files in binary mode, so line ends pass through unchanged. Also turns
 * text into lines ended by CR LF and back; the CrLf file functions compose those two layers.
 */
#include "support/files.h"

#include <fstream>
#include <iterator>

namespace test_support {

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

std::vector<std::string> SplitCrLf(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The loop stops once start reaches the end: a text ending in CR LF yields no empty last line,
  // and "" yields no lines. "a\r\nb" gives {"a", "b"}.
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string text;
  // Every line, the last one too, gets CR LF. For lines that hold no CR LF themselves, SplitCrLf
  // gives them back; no lines give "".
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::string> ReadCrLfLines(const std::filesystem::path& file) {
  return SplitCrLf(ReadFile(file));
}

void WriteCrLfLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  WriteFile(file, JoinCrLf(lines));
}

}  // namespace test_support
