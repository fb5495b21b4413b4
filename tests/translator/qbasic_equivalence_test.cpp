// A translated listing must print what the same listing prints on the emulator. Each case records
// the listing on a headless emulator, starts it with V at its reference step AV, answers its S
// stops and reads the tape; the same listing goes through the translator with the real table and
// libraries of data/, and the QBasic runs in the test interpreter with the same answers.
//
// What is compared: the lines the run prints (the emulator's tape lines from the start of the run,
// without the lines that the manual V and S keys print, which stand for QBasic's INPUT echo), then
// how the run ended: "Errore: n " for a red lamp (the form QBasic's Fault prints and the debug file
// uses), "[waiting at S]" when it stopped for a number no answer was left for, "[still running]".
// Lines are compared without trailing blanks (the empty line of /♦ is 28 blanks on the tape). A
// numeric line may differ in its number only where QBasic's doubles fall short of the machine's 22
// digits: see SameUpToSixteenDigits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cp437.h"
#include "emulator/emulator.h"
#include "emulator/step_notation.h"
#include "platform/files.h"
#include "platform/runtime_error.h"
#include "platform/scripted_host.h"
#include "qbasic_interpreter.h"
#include "support/files.h"
#include "support/temp_directory.h"
#include "translator/translation.h"

namespace {

using Lines = std::vector<std::string>;
using p101data::Utf8ToCp437;

constexpr char kWaiting[] = "[waiting at S]";
constexpr char kStillRunning[] = "[still running]";
constexpr int kPassLimit = 200000;

// A listing (one step per entry, written in UTF-8), the decimal wheel and the answers to its S
// stops in order ("" answers with no number keyed). A first entry "#INPUT" keys the first answer
// before V on the machine, as a number keyed before V starts the example cards.
struct Case {
  std::string name;
  int wheel;
  Lines listing;
  Lines answers;
};

std::string Join(const Lines& lines, const char* separator) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : separator) + line;
  return text;
}

// --- The machine ---

class MachineRun {
 public:
  explicit MachineRun(int wheel) {
    test_support::WriteCrLfLines("p101.inf", {" " + std::to_string(wheel) + " ", "OFF", "OFF", "UNLOCK"});
    emulator_.StartUp();
    Click('t');  // the first "t" after power-on opens the gate
  }

  Lines Run(const Case& c) {
    Click('r');
    for (const std::string& step : c.listing) {
      if (step.front() == '#') continue;
      // The letter M of M♦, M* and M↨ is no key: the operation alone records it.
      for (char key : Utf8ToCp437(step.size() > 1 && step.front() == 'M' ? step.substr(1) : step)) Click(key);
    }
    Click('r');
    std::size_t next_answer = 0;
    if (c.listing.front() == "#INPUT") KeyNumber(c.answers.at(next_answer++));
    Lines printed;
    Start('V', printed);
    while (next_answer < c.answers.size() && Waiting()) {
      KeyNumber(c.answers[next_answer++]);
      Start('S', printed);
    }
    const Machine& m = emulator_.machine();
    if (m.ErrorState != 0) printed.push_back("Errore: " + std::to_string(m.ErrorState) + " ");
    if (m.Running != kFalse) printed.push_back(kStillRunning);
    if (Waiting()) printed.push_back(kWaiting);
    return printed;
  }

 private:
  void Click(char code) {
    const Machine& m = emulator_.machine();
    for (int row = 1; row <= 25; ++row) {
      const std::size_t at = m.ClickMap[static_cast<std::size_t>(row)].find(code);
      if (at == std::string::npos) continue;
      host_.PushMouse(row, static_cast<int>(at) + 1, 1, 1);
      do {
        emulator_.Pass();
      } while (!host_.ScriptDone() && !emulator_.Ended());
      return;
    }
    ADD_FAILURE() << "no key carries the code " << code;
  }

  // A negative number is keyed with its digits and N.
  void KeyNumber(const std::string& number) {
    for (char key : number) Click(key == '-' ? 'N' : key);
  }

  // The manual key prints a line of its own; the run's lines follow it.
  void Start(char key, Lines& printed) {
    Click(key);
    const std::size_t first = test_support::ReadCrLfLines("p101tape.prn").size();
    for (int pass = 0; pass < kPassLimit && emulator_.machine().Running != kFalse; ++pass) emulator_.Pass();
    const Lines tape = test_support::ReadCrLfLines("p101tape.prn");
    printed.insert(printed.end(), tape.begin() + static_cast<std::ptrdiff_t>(first), tape.end());
  }

