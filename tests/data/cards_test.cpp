// The example cards are in the card format the machine writes, and their
// programs are well formed: every step is a step of the notation, every jump
// finds its reference and every constant ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>

#include "cp437.h"
#include "data_files.h"
#include "emulator/step_notation.h"

namespace p101data::testing {
namespace {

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
  if (step.empty() || step.size() > 3 || !IsOperationCode(step.back())) return false;
  const std::string prefix = step.substr(0, step.size() - 1);
  return prefix.empty() || prefix == "/" || std::regex_match(prefix, std::regex("[ABCDEFRM]/?"));
}

std::vector<std::string> CardNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(DataDirectory() / "schede")) {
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

// The steps that the index gives for a card, in code page 437: the words after "Passi:" and on the
// lines below that go on in the same column.
std::vector<std::string> IndexSteps(const std::vector<std::string>& index, const std::string& number) {
  std::vector<std::string> steps;
  auto line = std::find_if(index.begin(), index.end(),
                           [&](const std::string& text) { return text.rfind(number + " ", 0) == 0; });
  line = std::find_if(line, index.end(),
                      [](const std::string& text) { return text.find("Passi: ") != std::string::npos; });
  if (line == index.end()) return steps;
  const std::size_t column = line->find("Passi: ") + 7;
  do {
    std::istringstream words(line->substr(column));
    for (std::string word; words >> word;) steps.push_back(Utf8ToCp437(word));
    ++line;
  } while (line != index.end() && line->size() > column && line->find_first_not_of(' ') == column);
  return steps;
}

// The index opens in any editor as written: UTF-8 with CR LF. The steps it gives for each card,
// which a user copies, are the card's.
TEST(Cards, TheIndexIsUtf8TextWithEachCardsSteps) {
  const std::string index = DataFile("schede/index");
  EXPECT_NO_THROW(DecodeUtf8(index));
  const std::vector<std::string> lines = DataLines("schede/index");
  EXPECT_EQ(JoinCrLf(lines), index);
  for (const std::string& line : lines)
    EXPECT_EQ(line.find('\n'), std::string::npos) << "a line end without CR";
  for (const auto& name : CardNames()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(IndexSteps(lines, name.substr(9)), ReadCard(name).steps);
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

// Reads the constant that starts after step `start` (an A/↑ step) and returns its value
// text as the running machine puts it into M; `start` moves to the constant's last step.
std::string ReadConstant(const std::vector<std::string>& steps, size_t& start) {
  ConstantDigitTable table;
  int count = 0;
  ConstantStepEnd end = ConstantStepEnd::kContinue;
  while (end == ConstantStepEnd::kContinue && start + 1 < steps.size() &&
         count < ConstantDigitTable::kSlots) {
    const std::string& step = steps[++start];
    EXPECT_NE(ConstantDigitOf(SplitConstantStep(step).code.empty() ? '\0' : SplitConstantStep(step).code[0]),
              '\0')
        << "\"" << step << "\" codes no digit";
    end = table.ReadStep(++count, step);
  }
  EXPECT_NE(end, ConstantStepEnd::kContinue) << "the constant does not end";
  return (end == ConstantStepEnd::kNegative ? "-" : "") + table.Digits(count);
}

TEST(Cards, ProgramsAreWellFormed) {
  // The constants each example program needs, in program order.
  const std::map<std::string, std::vector<std::string>> constants = {
      {"p101card.001", {"1.", "1."}}, {"p101card.002", {"0.", "1."}}, {"p101card.003", {"100.", "1."}}};
  for (const auto& name : CardNames()) {
    SCOPED_TRACE(name);
    const Card card = ReadCard(name);
    const auto& steps = card.steps;
    std::vector<std::string> values;
    for (size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i + 1) + " \"" + steps[i] + "\"");
      EXPECT_TRUE(IsStep(steps[i]) || steps[i] == "RS");
      if (steps[i] == kConstantStart) {
        values.push_back(ReadConstant(steps, i));
      } else if (IsJumpStep(steps[i])) {
        const std::string reference(ReferenceForJump(steps[i]));
        EXPECT_NE(std::find(steps.begin(), steps.end(), reference), steps.end())
            << "jumps to a missing " << reference;
      }
    }
    if (constants.count(name)) {
      EXPECT_EQ(values, constants.at(name));
    }
  }
}

}  // namespace
}  // namespace p101data::testing
