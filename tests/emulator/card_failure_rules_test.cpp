// Card failures that the card slot does not handle itself: they end the key through the general
// failure path, without the missing-card message, an error state or the card sound.
#include <filesystem>

#include "card_support.h"

namespace {

using CardFailureTest = CardSlotTest;

TEST_F(CardFailureTest, AMissingCardDirectoryIsNoMissingCard) {
  for (const bool write : {false, true}) {
    SCOPED_TRACE(write ? "write" : "read");
    StartReady("/SOUND");
    std::filesystem::remove_all("schede");
    Machine& m = machine();
    m.RecordProgramSwitch = write ? "ON" : "OFF";
    m.ProgramMemory[1] = "AV";
    m.ProgramLength = 30;
    m.InstructionPointer = 9;
    host().SetCloseWhenIdle(true);  // a wait for the close mark would end the session
    host().ClearEvents();

    CardKey("5R");

    EXPECT_TRUE(Heard().empty());
    EXPECT_NE(PageText(16, 26, 24), " SCHEDA NON ESISTENTE ! ");
    EXPECT_EQ(m.ErrorState, 0);
    EXPECT_EQ(m.InstructionPointer, 9);
    EXPECT_EQ(m.ProgramLength, 30);
    EXPECT_EQ(m.ProgramMemory[1], "AV");
    EXPECT_FALSE(emulator_->files().IsOpen(kTransientFile));

    // With the directory back, the next card operation works.
    host().SetCloseWhenIdle(false);
    WriteFile("schede/p101card.005",
              "S\r\n#0\r\n" + test_support::JoinCrLf(std::vector<std::string>(6, "1")));
    CardKey("5R");
    EXPECT_EQ(m.InstructionPointer, 1);
    EXPECT_EQ(m.ProgramMemory[1], write ? "AV" : "S");
    emulator_.reset();
  }
}

}  // namespace