  // Stopped by an S step: the run waits for a number.
  bool Waiting() const {
    const Machine& m = emulator_.machine();
    const std::string& step = m.FetchedStep;
    return m.Running == kFalse && m.ErrorState == 0 && !step.empty() && step.back() == 'S' && step != "RS";
  }

  platform::ScriptedHost host_;
  Emulator emulator_{host_};
};

// --- The translation ---

struct Translated {
  std::string source;
  Lines untranslated;  // the steps written as "Voce non trovata!"
};

Translated Translate(const Case& c) {
  Lines listing;
  for (const std::string& step : c.listing) listing.push_back(Utf8ToCp437(step));
  test_support::WriteCrLfLines("CASE.TXT", listing);
  platform::Files files;
  translator::Translation translation(files);
  Translated result;
  try {
    translation.LoadTranslationTable();
    translation.ReadListing("CASE.TXT");
    translation.WriteTranslation("CASE.BAS",
                                 [&](int step) { result.untranslated.push_back(c.listing.at(step - 1)); });
  } catch (const platform::RuntimeError& failure) {
    result.untranslated.push_back("translator error " + std::to_string(failure.number));
  }
  files.Close(translator::kOutputFile);
  result.source = test_support::ReadFile("CASE.BAS");
  // The wheel is set where the first library assigns W%, as a user sets it.
  const std::size_t wheel = result.source.find("\nW% = ");
  if (wheel != std::string::npos) {
    const std::size_t value = wheel + 6;
    result.source.replace(value, result.source.find_first_of("\r\n", value) - value, std::to_string(c.wheel));
  }
  return result;
}

Lines RunTranslation(const Translated& translated, const Case& c) {
  const qbasic::RunResult run = qbasic::Run(translated.source, c.answers);
  Lines printed = run.lines;
  switch (run.ending) {
    case qbasic::Ending::kOutOfInput:
      printed.push_back(kWaiting);
      break;
    case qbasic::Ending::kTooLong:
      printed.push_back(kStillRunning);
      break;
    case qbasic::Ending::kError:
      printed.push_back("[QBasic: " + run.error + "]");
      break;
    default:
      break;
  }
  return printed;
}

// --- Comparison ---

std::string TrimRight(std::string line) {
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// A tape line cut into its number and what follows it.
struct NumberLine {
  bool negative = false;
  std::string integer;   // the digits before the point
  std::string fraction;  // the digits after it
  std::string rest;
};

std::optional<NumberLine> SplitNumber(const std::string& line) {
  NumberLine n;
  std::size_t i = line.find_first_not_of(' ');
  if (i == std::string::npos) return std::nullopt;
  if (line[i] == '-') {
    n.negative = true;
    ++i;
  }
  bool point = false;
  for (; i < line.size() && (std::isdigit(static_cast<unsigned char>(line[i])) || line[i] == '.'); ++i) {
    if (line[i] == '.') {
      if (point) break;
      point = true;
    } else {
      (point ? n.fraction : n.integer) += line[i];
    }
  }
  if (n.integer.empty() && n.fraction.empty()) return std::nullopt;
  n.rest = line.substr(i);
  return n;
}

// The digit text one unit greater in its last place (longer when all its digits were 9).
std::string Increment(std::string digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return digits;
    }
    digits[i] = '0';
  }
  return "1" + digits;
}

// QBasic's doubles carry 16 significant digits where the machine carries 22. Two lines agree when
// they are equal, or when the machine's number shows more than 16 digits from its first non-zero
// one and the lines have the same length, the numbers the same sign and the same text after them,
// and the numbers, aligned on their points and cut after the machine's 16th significant digit,
// differ by at most one unit in that digit. A number of 16 digits or fewer must be printed exactly.
bool SameUpToSixteenDigits(const std::string& machine_line, const std::string& qbasic_line) {
  if (machine_line == qbasic_line) return true;
  std::optional<NumberLine> m = SplitNumber(machine_line);
  std::optional<NumberLine> q = SplitNumber(qbasic_line);
  if (!m || !q || machine_line.size() != qbasic_line.size() || m->negative != q->negative ||
      m->rest != q->rest) {
    return false;
  }
  const std::string shown = m->integer + m->fraction;
  if (shown.size() - std::min(shown.find_first_not_of('0'), shown.size()) <= 16) return false;
  const std::size_t integer = std::max(m->integer.size(), q->integer.size());
  const std::size_t fraction = std::max(m->fraction.size(), q->fraction.size());
  const auto aligned = [&](const NumberLine& n) {
    return std::string(integer - n.integer.size(), '0') + n.integer + n.fraction +
           std::string(fraction - n.fraction.size(), '0');
  };
  const std::string machine = aligned(*m);
  const std::size_t kept = machine.find_first_not_of('0') + 16;
  const std::string a = machine.substr(0, kept);
  const std::string b = aligned(*q).substr(0, kept);
  return a == b || Increment(a) == b || Increment(b) == a;
}

