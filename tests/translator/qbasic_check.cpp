/*
 * Carries out the QBasic check that the header declares. MachineRun drives the headless emulator
 * by clicking keys found through its click map and collecting the tape lines printed after each
 * start. Translate runs the listing through the translator and sets the wheel in the source, and
 * RunTranslation runs that source in the test interpreter. The comparison helpers line the two
 * outputs up. Both sides can record arrivals: the machine's when StepBegun finds a step beginning,
 * and QBasic's when an executed source line falls among the step lines that begin at
 * FirstStepLine.
 */
#include "qbasic_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "cp437.h"
#include "emulator/step_notation.h"
#include "platform/files/files.h"
#include "platform/runtime_error.h"
#include "qbasic_interpreter.h"
#include "support/files.h"
#include "translator/translation.h"

namespace qbasic_check {

namespace {

using p101data::Utf8ToCp437;

// Passes the emulator gets after each start; a run still going when they are used up is reported
// with kStillRunning.
constexpr int kPassLimit = 200000;
constexpr char kTapeFile[] = "p101tape.prn";
// A tape line: 28 characters and CR LF.
constexpr std::uintmax_t kTapeLineBytes = 30;

// Counts whole tape lines from the file size, so a 90-byte tape is 3 lines; a tape not yet
// written, as after the constructor removes it, counts 0.
std::size_t TapeLineCount() {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(kTapeFile, error);
  return error ? 0 : static_cast<std::size_t>(size / kTapeLineBytes);
}

// The step that the next pass of a run begins, or 0 when the pass goes on inside a step.
int StepBegun(const Machine& m) {
  // Moves past every step whose characters are used up to the first character of the next step:
  // pointer 5 at position 3 of a 2-character step becomes step 6 at position 1. Only position 1 of
  // a non-empty step among 1 to 120 counts as a beginning.
  int step = m.InstructionPointer;
  int position = m.StepCharPosition;
  while (step >= 1 && step <= 120 && !m.ProgramMemory[step].empty() &&
         position > static_cast<int>(m.ProgramMemory[step].size())) {
    ++step;
    position = 1;
  }
  return step >= 1 && step <= 120 && position == 1 && !m.ProgramMemory[step].empty() ? step : 0;
}

// The source line of step 1: after the first library and the empty line.
int FirstStepLine() { return static_cast<int>(test_support::ReadCrLfLines("p101lib.001").size()) + 2; }

}  // namespace

std::string Join(const Lines& lines, const char* separator) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : separator) + line;
  return text;
}

// --- The machine ---

MachineRun::MachineRun(int wheel) {
  // A fresh tape: a working directory may serve many runs.
  std::filesystem::remove(kTapeFile);
  test_support::WriteCrLfLines("p101.inf", {" " + std::to_string(wheel) + " ", "OFF", "OFF", "UNLOCK"});
  host_.SetCommandLine("/NODEBUG");
  emulator_.StartUp();
  Click('t');  // the first "t" after power-on opens the gate
}

Lines MachineRun::Run(const Case& c, Loading loading, std::vector<MachineArrival>* trace,
                      const std::function<void(Machine&)>& adjust,
                      const std::function<void(Machine&, int)>& at_step) {
  Machine& m = emulator_.machine();
  // With kKeys the steps are clicked between two presses of 'r', which switch recording on and
  // off; with kPlace they go straight into steps 1 upward. Either way, entries that start with '#'
  // are skipped, so "#INPUT" never becomes a machine step.
  if (loading == Loading::kKeys) {
    Click('r');
    for (const std::string& step : c.listing) {
      if (step.front() == '#') continue;
      // The letter M of M♦, M* and M↨ is no key: the operation alone records it.
      for (char key : Utf8ToCp437(step.size() > 1 && step.front() == 'M' ? step.substr(1) : step)) Click(key);
    }
    Click('r');
  } else {
    int step = 0;
    for (const std::string& text : c.listing) {
      if (text.front() != '#') m.ProgramMemory[++step] = Utf8ToCp437(text);
    }
    m.ProgramLength = static_cast<int16_t>(step);
  }
  std::size_t next_answer = 0;
  // Later answers are keyed each time the run waits at an S, each followed by S to go on, until
  // the answers run out or the run stops in another way.
  if (c.listing.front() == "#INPUT") KeyNumber(c.answers.at(next_answer++));
  if (adjust) adjust(m);
  Lines printed;
  Start('V', printed, trace, at_step);
  while (next_answer < c.answers.size() && Waiting()) {
    KeyNumber(c.answers[next_answer++]);
    Start('S', printed, trace, at_step);
  }
  // These endings are appended in the same order and form as RunTranslation appends them for
  // QBasic.
  if (m.ErrorState != 0) printed.push_back("Errore: " + std::to_string(m.ErrorState) + " ");
  if (m.Running != kFalse) printed.push_back(kStillRunning);
  if (Waiting()) printed.push_back(kWaiting);
  return printed;
}

