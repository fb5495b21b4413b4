// Access to the committed run-time directory, temporary directories and whole files.
#pragma once

#include <string>
#include <vector>

#include "screen.h"
#include "support/files.h"
#include "support/temp_directory.h"

namespace p101data::testing {

// The bytes of a file of data/ (relative name with '/'); fails the test when missing.
std::string DataFile(const std::string& name);

// A screen image of data/schermi.
Screen DataScreen(const std::string& name);

// The lines of a CR LF text file of data/, without their line ends.
std::vector<std::string> DataLines(const std::string& name);

using test_support::DataDirectory;
using test_support::JoinCrLf;
using test_support::ReadFile;
using test_support::TempDirectory;

}  // namespace p101data::testing
