// A program on a card becomes a listing through the README's command: the listing holds the steps
// that the card slot loads from that card, and the translator finds each of them in its table.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "emulator/card_support.h"
#include "translator/translation.h"

namespace {

// The README's command that makes PROG.TXT of card 001: the line of a fenced block that names it.
std::string ReadmeCardCommand() {
  std::ifstream readme(P101_README);
  std::string line;
  bool fenced = false;
  while (std::getline(readme, line)) {
    if (line.rfind("```", 0) == 0) {
      fenced = !fenced;
    } else if (fenced && line.find("PROG.TXT") != std::string::npos) {
      return line;
    }
  }
  return "";
}

// The example card of that number of data/ as card 001.
void UseExampleCard(const std::string& number) {
  std::filesystem::copy_file(test_support::DataDirectory() / "schede" / ("p101card." + number),
                             "schede/p101card.001", std::filesystem::copy_options::overwrite_existing);
}

class CardListingTest : public CardSlotTest {
 protected:
  // Runs the README's command on card 001, loads the card through the slot and translates the
  // listing: its steps (without the remarks that comment lines give) are the program loaded, and
  // none lacks a table entry.
  void ExpectTheListingIsTheProgramOfTheCard() {
    const std::string command = ReadmeCardCommand();
    ASSERT_FALSE(command.empty()) << "no command that makes PROG.TXT in " << P101_README;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    CardKey("1R");
    ASSERT_EQ(machine().ErrorState, 0);
    std::vector<std::string> program;
    for (int step = 1; step <= machine().ProgramLength; ++step)
      program.push_back(machine().ProgramMemory[step]);

    platform::Files files;
    translator::Translation translation(files);
    translation.LoadTranslationTable();
    translation.ReadListing("PROG.TXT");
    std::vector<std::string> steps;
    for (int entry = 1; entry <= translation.StepCount(); ++entry) {
      if (translation.ListingStep(entry) != ":REM") steps.push_back(translation.ListingStep(entry));
    }
    EXPECT_EQ(steps, program);
    std::vector<int> untranslated;
    translation.WriteTranslation("PROG.BAS", [&](int step) { untranslated.push_back(step); });
    files.CloseAll();
    EXPECT_EQ(untranslated, std::vector<int>{}) << test_support::ReadFile("PROG.TXT");
  }
};

TEST_F(CardListingTest, TheReadmeCommandMakesTheListingOfACard) {
  struct Case {
    const char* name;
    std::function<void()> make_card;
  };
  // The recorded program first, on the empty program memory of a fresh start.
  const Case cases[] = {
      {"recorded and written by the emulator",
       [&] {
         Click("r");
         // AV S B↑, the constant 12.5, x B÷ √ C↨ A♦ /Y D* B/↓ RS W
         for (const char* step : {"AV", "S", "B\x18", "A/\x18", "R-", "R/\x18", "D\x19", "x", "B\xF6", "\xFB",
                                  "C\x17", "A\x04", "/Y", "D*", "B/\x19", "RS", "W"}) {
           Keys(step);
         }
         Reg(kRegD) = " 12.5";
         Reg(kRegE) = "-3";
         CardKey("1R");
         ASSERT_EQ(machine().ProgramLength, 17);
         Click("r");
         ASSERT_EQ(machine().RecordProgramSwitch, "OFF");
       }},
      {"example card 001", [] { UseExampleCard("001"); }},
      {"example card 002", [] { UseExampleCard("002"); }},
      {"example card 003", [] { UseExampleCard("003"); }},
      {"written by hand, with comments and : for the division",
       [] {
         WriteCrLfLines("schede/p101card.001",
                        {"  ' a hand-written card", "AV", "B:   ' divide: B", "", ":", "A\x04",
                         "  #1 ' kept in the registers", "0", "0", "0", "0", "0", "0"});
       }},
  };
  StartReady();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make_card();
    ExpectTheListingIsTheProgramOfTheCard();
  }
}

}  // namespace
