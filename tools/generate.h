// Builds every generated file of the run-time directory from the sources.
#pragma once

#include <map>
#include <string>

namespace p101data {

// File name (relative, '/'-separated) -> contents, for every generated file.
std::map<std::string, std::string> GenerateData(const std::string& sources_directory);

}  // namespace p101data
