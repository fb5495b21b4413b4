// Stand-in programs for tests of what runs commands: shell scripts put in a directory of their own
// that the test makes the whole PATH, so that only they are found.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// Writes the program `name` into the directory: it appends a line "name arguments" to the record
// file, waits the seconds, and ends with the exit status, or is killed by the signal -status when
// the status is negative.
void WriteFakeProgram(const std::filesystem::path& directory, const std::string& name, int status,
                      const std::filesystem::path& record, double seconds = 0);

// Makes the directory hold these programs alone (name and exit status), each recording its runs in
// the record file, which starts empty.
void WriteFakePrograms(const std::filesystem::path& directory, const std::map<std::string, int>& programs,
                       const std::filesystem::path& record);

// Sets P101_EDITOR, the programs' editor command line, or unsets it for nullptr.
void SetEditor(const char* command_line);

// The lines of the record file; none when there is no such file.
std::vector<std::string> RecordedRuns(const std::filesystem::path& record);

// PATH is the directory alone while this lives; the previous value comes back at the end.
class OnlyOnPath {
 public:
  explicit OnlyOnPath(const std::filesystem::path& directory);
  ~OnlyOnPath();
  OnlyOnPath(const OnlyOnPath&) = delete;
  OnlyOnPath& operator=(const OnlyOnPath&) = delete;

 private:
  std::optional<std::string> previous_;  // none: PATH was not set
};

}  // namespace test_support
