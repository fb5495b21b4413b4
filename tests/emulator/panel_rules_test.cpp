// The front panel after a run: the lock field shows the switch as it stands.
#include "emulator_fixture.h"

namespace {

using PanelRulesTest = EmulatorTest;

// While a program runs the lock field reads "LOCK  "; once it stops, the field shows the switch again,
// including a lock that a stored "k" step turned during the run.
TEST_F(PanelRulesTest, TheLockFieldAfterARunShowsTheSwitch) {
  struct Case {
    std::vector<std::string> steps;
    std::string lock;
    std::string shown;
  };
  const Case cases[] = {
      {{"M", "M"}, "UNLOCK", "UNLOCK"},
      {{"k", "M"}, "LOCK", "LOCK  "},
      {{"k", "k"}, "UNLOCK", "UNLOCK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps[0] + c.steps[1]);
    StartReady();
    for (std::size_t k = 0; k < c.steps.size(); ++k)
      machine().ProgramMemory[static_cast<int>(k) + 1] = c.steps[k];
    machine().InstructionPointer = 1;
    machine().StepCharPosition = 1;
    machine().Running = kTrue;
    RunToStop();
    emulator_->Pass();
    EXPECT_EQ(machine().KeyboardLock, c.lock);
    EXPECT_EQ(PageText(14, 51, 6), c.shown);
    EXPECT_EQ(Attribute(14, 51), 15);
    EXPECT_EQ(machine().LockShown, kFalse);
    emulator_.reset();
  }
}

}  // namespace
