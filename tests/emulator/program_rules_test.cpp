// Program memory rules seen from outside the happy path: what an instruction has already done when
// its tape line cannot be written.
#include <string>
#include <vector>

#include "program_fixture.h"
#include "support/file_size_limit.h"

namespace {

TEST_F(ProgramTest, ManualRSHasAddedItsTimeBeforeItsTapeLineFails) {
  StartWithWheel(2);
  Place(std::vector<std::string>(100, "+"));
  machine().ProgramLength = 100;
  machine().R() = "1";
  machine().RegisterSet[kRegD] = "2";
  {
    // The tape file may grow no larger: printing "RS" fails.
    test_support::FileSizeLimit limit(std::filesystem::file_size("p101tape.prn"));
    Keys("RS");
  }
  EXPECT_EQ(machine().R(), "2");
  EXPECT_EQ(machine().RegisterSet[kRegD], "1");
  EXPECT_EQ(machine().ProgramLength, 96);
  EXPECT_EQ(machine().ProgramMemory[97], "");
  EXPECT_NEAR(machine().SimulatedTime, TransferTime(2), 1e-9);
  // The failure left the instruction unfinished.
  EXPECT_EQ(machine().PendingInstruction, "RS");
}

}  // namespace
