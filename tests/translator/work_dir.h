// The translator tests' working directory and files, in the translator's CR LF form.
#pragma once

#include <string>
#include <vector>

#include "support/files.h"
#include "support/temp_directory.h"

namespace translator_test {

using Lines = std::vector<std::string>;

using test_support::CopyTranslatorData;
using test_support::ReadCrLfLines;
using test_support::ReadFile;
using test_support::WorkingDirectory;
using test_support::WriteCrLfLines;

}  // namespace translator_test
