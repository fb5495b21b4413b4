// Whole files and CR LF lines, as the programs under test write them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// The bytes of the file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);

// Writes the bytes as the whole file, making the directories it lies in first.
void WriteFile(const std::filesystem::path& file, std::string_view bytes);

// The lines of a text whose lines end in CR LF, without their ends; a last line without its end is
// kept as it stands.
std::vector<std::string> SplitCrLf(std::string_view text);

// Each line followed by CR LF.
std::string JoinCrLf(const std::vector<std::string>& lines);

std::vector<std::string> ReadCrLfLines(const std::filesystem::path& file);
void WriteCrLfLines(const std::filesystem::path& file, const std::vector<std::string>& lines);

}  // namespace test_support
