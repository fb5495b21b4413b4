/*
 * Writes shell scripts that stand in for real programs, each appending its name and arguments to a
 * shared record file. Also sets the environment the scripts are found through: P101_EDITOR, and
 * PATH through OnlyOnPath. WriteFakePrograms empties the directory and the record first, so
 * RecordedRuns afterwards lists only later runs, in order.
 */
#include "support/fake_programs.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace test_support {

void WriteFakeProgram(const std::filesystem::path& directory, const std::string& name, int status,
                      const std::filesystem::path& record, double seconds) {
  std::filesystem::create_directories(directory);
  const std::filesystem::path program = directory / name;
  std::ofstream script(program);
  // $* expands to the script's arguments, so a run as "name a b" records the line "name a b".
  script << "#!/bin/sh\necho \"" << name << " $*\" >> '" << record.string() << "'\n";
  // sleep is no shell builtin, and PATH holds the stand-ins alone.
  if (seconds > 0) script << "/bin/sleep " << seconds << "\n";
  if (status < 0) {
    // A status of -9 writes "kill -9 $$": the shell kills itself, so the caller sees a death by
    // signal, not an exit.
    script << "kill -" << -status << " $$\n";
  } else {
    script << "exit " << status << "\n";
  }
  script.close();
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

void WriteFakePrograms(const std::filesystem::path& directory, const std::map<std::string, int>& programs,
                       const std::filesystem::path& record) {
  std::filesystem::remove_all(directory);
  std::filesystem::remove(record);
  for (const auto& [program, status] : programs) WriteFakeProgram(directory, program, status, record);
  // Made again so the directory exists even for an empty map, since remove_all took it away.
  std::filesystem::create_directories(directory);
}

void SetEditor(const char* command_line) {
  if (command_line == nullptr) {
    unsetenv("P101_EDITOR");
  } else {
    setenv("P101_EDITOR", command_line, 1);
  }
}

std::vector<std::string> RecordedRuns(const std::filesystem::path& record) {
  std::ifstream file(record);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

OnlyOnPath::OnlyOnPath(const std::filesystem::path& directory) {
  // previous_ stays empty when PATH was unset, so the destructor unsets PATH instead of setting it
  // to "".
  if (const char* path = std::getenv("PATH")) previous_ = path;
  setenv("PATH", directory.c_str(), 1);
}

OnlyOnPath::~OnlyOnPath() {
  if (previous_) {
    setenv("PATH", previous_->c_str(), 1);
  } else {
    unsetenv("PATH");
  }
}

}  // namespace test_support
