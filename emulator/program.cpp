// Program memory: recording steps.
#include <string>

#include "emulator/emulator.h"
#include "emulator/step_notation.h"

void Emulator::RecordStep() {
  Machine& m = machine_;
  m.InstructionPointer = static_cast<int16_t>(m.InstructionPointer + 1);
  if (m.InstructionPointer <= 120) {
    m.ProgramMemory[m.InstructionPointer] = m.PendingInstruction;
    std::string text = m.PendingInstruction.size() == 1 ? "M" + m.PendingInstruction
                                                        : ListingInstructionText(m.PendingInstruction);
    const int blanks = 4 - static_cast<int>(text.size());
    SetTapeLine(ZeroPad(m.InstructionPointer, 3) +
                std::string(blanks > 0 ? static_cast<std::size_t>(blanks) : 0, ' ') + text);
    PrintTapeLine(m.TapeLine, 0, 0);
  } else {
    ErrorLamp(true);
    m.RecordProgramSwitch = "OFF";
  }
  m.PendingInstruction.clear();
}