void MachineRun::Click(char code) {
  const Machine& m = emulator_.machine();
  // The first of rows 1 to 25 of the click map that holds the code gives the row, and the place of
  // the code in that row gives the 1-based column. The emulator then passes until the scripted
  // mouse input is used up or the emulator ends.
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
void MachineRun::KeyNumber(const std::string& number) {
  // "-3" clicks N, then 3.
  for (char key : number) Click(key == '-' ? 'N' : key);
}

// The manual key prints a line of its own; the run's lines follow it.
void MachineRun::Start(char key, Lines& printed, std::vector<MachineArrival>* trace,
                       const std::function<void(Machine&, int)>& at_step) {
  Click(key);
  // Counted after the key's click, so the line that the manual key prints is left out of the run's
  // lines.
  const std::size_t first = TapeLineCount();
  Machine& m = emulator_.machine();
  steps_begun_ = 0;
  for (int pass = 0; pass < kPassLimit && m.Running != kFalse; ++pass) {
    const int step = StepBegun(m);
    // Read by Waiting: a start that began no step has not stopped at an S.
    steps_begun_ += step != 0;
    if (at_step && step != 0) at_step(m, step);
    if (trace != nullptr && step != 0) {
      MachineArrival arrival;
      arrival.step = step;
      // The register set is copied as it stands, then the last slot takes R's hidden part; printed
      // counts the lines of earlier starts plus the tape lines of this start so far.
      std::copy(m.RegisterSet.begin(), m.RegisterSet.end(), arrival.registers.begin());
      arrival.registers[kRegisters - 1] = m.RegisterRExtension;
      arrival.printed = printed.size() + TapeLineCount() - first;
      trace->push_back(arrival);
    }
    emulator_.Pass();
  }
  const Lines tape = test_support::ReadCrLfLines(kTapeFile);
  printed.insert(printed.end(), tape.begin() + static_cast<std::ptrdiff_t>(first), tape.end());
}

// Stopped by an S step: the run waits for a number. A start that ran no step (after an S on the
// last step of the memory) has not stopped at an S.
bool MachineRun::Waiting() const {
  const Machine& m = emulator_.machine();
  const std::string& step = m.FetchedStep;
  // The fetched step has to end in S, but RS does not count as a stop.
  return m.Running == kFalse && m.ErrorState == 0 && steps_begun_ > 0 && !step.empty() &&
         step.back() == 'S' && step != "RS";
}

// --- The translation ---

Translated Translate(const Case& c) {
  Lines listing;
  // Entries are converted to CP437 as they are written for the translator; the callback's step
  // numbers start at 1 and pick out the original UTF-8 entry.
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
    // A run-time error is recorded by its number among the untranslated entries, so a comparison
    // shows it.
    result.untranslated.push_back("translator error " + std::to_string(failure.number));
  }
  // The output is closed here also after a failure, before CASE.BAS is read back.
  files.Close(translator::kOutputFile);
  result.source = test_support::ReadFile("CASE.BAS");
  result.first_step_line = FirstStepLine();
  // The wheel is set where the first library assigns W%, as a user sets it.
  const std::size_t wheel = result.source.find("\nW% = ");
  // Only a line that begins "W% = " is changed: whatever follows up to the line end becomes the
  // case's wheel, so "W% = 2" with wheel 4 reads "W% = 4".
  if (wheel != std::string::npos) {
    const std::size_t value = wheel + 6;
    result.source.replace(value, result.source.find_first_of("\r\n", value) - value, std::to_string(c.wheel));
  }
  return result;
}

Lines RunTranslation(const Translated& translated, const Case& c, std::vector<QBasicArrival>* trace) {
  // QBasic variable stems in the order of kRegisterNames; each is read as a number with "#" and as
  // text with "$", and R's hidden part is RX.
  static constexpr std::array<const char*, kRegisters> kNames = {"M", "A",  "R", "B",  "B2", "C",  "C2",
                                                                 "D", "D2", "E", "E2", "F",  "F2", "RX"};
  const int steps = static_cast<int>(c.listing.size());
  qbasic::LineObserver observer;
  if (trace != nullptr) {
    observer = [&](int line, std::size_t printed, const qbasic::ModuleVariables& variables) {
      const int step = line - translated.first_step_line + 1;
      if (step < 1 || step > steps) return;
      QBasicArrival arrival;
      arrival.step = step;
      for (std::size_t i = 0; i < kRegisters; ++i) {
        arrival.registers[i] = variables.NumberOf(std::string(kNames[i]) + "#");
        arrival.texts[i] = variables.TextOf(std::string(kNames[i]) + "$");
      }
      arrival.printed = printed;
      trace->push_back(arrival);
    };
  }
  const qbasic::RunResult run = qbasic::Run(translated.source, c.answers, 2'000'000, observer);
  Lines printed = run.lines;
  // kOutOfInput and kTooLong get the same markers as a machine run that waits at S or passes its
  // limit, so the two endings compare line for line.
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
  // A line of blanks becomes empty: find_last_not_of gives npos, and npos + 1 wraps to 0.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

bool SameLine(const Lines& machine, const Lines& qbasic, std::size_t i) {
  // A line missing on either side never matches, so SameOutput, which runs to the longer length,
  // fails on any extra line.
  return i < machine.size() && i < qbasic.size() && TrimRight(machine[i]) == TrimRight(qbasic[i]);
}

bool SameOutput(const Lines& machine, const Lines& qbasic) {
  for (std::size_t i = 0; i < std::max(machine.size(), qbasic.size()); ++i) {
    if (!SameLine(machine, qbasic, i)) return false;
  }
  return true;
}

std::string Shown(const Lines& lines, const Lines& machine, const Lines& qbasic) {
  std::ostringstream text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text << "    [" << p101data::Cp437ToUtf8(lines[i]) << "]" << (SameLine(machine, qbasic, i) ? "" : " <>")
         << "\n";
  }
  return text.str();
}

// For "12.5": '1' is first and gets D, '2' comes before the point and gets "R/", '5' is last but
// the value is not whole and gets "R". Each step is put in front, giving A/↑, R5, R/2, D1 (digit
// codes shown as digits). "-3" gives A/↑ and E/3.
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
  steps.insert(steps.end(), digits.begin(), digits.end());
  return steps;
}

}  // namespace qbasic_check
