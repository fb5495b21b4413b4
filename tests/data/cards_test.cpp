// The example cards are in the card format the machine writes, and their
// programs are well formed: every step is a step of the notation, every jump
// finds its reference and every constant ends.
#include <gtest/gtest.h>

#include <regex>

#include "data_files.h"

namespace p101data::testing {
namespace {

const std::string kOperations = std::string("+-x\xF6\xFB\x18\x19\x17\x04*SVWYZ");
const std::string kDigitCodes = std::string("S\x19\x18\x17+-x\xF6\x04*");

struct Card {
  std::vector<std::string> steps;
  std::string end_line;
  std::vector<std::string> registers;
};

Card ReadCard(const std::string& name) {
  const auto lines = DataLines("schede/" + name);
  Card card;
  size_t i = 0;
  while (i < lines.size() && (lines[i].empty() || lines[i][0] != '#')) card.steps.push_back(lines[i++]);
  EXPECT_LT(i, lines.size()) << "no end line";
  if (i < lines.size()) card.end_line = lines[i++];
  card.registers.assign(lines.begin() + static_cast<long>(i), lines.end());
  return card;
}

bool IsStep(const std::string& step) {
  if (step.empty() || step.size() > 3 || kOperations.find(step.back()) == std::string::npos) return false;
  const std::string prefix = step.substr(0, step.size() - 1);
  return prefix.empty() || prefix == "/" || std::regex_match(prefix, std::regex("[ABCDEFRM]/?"));
}

// The reference step a jump step searches for, or "" when the step is none.
std::string ReferenceOf(const std::string& step) {
  const char letter = step.back();
  if (std::string("VWYZ").find(letter) == std::string::npos) return "";
  const std::string prefix = step.substr(0, step.size() - 1);
  const std::pair<std::string, std::string> table[] = {{"", "A"},   {"C", "B"},   {"D", "E"},   {"R", "F"},
                                                       {"/", "A/"}, {"C/", "B/"}, {"D/", "E/"}, {"R/", "F/"}};
  for (const auto& [jump, reference] : table) {
    if (prefix == jump) return reference + letter;
  }
  return "";
}

std::vector<std::string> CardNames() {
  std::vector<std::string> names;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(P101_DATA_DIR) / "schede")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("p101card.", 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Cards, ThereAreExampleCardsAndTheIndexDescribesEach) {
  const auto names = CardNames();
  EXPECT_GE(names.size(), 3u);
  const std::string index = DataFile("schede/index");
  for (const auto& name : names) {
    EXPECT_TRUE(std::regex_match(name, std::regex("p101card\\.[0-9]{3}"))) << name;
    EXPECT_NE(index.find("\r\n" + name.substr(9) + " "), std::string::npos) << name << " is not in the index";
  }
}

TEST(Cards, CardsAreInTheWrittenForm) {
  for (const auto& name : CardNames()) {
    SCOPED_TRACE(name);
    const Card card = ReadCard(name);
    ASSERT_FALSE(card.steps.empty());
    EXPECT_LE(card.steps.size(), 120u);
    EXPECT_EQ(card.end_line, card.steps.size() <= 48 ? "#0" : "#1");
    ASSERT_EQ(card.registers.size(), 6u) << "D/, D, E/, E, F/ and F follow the end line";
    for (const auto& value : card.registers) {
      EXPECT_TRUE(std::regex_match(value, std::regex("[ -]?[0-9]*\\.?[0-9]*")))
          << "register \"" << value << "\"";
    }
  }
}

TEST(Cards, ProgramsAreWellFormed) {
  for (const auto& name : CardNames()) {
    SCOPED_TRACE(name);
    const Card card = ReadCard(name);
    const auto& steps = card.steps;
    for (size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i + 1) + " \"" + steps[i] + "\"");
      EXPECT_TRUE(IsStep(steps[i]) || steps[i] == "RS");
      if (steps[i] == "A/\x18") {
        // A constant: digit steps up to one lettered D or E, at most 11 of them.
        size_t digits = 0;
        bool ended = false;
        while (!ended && i + 1 < steps.size() && digits < 11) {
          const std::string& digit = steps[++i];
          ++digits;
          EXPECT_NE(kDigitCodes.find(digit.back()), std::string::npos)
              << "\"" << digit << "\" codes no digit";
          ended = digit[0] == 'D' || digit[0] == 'E';
        }
        EXPECT_TRUE(ended) << "the constant does not end";
        continue;
      }
      const std::string reference = ReferenceOf(steps[i]);
      if (!reference.empty()) {
        EXPECT_NE(std::find(steps.begin(), steps.end(), reference), steps.end())
            << "jumps to a missing " << reference;
      }
    }
  }
}

}  // namespace
}  // namespace p101data::testing
