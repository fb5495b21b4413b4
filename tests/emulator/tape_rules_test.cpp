// The tape notation keeps every printed line on the paper, whatever the step ends with.
#include "emulator_fixture.h"

namespace {

using TapeRulesTest = EmulatorTest;

// A step that ends in its "/" has no operation after it; its lower-case letter and the "/" still end
// in the paper's last column, and the black edge beside the paper stays as the picture drew it.
TEST_F(TapeRulesTest, AStepEndingInItsSlashStaysOnThePaper) {
  struct Case {
    std::string pending;
    std::string printed;
  };
  const Case cases[] = {
      {"B/", Tape("b/")}, {"/", Tape("/")}, {"B/+", Tape("b+")},  // the usual rewrite, for comparison
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pending);
    StartReady();
    const std::string edge = PageText(12, 35, 1);
    const int edge_attribute = Attribute(12, 35);
    machine().PendingInstruction = c.pending;
    Click("a");
    EXPECT_EQ(TapeLines(), std::vector<std::string>{c.printed});
    EXPECT_EQ(PageText(12, 7, 28), c.printed);
    EXPECT_EQ(PageText(12, 35, 1), edge);
    EXPECT_EQ(Attribute(12, 35), edge_attribute);
    emulator_.reset();
    std::filesystem::remove("p101tape.prn");
  }
}

}  // namespace
