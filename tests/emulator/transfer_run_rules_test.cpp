// Transfer and clear instructions inside a running program: they print only when their own error has
// just stopped the run, and a store that prints nothing leaves M exactly as it was.
#include <string>
#include <utility>
#include <vector>

#include "program_fixture.h"

namespace {

class TransferRunTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    StartWithWheel(2);
  }

  void Load() {
    const std::pair<int, const char*> values[] = {{kRegM, " 12.5"}, {kRegA, "7"},       {kRegR, "3.14159"},
                                                  {kRegB, "1.5"},   {kRegBSlash, "-2"}, {kRegC, ".25"}};
    for (const auto& [index, value] : values) Reg(index) = value;
  }
};

TEST_F(TransferRunTest, OnlyAnErrorThatStopsTheRunPrints) {
  struct Case {
    std::string step;
    int reg;
    std::string after;
    int16_t error;
    std::vector<std::string> printed;  // after the line of the jump key
  };
  const std::vector<Case> cases = {
      {"A*", kRegA, "0", 0, {}},          {"B" + kUp, kRegB, " 12.5", 0, {}},
      {"C" + kSwap, kRegC, "7", 0, {}},   {"R" + kDown, kRegA, "3.14159", 0, {}},
      {"/" + kUp, kRegM, " 12.5", 0, {}}, {"/*", kRegA, "7", 1, {Line("*")}},
      {"B/" + kDown, kRegA, "-2", 0, {}}, {"/" + kSwap, kRegM, "0", 0, {}},
  };
  for (const Case& c : cases) {
    Load();
    Place({"AV", c.step, "S"});
    machine().ErrorState = 0;
    const std::size_t before = TapeLines().size();
    Click("V");
    RunToStop();
    const std::vector<std::string> printed = TapeLinesFrom(before + 1);
    EXPECT_EQ(printed, c.printed) << c.step;
    EXPECT_EQ(Reg(c.reg), c.after) << c.step;
    EXPECT_EQ(machine().ErrorState, c.error) << c.step;
    if (c.error != 0) Click("L");
  }
}

TEST_F(TransferRunTest, AFailedStoreInARunPrintsNothing) {
  Load();
  machine().M() = "-1234567890.25";  // 14 characters
  Reg(kRegBSlash) = "5";
  Place({"AV", "B" + kUp, "S"});
  Click("V");
  RunToStop();
  EXPECT_EQ(machine().ErrorState, 1);
  EXPECT_EQ(Reg(kRegB), "1.5");
  EXPECT_EQ(TapeLines(), std::vector<std::string>{Line("V")});
}

}  // namespace
