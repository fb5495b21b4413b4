// How long the program is held by a beep: the tone's 0.2 s and then a 0.25 s wait, so a key refused
// with a beep, or a tape printed with beeps in place of its sound, keeps the machine's pace.
#include "emulator_fixture.h"

namespace {

using SoundTimingTest = EmulatorTest;

TEST_F(SoundTimingTest, ABeepHoldsTheProgramForItsToneAndItsWait) {
  struct Case {
    std::string name;
    std::string command_line;
    std::string setup_keys;
    std::string key;
    std::size_t beeps;
    double seconds;
  };
  const Case cases[] = {
      {"unlisted code: beep and pause", "", "", "G", 1, 0.45 + 0.4},
      {"refused by the error state: beep alone", "", "0\xF6", "5", 1, 0.45},
      // The key sound's 0.1 s, a beep for each of "7  -", the pause.
      {"tape printed with beeps for its missing sound", "/SOUND", "7", "-", 4, 0.1 + 4 * 0.45 + 0.4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("digitPrint.wav");
    StartReady(c.command_line);
    Keys(c.setup_keys);
    host().ClearEvents();
    const double before = host().Clock();
    emulator_->ExecuteKey(c.key);
    EXPECT_EQ(Count("beep"), c.beeps);
    EXPECT_NEAR(host().Clock() - before, c.seconds, 0.07);
    emulator_.reset();
  }
}

}  // namespace
