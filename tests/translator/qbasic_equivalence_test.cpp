// A translated listing must print what the same listing prints on the emulator. Each case records
// the listing on a headless emulator, starts it with V at its reference step AV, answers its S
// stops and reads the tape; the same listing goes through the translator with the real table and
// libraries of data/, and the QBasic runs in the test interpreter with the same answers (see
// qbasic_check.h for what is compared).
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "cp437.h"
#include "emulator/step_notation.h"
#include "qbasic_check.h"
#include "support/files.h"
#include "support/temp_directory.h"

namespace {

using namespace qbasic_check;

// Runs every case both ways and reports each one whose output differs, with both outputs.
void ExpectSameOutput(const std::vector<Case>& cases) {
  int mismatches = 0;
  for (const Case& c : cases) {
    test_support::DataWorkingDirectory working("p101-qbasic");
    const Translated translated = Translate(c);
    const Lines qbasic = RunTranslation(translated, c);
    const Lines machine = MachineRun(c.wheel).Run(c, Loading::kKeys);
    if (SameOutput(machine, qbasic) && translated.untranslated.empty()) continue;
    ++mismatches;
    ADD_FAILURE() << c.name << " (wheel " << c.wheel << ")\n  listing: " << Join(c.listing, " ")
                  << "\n  answers: " << Join(c.answers, ", ")
                  << (translated.untranslated.empty()
                          ? ""
                          : "\n  not in the table: " + Join(translated.untranslated, ", "))
                  << "\n  machine:\n"
                  << Shown(machine, machine, qbasic) << "  QBasic:\n"
                  << Shown(qbasic, machine, qbasic);
  }
  if (mismatches > 0) ADD_FAILURE() << mismatches << " of " << cases.size() << " cases differ";
}

// --- The cases ---

constexpr int kWheels[] = {0, 2, 15};
const Lines kRegisters = {"B", "C", "D", "E", "F", "B/", "C/", "D/", "E/", "F/"};
// The two values of a case, keyed at its S stops; taken in turn, so that every family meets
// negative, very small and wide values.
constexpr const char* kValues[][2] = {
    {"-7.25", "3"}, {"1234.5678", "-0.0000123"}, {"0.0004", "-256"}, {"-98765.4321", "0.07"}};

Lines With(Lines steps, const Lines& more) {
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}

bool IsRegister(const std::string& form) {
  return std::find(kRegisters.begin(), kRegisters.end(), form) != kRegisters.end();
}

// The steps that put the next answer into a register: M by S alone, A through ↓, R and its hidden
// part through the exchange RS with D and D/, the others through ↑.
Lines Load(const std::string& target) {
  if (target == "M") return {"S"};
  if (target == "A") return {"S", "↓"};
  if (target == "R") return {"S", "D↑", "RS"};
  if (target == "R/") return {"S", "D/↑", "RS"};
  return {"S", target + "↑"};
}

// Cases of one family: for each wheel and form, A holds the first value and the form's register
// the second before the step, and the registers it touches are printed after it.
std::vector<Case> Family(const std::string& operation, const Lines& forms) {
  std::vector<Case> cases;
  std::size_t turn = 0;
  for (int wheel : kWheels) {
    for (const std::string& form : forms) {
      const auto& values = kValues[turn++ % std::size(kValues)];
      const bool loads = form == "R" || form == "R/" || IsRegister(form);
      Lines listing = {"AV"};
      Lines answers;
      if (loads) {
        listing = With(listing, Load(form));
        answers.push_back(values[1]);
      }
      if (form != "A") {
        listing = With(listing, Load("A"));
        answers.push_back(values[0]);
      }
      if (form == "" || form == "M" || form == "A" || form == "/") {
        listing.push_back("S");
        answers.push_back(values[1]);
      }
      listing.push_back(form + operation);
      listing = With(listing, {"A♦", "M♦", "R♦"});
      if (IsRegister(form)) listing.push_back(form + "♦");
      cases.push_back({form + operation, wheel, listing, answers});
    }
  }
  return cases;
}

Lines Plus(Lines forms, const Lines& more) { return With(std::move(forms), more); }

TEST(QBasicEquivalence, IssueCases) {
  ExpectSameOutput({
      {"remainder and scaled root remainder",
       2,
       {"AV", "S", "↓", "S", "÷", "R↓", "A♦", "S", "√", "R↓", "A♦"},
       {"7.25", "3", "3"}},
      {"remainder printed", 2, {"AV", "S", "↓", "S", "÷", "R♦"}, {"7.25", "3"}},
      {"wide product", 4, {"AV", "S", "↓", "S", "x", "A♦"}, {"-12345678901", "98765432109"}},
      {"wide quotient", 2, {"AV", "S", "↓", "S", "÷", "A♦", "R♦"}, {"999999999999999", "0.00000001"}},
      {"wide difference", 2, {"AV", "S", "↓", "S", "-", "A♦", "R♦"}, {"-999999999999999999", "12345.67"}},
      {"S answered with nothing keeps M", 2, {"AV", "S", "↓", "A♦", "S", "↓", "A♦"}, {"5", ""}},
      // A keyed power of ten is multiplied as any other number; a constant one moves the point.
      {"product by a keyed 0.1", 2, {"AV", "S", "↓", "S", "x", "R♦"}, {"3", "0.1"}},
      {"product by a keyed 10", 2, {"AV", "S", "↓", "S", "x", "R♦"}, {"0.3", "10"}},
      {"product by a keyed 1000", 3, {"AV", "S", "↓", "S", "x", "A♦", "R♦"}, {"0.02", "1000"}},
      {"product by a keyed 0.001", 4, {"AV", "S", "↓", "S", "x", "A♦"}, {"0.3", "0.001"}},
      {"product by a keyed power at the limit", 15, {"AV", "S", "↓", "S", "x", "A♦"}, {"0.01", "100000000"}},
      {"product of a keyed number by a constant 0.01",
       2,
       With({"AV", "S", "↓"}, With(ConstantSteps("0.01"), {"x", "A♦", "R♦"})),
       {"3"}},
      // The keyboard takes 22 characters of digits and point; the sign, a lone point and zeros in
      // front as keyed.
      {"23 digits keyed", 0, {"AV", "S", "↓", "A♦"}, {"12345678901234567890123"}},
      {"a digit past the 22nd lost", 2, {"AV", "S", "↓", "S", "+", "A♦"}, {"5", "-0.000000000000000000001"}},
      {"entries as keyed",
       2,
       {"AV", "S", "M♦", "S", "M♦", "S", "M♦", "S", "M♦", "S", "M♦"},
       {"-0", "-0.0", ".", "007.50", "-"}},
      // A conditional jump reads A's text, where a blank inside a product's digits is a digit.
      {"jump on a product's text",
       10,
       {"AV", "S", "↓", "S", "x", "A↨", "/W", "M♦", "A/W", "A♦"},
       {"0.009", "-0.001"}},
      {"remainder of a root too wide for the mask",
       15,
       {"AV", "S", "√", "A♦", "R♦"},
       {"2000000000000000000"}},
      {"quotient of 15 digits too wide for the mask",
       15,
       {"AV", "S", "↓", "S", "÷", "A♦", "R♦"},
       {"92341426590058.8", "-20"}},
  });
}

// A product or quotient by a power of ten moves the point of the other factor's text: a keyed
// number's blank stays in front of it, or is the digit 0 where it would come after the point or after
// the sign. Both sides print these lines.
TEST(QBasicEquivalence, KeyedNumbersByPowersOfTenPrintNoBlankInside) {
  struct Printed {
    Case c;
    Lines lines;
  };
  const Lines percent = With({"AV", "S", "↓"}, ConstantSteps("0.01"));
  const std::vector<Printed> cases = {
      {{"keyed 5 times a constant 0.01", 4, With(percent, {"x", "A♦"}), {"5"}}, {"0.0500 A♦"}},
      {{"then minus a keyed 0.02", 4, With(percent, {"x", "S", "-", "A♦"}), {"3", "0.02"}}, {"0.0100 A♦"}},
      {{"then divided by a keyed 1", 4, With(percent, {"x", "S", "÷", "A♦"}), {"3", "1"}}, {"0.0300 A♦"}},
      {{"keyed 5 times a constant 0.1",
        4,
        With(With({"AV", "S", "↓"}, ConstantSteps("0.1")), {"x", "A♦", "R♦"}),
        {"5"}},
       {"0.5000 A♦", ".5 R♦"}},
      {{"keyed 6 times a keyed -0.0001", 6, {"AV", "S", "↓", "S", "x", "A♦", "R♦"}, {"6", "-0.0001"}},
       {"-0.000600 A♦", "-0.0006 R♦"}},
      {{"keyed 5 times a constant -10",
        2,
        With(With({"AV", "S", "↓"}, ConstantSteps("-10")), {"x", "A♦", "R♦"}),
        {"5"}},
       {"-50.00 A♦", "-50 R♦"}},
      {{"keyed 6 times a keyed -0.0001, divided by a constant 10000000",
        12,
        With({"AV", "S", "↓", "S", "x"}, With(ConstantSteps("10000000"), {"÷", "A♦", "R♦"})),
        {"6", "-0.0001"}},
       {"-0.000000000060 A♦", "0 R♦"}},
      {{"keyed 6 times a keyed -0.0001, divided by a keyed 10000000",
        4,
        {"AV", "S", "↓", "S", "x", "S", "÷", "A♦", "R♦"},
        {"6", "-0.0001", "10000000"}},
       {"0.0000 A♦", "-0.0006 R♦"}},
  };
  std::vector<Case> both;
  for (const Printed& p : cases) {
    test_support::DataWorkingDirectory working("p101-qbasic");
    Lines machine = MachineRun(p.c.wheel).Run(p.c, Loading::kKeys);
    for (std::string& line : machine) {
      line = p101data::Cp437ToUtf8(TrimRight(line));
      line.erase(0, line.find_first_not_of(' '));
    }
    EXPECT_EQ(machine, p.lines) << p.c.name;
    both.push_back(p.c);
  }
  ExpectSameOutput(both);
}

// Quotients taken from doubles and put right, and R rounded, where only one correction gives the
// machine's digits: each case needs the one its name says.
TEST(QBasicEquivalence, QuotientsPutRightAndRemaindersRounded) {
  ExpectSameOutput({
      {"a quotient moved one unit too far",
       3,
       {"AV", "S", "↓", "S", "÷", "A♦", "R♦"},
       {"0.2999999999999999999", "3"}},
      {"a negative quotient moved to zero keeps its way",
       0,
       {"AV", "S", "↓", "S", "÷", "A♦", "R♦"},
       {"-9.9999999999999999", "10"}},
      {"a quotient moved out of the mask",
       12,
       {"AV", "S", "↓", "S", "÷", "A♦", "R♦"},
       {"-930000.0000000000082", "0.0000093"}},
      {"a remainder of exactly 1 keeps the blank of the machine's R",
       0,
       {"AV", "S", "↓", "S", "÷", "R♦", "S", "↓", "Rx", "A♦", "R♦"},
       {"7", "3", "05"}},
      {"R rounded up with a carry",
       0,
       {"AV", "S", "↓", "S", "÷", "A♦", "R♦"},
       {"10000000.000000000001", "0.003"}},
      {"R rounded up past its first digit",
       0,
       {"AV", "S", "↓", "S", "x", "R↓", "S", "÷", "A♦", "R♦"},
       {"0.999999999999", "10.00000000001", "30"}},
      {"R rounded up loses its zeros", 0, {"AV", "S", "↓", "S", "÷", "RS", "D/↑", "D/♦", "D♦"}, {"1", "30"}},
      {"R below one keeps its blank",
       4,
       {"AV", "S", "↓", "S", "x", "R↓", "S", "÷", "A♦", "R♦"},
       {"2.0004000005", "2.0003999995", "2.0004"}},
  });
}

TEST(QBasicEquivalence, ExampleCards) {
  const auto card = [](int number) {
    const Lines lines = test_support::ReadCrLfLines(test_support::DataDirectory() / "schede" /
                                                    ("p101card.00" + std::to_string(number)));
    Lines listing = {"#INPUT"};
    for (const std::string& line : lines) {
      if (line.front() == '#') break;
      listing.push_back(p101data::Cp437ToUtf8(line));
    }
    return listing;
  };
  ExpectSameOutput({
      {"card 1, factorial", 0, card(1), {"5"}},
      {"card 2, square roots", 4, card(2), {"3"}},
      {"card 3, compound interest", 2, card(3), {"1000", "5", "3"}},
  });
}

TEST(QBasicEquivalence, Arithmetic) {
  const Lines forms = Plus({"", "A", "R"}, kRegisters);
  std::vector<Case> cases;
  for (const char* operation : {"+", "-", "x", "÷", "√"}) {
    const std::vector<Case> family = Family(operation, forms);
    cases.insert(cases.end(), family.begin(), family.end());
  }
  ExpectSameOutput(cases);
}

TEST(QBasicEquivalence, Transfers) {
  std::vector<Case> cases = Family("↑", Plus({"", "/", "A", "R", "R/"}, kRegisters));
  const std::vector<Case> down = Family("↓", Plus({"", "A", "R", "R/"}, kRegisters));
  cases.insert(cases.end(), down.begin(), down.end());
  ExpectSameOutput(cases);
}

TEST(QBasicEquivalence, Exchanges) {
  ExpectSameOutput(Family("↨", Plus({"M", "/", "A", "R", "A/", "R/"}, kRegisters)));
}

TEST(QBasicEquivalence, Prints) {
  ExpectSameOutput(Family("♦", Plus({"M", "/", "A", "R", "A/", "R/"}, kRegisters)));
}

TEST(QBasicEquivalence, Clears) {
  ExpectSameOutput(Family("*", Plus({"M", "A", "R", "A/", "R/"}, kRegisters)));
}

TEST(QBasicEquivalence, StopsAndTheExchangeOfRAndD) {
  std::vector<Case> cases;
  for (int wheel : kWheels) {
    cases.push_back({"RS",
                     wheel,
                     {"AV", "S", "↓", "S", "÷", "S", "D↑", "S", "D/↑", "RS", "R♦", "D♦", "D/♦", "A♦", "M♦"},
                     {"-7.25", "0.0003", "12.5", "-0.001"}});
  }
  ExpectSameOutput(cases);
}

// The red lamp: overflow of the addition, the multiplication and the exchange, division by zero.
TEST(QBasicEquivalence, Errors) {
  std::vector<Case> cases;
  for (int wheel : kWheels) {
    cases.push_back(
        {"product over the limit", wheel, {"AV", "S", "↓", "S", "x", "A♦"}, {"12345678901", "98765432109"}});
    cases.push_back({"negative product over the limit",
                     wheel,
                     {"AV", "S", "↓", "S", "x", "A♦"},
                     {"-999999999999", "99999999999"}});
    cases.push_back(
        {"sum over the limit", wheel, {"AV", "S", "↓", "S", "+", "A♦"}, {"9999999999999999999999", "1"}});
    cases.push_back({"difference over the limit",
                     wheel,
                     {"AV", "S", "↓", "S", "-", "A♦"},
                     {"-9999999999999999999999", "1"}});
    cases.push_back({"division by zero", wheel, {"AV", "S", "↓", "S", "÷", "A♦"}, {"5", "0"}});
    cases.push_back(
        {"exchange of a wide A", wheel, {"AV", "S", "↓", "S", "x", "B↨", "B♦"}, {"12345678901", "1000000"}});
  }
  ExpectSameOutput(cases);
}

TEST(QBasicEquivalence, Constants) {
  std::vector<Case> cases;
  for (int wheel : kWheels) {
    for (const char* value : {"26.4", "-26.4", "0.5", "12345678901", "-0.0000000001", "7", "0", "-3"}) {
      cases.push_back({std::string("constant ") + value,
                       wheel,
                       With(With({"AV"}, ConstantSteps(value)), {"M♦", "↓", "A♦", "S", "+", "A♦", "R♦"}),
                       {"-1.5"}});
    }
  }
  ExpectSameOutput(cases);
}

// Each jump from A's value: the step after the jump prints only when it does not jump; the program
// goes round again from AV for the next answer.
TEST(QBasicEquivalence, Jumps) {
  std::vector<Case> cases;
  for (int wheel : kWheels) {
    for (const char* letter : {"V", "W", "Y", "Z"}) {
      for (const char* prefix : {"", "/", "C", "C/", "D", "D/", "R", "R/"}) {
        const std::string jump = std::string(prefix) + letter;
        const std::string reference(ReferenceForJump(jump));
        Lines listing = {"AV", "S", "↓", jump, "A♦"};
        if (reference != "AV") listing.push_back(reference);
        listing = With(listing, {"M♦", "V"});
        cases.push_back({jump, wheel, listing, {"0.004", "-0.001", "7"}});
      }
    }
  }
  ExpectSameOutput(cases);
}

// The README's list of what the translation does otherwise than the machine: each example prints
// on both sides what the README says it prints.
TEST(QBasicEquivalence, DocumentedDifferencesPrintAsTheReadmeSays) {
  struct Documented {
    const char* rule;
    int wheel;
    Lines listing;
    Lines answers;
    Lines machine;
    Lines translation;  // a line "[QBasic: ..." need only begin as given
  };
  Lines long_program = {"AV", "S", "F↑", "F♦"};
  long_program.insert(long_program.end(), 45, "↑");
  const std::vector<Documented> examples = {
      {"overflow test of +",
       0,
       {"AV", "S", "↓", "S", "+", "A♦"},
       {"9999999999999999999999", "10001"},
       {"Errore: 2"},
       {"10000000000000000010000 A♦"}},
      {"#INPUT without its zeros in front", 2, {"#INPUT", "AV", "M♦"}, {"0012"}, {"0012  ♦"}, {"12  ♦"}},
      {"#INPUT without its zero after the point",
       2,
       {"#INPUT", "AV", "B/↑", "B/♦"},
       {"-1234567890.20"},
       {"Errore: 1"},
       {"-1234567890.20 b♦"}},
      {"constant of M's value",
       2,
       {"AV", "S", "B/↑", "S", "↓", "x", "Rx", "A/↑", "D/S", "B↑", "B♦"},
       {"5", "0"},
       {"0.00 B♦"},
       {"Errore: 1"}},
      {"planted jump", 2, {"AV", "A/↑", "DV", "D↑", "M♦"}, {}, {"┬  ♦"}, {"0  ♦"}},
      {"more than one /", 2, {"AV", "S", "A//+", "A♦"}, {"5"}, {"0.00 A♦"}, {"[QBasic: Syntax error"}},
      {"long program", 2, long_program, {"5"}, {"F♦"}, {"5.00 F♦"}},
      {"reference step twice", 2, {"AV", "BV", "A♦", "BV"}, {}, {"0.00 A♦"}, {"[QBasic: Duplicate label BV"}},
      {"reference step missing",
       2,
       {"AV", "CV", "A♦"},
       {},
       {"Errore: 4"},
       {"[QBasic: Label not defined: BV"}},
  };
  const auto trimmed = [](const Lines& lines) {
    Lines out;
    for (const std::string& line : lines) {
      const std::string utf8 = p101data::Cp437ToUtf8(TrimRight(line));
      out.push_back(utf8.substr(std::min(utf8.find_first_not_of(' '), utf8.size())));
    }
    return out;
  };
  for (const Documented& example : examples) {
    test_support::DataWorkingDirectory working("p101-qbasic");
    const Case c{example.rule, example.wheel, example.listing, example.answers};
    const Translated translated = Translate(c);
    EXPECT_EQ(trimmed(MachineRun(c.wheel).Run(c, Loading::kKeys)), example.machine) << example.rule;
    const Lines qbasic = trimmed(RunTranslation(translated, c));
    ASSERT_EQ(qbasic.size(), example.translation.size()) << example.rule << ": " << Join(qbasic, " | ");
    for (std::size_t i = 0; i < qbasic.size(); ++i) {
      const std::string& expected = example.translation[i];
      EXPECT_TRUE(expected.starts_with("[QBasic:") ? qbasic[i].starts_with(expected) : qbasic[i] == expected)
          << example.rule << ": " << qbasic[i];
    }
    // Only a step with more than one "/" has no table line.
    Lines doubled;
    std::copy_if(c.listing.begin(), c.listing.end(), std::back_inserter(doubled),
                 [](const std::string& step) { return step.find("//") != std::string::npos; });
    EXPECT_EQ(translated.untranslated, doubled) << example.rule;
  }
}

}  // namespace
