// Program memory: recording steps, the Record and Print Program switches, stop and start, "RS",
// jumps and reference steps, and the program listing.
#include <algorithm>
#include <string>
#include <utility>

#include "decimal/decimal.h"
#include "emulator/emulator.h"
#include "emulator/step_notation.h"

namespace {

// Steps are numbered 1 to 120: every loop over program memory runs from 1 up to this value.
constexpr int kLastStep = 120;
// Lies outside the step range 1 to 120, so Jump can tell a failed search from any real step.
constexpr int16_t kNotFound = 999;
// "RS" empties the register areas of D and D/ from this step on.
constexpr int kRegisterAreaD = 97;

// The listing line of a step: its number, blanks up to four characters of instruction, the text.
std::string ListingLine(int step, const std::string& text) {
  // Texts of four or more characters get no blanks rather than a negative count; a two-character
  // text such as "AV" gets two blanks after the step number.
  const int blanks = 4 - static_cast<int>(text.size());
  return ZeroPad(step, 3) + std::string(blanks > 0 ? static_cast<std::size_t>(blanks) : 0, ' ') + text;
}

}  // namespace

// Stores the pending instruction in the step after the pointer and lists it. A single-key
// instruction "V" is stored as "V" but listed as "MV". Past step 120 the step is dropped, the
// error lamp lights and recording turns off. The pending instruction is cleared either way.
void Emulator::RecordStep() {
  Machine& m = machine_;
  // The pointer moves before the store, so it always names the last recorded step;
  // RecordProgramKey's start values of 0 and 72 make recording begin at step 1 or 73.
  m.InstructionPointer = static_cast<int16_t>(m.InstructionPointer + 1);
  if (m.InstructionPointer <= kLastStep) {
    m.ProgramMemory[m.InstructionPointer] = m.PendingInstruction;
    const std::string text = m.PendingInstruction.size() == 1 ? "M" + m.PendingInstruction
                                                              : ListingInstructionText(m.PendingInstruction);
    SetTapeLine(ListingLine(m.InstructionPointer, text));
    PrintTapeLine(m.TapeLine, 0, 0);
  } else {
    ErrorLamp(true);
    m.RecordProgramSwitch = "OFF";
  }
  m.PendingInstruction.clear();
}

void Emulator::RecordProgramKey() {
  Machine& m = machine_;
  if (m.RecordProgramSwitch == "OFF") {
    m.RecordProgramSwitch = "ON";
    m.InstructionPointer = 0;
    // With Print Program on, recording begins at step 73.
    if (m.PrintProgramOn != kFalse) m.InstructionPointer = 72;
  } else {
    m.RecordProgramSwitch = "OFF";
    // After recording steps 1 to 10 the pointer is 10, which becomes the program's length.
    m.ProgramLength = m.InstructionPointer;
  }
  StatusPanel();
}

void Emulator::PrintProgramKey() {
  Machine& m = machine_;
  if (m.PrintProgramSwitch == "OFF") {
    m.PrintProgramSwitch = "ON";
    // A listing started here begins at the step the pointer currently names.
    m.ListingPointer = m.InstructionPointer;
  } else {
    m.PrintProgramSwitch = "OFF";
  }
  StatusPanel();
}

void Emulator::StartStopKey() {
  Machine& m = machine_;
  if (m.PendingInstruction == "R") {
    m.PendingInstruction = "RS";
    if (m.RecordProgramOn != kFalse) {
      RecordStep();
      return;
    }
    // "RS" exchanges R with D and R's extension with D/ rather than copying one into the other.
    std::swap(m.R(), m.RegisterSet[kRegD]);
    std::swap(m.RegisterRExtension, m.RegisterSet[kRegDSlash]);
    std::string none;
    AddInstructionTime(12, none, m.DecimalWheel);
    // A program that reaches step 97 is cut to 96 steps. For example, a length of 110 becomes 96,
    // and steps 97 to 120 are emptied.
    if (m.ProgramLength >= kRegisterAreaD) {
      m.ProgramLength = kRegisterAreaD - 1;
      for (int step = kRegisterAreaD; step <= kLastStep; ++step) m.ProgramMemory[step].clear();
    }
    // When stopped, "RS" is printed on the tape; during a run it only moves to the next step.
    if (m.Running != kTrue) {
      SetTapeLine("RS");
      PrintTapeLine(m.TapeLine, 0, 0);
    } else {
      MoveToNextStep();
    }
    FinishInstruction();
    return;
  }

  // With recording on, any prefix already pending is kept, so the recorded text is that prefix
  // followed by "S".
  m.PendingInstruction += 'S';
  if (m.RecordProgramOn != kFalse) {
    RecordStep();
    return;
  }
  m.PendingInstruction = "S";
  if (m.Running != kTrue) {
    SetTapeLine(m.M() + "  S");
    PrintTapeLine(m.TapeLine, 0, 0);
  } else {
    MoveToNextStep();
  }
  // Running flips between stopped and running by bitwise complement.
  m.Running = static_cast<int16_t>(~m.Running);
  // A run that starts with no character position begins at the first character of its step.
  if (m.Running != kFalse && m.StepCharPosition == 0) m.StepCharPosition = 1;
  FinishInstruction();
}