bool SameLine(const Lines& machine, const Lines& qbasic, std::size_t i) {
  return i < machine.size() && i < qbasic.size() &&
         SameUpToSixteenDigits(TrimRight(machine[i]), TrimRight(qbasic[i]));
}

bool SameOutput(const Lines& machine, const Lines& qbasic) {
  for (std::size_t i = 0; i < std::max(machine.size(), qbasic.size()); ++i) {
    if (!SameLine(machine, qbasic, i)) return false;
  }
  return true;
}

// The lines in brackets, each one that differs from the other side's line marked with "<>".
std::string Shown(const Lines& lines, const Lines& machine, const Lines& qbasic) {
  std::ostringstream text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text << "    [" << p101data::Cp437ToUtf8(lines[i]) << "]" << (SameLine(machine, qbasic, i) ? "" : " <>")
         << "\n";
  }
  return text.str();
}

// Cases whose printed values depend on digits past the 16 a double holds: a remainder at wheel 15
// computed from a quotient or root of more than 16 digits, and a quotient wider than the print mask
// that the machine prints with all its digits. They must still print as many lines and end the same
// way; that they differ is checked too, so the list cannot go stale.
struct Named {
  const char* name;
  int wheel;
};
constexpr Named kBeyondSixteenDigits[] = {
    {"B÷", 15}, {"D÷", 15}, {"F÷", 15}, {"C/÷", 15}, {"E/÷", 15}, {"R√", 15},  {"B√", 15},
    {"D√", 15}, {"E√", 15}, {"F√", 15}, {"C/√", 15}, {"D/√", 15}, {"E/√", 15}, {"RS", 15},
};

// How a run ended: its last line when that says so ("Errore: n ", "[waiting at S]", ...).
std::string EndingOf(const Lines& lines) {
  if (lines.empty()) return "";
  const std::string& last = lines.back();
  return last.starts_with('[') || last.starts_with("Errore:") ? last : "";
}

bool BeyondSixteenDigits(const Case& c) {
  return std::any_of(std::begin(kBeyondSixteenDigits), std::end(kBeyondSixteenDigits),
                     [&](const Named& n) { return c.name == n.name && c.wheel == n.wheel; });
}

// Runs every case both ways and reports each one whose output differs, with both outputs.
void ExpectSameOutput(const std::vector<Case>& cases) {
  int mismatches = 0;
  for (const Case& c : cases) {
    test_support::DataWorkingDirectory working("p101-qbasic");
    const Translated translated = Translate(c);
    const Lines qbasic = RunTranslation(translated, c);
    const Lines machine = MachineRun(c.wheel).Run(c);
    const bool same = SameOutput(machine, qbasic) && translated.untranslated.empty();
    if (BeyondSixteenDigits(c)) {
      EXPECT_FALSE(same) << c.name << " (wheel " << c.wheel
                         << ") now prints as the machine: take it off the list";
      EXPECT_EQ(machine.size(), qbasic.size()) << c.name << " (wheel " << c.wheel << ")";
      EXPECT_EQ(EndingOf(machine), EndingOf(qbasic)) << c.name << " (wheel " << c.wheel << ")";
      continue;
    }
    if (same) continue;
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

// The steps of a program constant for the value, least significant digit first, as the machine's
// encoder prints them: the first digit carries the sign letter D or E, a digit followed by the
// point (or the last digit of a whole number) the mark "/".
Lines ConstantSteps(const std::string& value) {
  const bool negative = value.front() == '-';
  const std::string x = negative ? value.substr(1) : value;
  const bool whole = x.find('.') == std::string::npos;
  Lines steps = {"A/↑"};
  Lines digits;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i] == '.') continue;
    std::string step = i == 0 ? (negative ? "E" : "D") : "R";
    if ((i + 1 < x.size() && x[i + 1] == '.') || (i + 1 == x.size() && whole)) step += "/";
    step += p101data::Cp437ToUtf8(std::string(1, ConstantDigitCode(x[i])));
    digits.insert(digits.begin(), step);
  }
  return With(steps, digits);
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

}  // namespace