// RunPass reads the step from StepCharPosition, so resetting it to 1 makes the next step start at
// its first character.
void Emulator::MoveToNextStep() {
  machine_.StepCharPosition = 1;
  machine_.InstructionPointer = static_cast<int16_t>(machine_.InstructionPointer + 1);
}

void Emulator::JumpKey() {
  Machine& m = machine_;
  m.PendingInstruction += m.KeyCode;
  if (m.RecordProgramOn != kFalse) {
    RecordStep();
    return;
  }

  if (m.PrintProgramOn != kFalse) {
    // Lists the program part that begins at the lone reference step of this letter.
    const std::string reference = "A" + m.KeyCode;
    // Starts past the last step, so a letter with no reference step leaves ProgramLister printing
    // only its closing line.
    m.ListingPointer = kLastStep + 1;
    for (int step = 1; step <= kLastStep; ++step) {
      if (m.ProgramMemory[step] == reference) {
        m.ListingPointer = static_cast<int16_t>(step);
        break;
      }
    }
    ProgramLister();
    FinishInstruction();
    return;
  }

  // The whole pending text decides the case: "V" is a jump, "/V" a conditional jump, "AV" a
  // reference step.
  switch (ClassifyJumpText(m.PendingInstruction)) {
    case JumpKind::kJump:
      Jump(m.InstructionComplete != kTrue);
      break;
    case JumpKind::kConditionalJump: {
      // A loses its leading blanks and is normalised for good; the comparison rewrites it too.
      std::string& a = m.A();
      a.erase(0, std::min(a.find_first_not_of(' '), a.size()));
      DecimalNormalize(a);
      std::string zero = "0";
      // Only A greater than zero jumps. An A of "  -3" becomes "-3" and execution goes on at the
      // next step.
      if (DecimalGreater(a, zero)) {
        Jump(false);
      } else {
        MoveToNextStep();
      }
      break;
    }
    case JumpKind::kReference:
      // Reaching a reference step during a run does nothing but step on.
      if (m.Running == kTrue) MoveToNextStep();
      break;
  }

  FinishTimedInstruction(11);
}

// Sets the pointer to the reference step, then moves one past it. For example, "V" finds "AV" at
// step 12 and goes on at step 13. If no reference is found, the pointer is restored and the run
// stops; FindReference has already lit the error lamp. From a stop, the jump is printed and the
// run starts.
void Emulator::Jump(bool show_m) {
  Machine& m = machine_;
  const int16_t saved = m.InstructionPointer;
  const std::string_view reference = ReferenceForJump(m.PendingInstruction);
  // A jump text outside the table (a doubled "/") searches nothing and goes on as found.
  if (!reference.empty()) m.InstructionPointer = FindReference(std::string(reference));
  if (m.InstructionPointer == kNotFound) {
    m.InstructionPointer = saved;
    m.Running = kFalse;
    return;
  }
  if (m.Running != kTrue) {
    SetTapeLine(show_m ? OperandLine(m.M()) : m.PendingInstruction);
    PrintTapeLine(m.TapeLine, 0, 0);
    m.Running = kTrue;
  }
  MoveToNextStep();
}

// Searches only up to the first empty step and returns the first match; steps after a gap are
// never found.
int16_t Emulator::FindReference(const std::string& step) {
  Machine& m = machine_;
  for (int number = 1; number <= kLastStep; ++number) {
    const std::string& text = m.ProgramMemory[number];
    if (text.empty()) break;
    if (text == step) return static_cast<int16_t>(number);
  }
  ErrorLamp(true);
  m.ErrorState = 4;
  return kNotFound;
}

// Prints steps from ListingPointer onward and stops after a step "S" has been printed. At an empty
// step or past step 120, it prints a closing line instead.
void Emulator::ProgramLister() {
  Machine& m = machine_;
  for (;;) {
    if (m.ListingPointer == kLastStep + 1 || m.ProgramMemory[m.ListingPointer].empty()) {
      SetTapeLine(std::string(26, ' ') + "S ");
      PrintTapeLine(m.TapeLine, 0, 0);
      return;
    }
    const std::string step = m.ProgramMemory[m.ListingPointer];
    // A leading "M" is dropped before the shorthand is applied, so "C/V" prints as "cV".
    std::string text = !step.empty() && step[0] == 'M' ? step.substr(1) : step;
    text = ListingInstructionText(text);
    SetTapeLine(ListingLine(m.ListingPointer, text));
    PrintTapeLine(m.TapeLine, 0, 0);
    m.ListingPointer = static_cast<int16_t>(m.ListingPointer + 1);
    if (step == "S") return;
  }
}
