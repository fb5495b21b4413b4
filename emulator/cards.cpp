// Magnetic cards: the card slot writes program memory and the split registers to a card file or
// reads one back, over a picture of a program card, with the card number typed on an on-screen
// keypad. Also the missing-card message and the card index in the text editor.
#include <array>
#include <string>

#include "emulator/emulator.h"
#include "emulator/key_codes.h"

namespace {

using platform::LineEnd;

// The three-digit card number follows this prefix: card 7 reads and writes the prefix plus "007".
constexpr char kCardFilePrefix[] = "schede\\p101card.";
constexpr char kCardPrompt[] = "Num. scheda:     [001-999]";

// The split registers in the order a card holds them.
struct CardRegister {
  std::string_view name;
  int index;
};
// The writer and the reader both walk this order and skip the same registers by
// RegisterFreeForData. A card therefore reads back in line only while the register usage is the
// same as when it was written.
constexpr std::array<CardRegister, 6> kCardRegisters{{
    {"D/", kRegDSlash},
    {"D", kRegD},
    {"E/", kRegESlash},
    {"E", kRegE},
    {"F/", kRegFSlash},
    {"F", kRegF},
}};

// DrawProgramCard prints one string per screen row, from row 1 at column 36.
constexpr std::array<std::string_view, 11> kProgramCard{
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD",
    " \xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC           ",
    " \xDB \xDC\xDC\xDC\xDC\xDC\xDC\xDC \xDB           ",
    " \xDB \xDB     \xDB \xDB OLIVETTI  ",
    " \xDB \xDB     \xDB \xDB programma ",
    " \xDB \xDF\xDF\xDF\xDF\xDF\xDF\xDB\xDF\xDB\xDF\xDF\xDF    101 ",
    " \xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF \xDB PROGRAM   ",
    " \xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF   CARD    ",
    "_______________________",
    "  V  \xDE  W  \xDE  Y  \xDE  Z  ",
    "     \xDE     \xDE     \xDE     ",
};

// KeypadEntry prints one string per row, from row 16 at column 65.
constexpr std::array<std::string_view, 9> kKeypad{
    " \xDA\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xBF ", " \xB3 7 \xB3 8 \xB3 9 \xB3 ",
    " \xC3\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xB4 ", " \xB3 4 \xB3 5 \xB3 6 \xB3 ",
    " \xC3\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xB4 ", " \xB3 1 \xB3 2 \xB3 3 \xB3 ",
    " \xC3\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xB4 ", " \xB3 0 \xB3 CE\xB3 OK\xB3 ",
    " \xC0\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xD9 ",
};

// A card line as a step: leading and trailing blanks dropped, cut at its first "'", its first ":"
// read as the division. Empty for a comment line (empty, or "'" first).
std::string CardStepText(const std::string& line) {
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos || line[first] == '\'') return "";
  // With no "'" in the line, find gives npos, and the length passed still exceeds what is left, so
  // substr takes the rest of the line.
  std::string step = line.substr(first, line.find('\'', first) - first);
  const std::size_t colon = step.find(':');
  if (colon != std::string::npos) step[colon] = kDivide;
  // Cannot empty the step, because its first character is a non-blank.
  step.erase(step.find_last_not_of(' ') + 1);
  return step;
}

}  // namespace

// kScreenCopy is saved before anything is drawn, and kCardScreenCopy after the card picture.
// CardScreenRestore restores them in the reverse order. A write is always finished; a read is
// finished only when it returns true.
void Emulator::CardSlot() {
  MouseFunction(2);
  page_.Save(kScreenCopy);
  PaintAttributes(2, 2, 61, 77, 7);
  DrawProgramCard();
  page_.Save(kCardScreenCopy);
  if (machine_.RecordProgramSwitch == "ON") {
    CardWriter();
    CardFinish();
  } else if (CardReader()) {
    CardFinish();
  }
  CardScreenRestore();
}

void Emulator::DrawCardDialog() {
  DrawDialogBox(machine_.DialogTitle);
  page_.Locate(16, 26);
  page_.Print(kCardPrompt);
}

void Emulator::CardWriter() {
  Machine& m = machine_;
  m.DialogTitle = "SCRITTURA SCHEDA";
  DrawCardDialog();
  // Cancel only empties the entry: once the dialog is shown a card is written.
  do {
    KeypadEntry();
    TakeCardNumber();
  } while (m.CardNumber < 1 || m.CardNumber > 999);
  // Card 42 gives "042".
  m.CardNumberText = ZeroPad(m.CardNumber, 3);
  files_.Open(kTransientFile, kCardFilePrefix + m.CardNumberText, platform::FileMode::kOutput);

  // Steps are written from 1 up to the first empty one. After them comes "#1" when more than 48
  // steps were written, else "#0", and then each register free for data.
  if (m.PrintProgramOn == kFalse) {
    for (int step = 1; step <= 120; ++step) {
      if (m.ProgramMemory[step].empty()) {
        // ProgramLength changes only when an empty slot is met.
        m.ProgramLength = static_cast<int16_t>(step - 1);
        break;
      }
      files_.WriteLine(kTransientFile, m.ProgramMemory[step]);
    }
    if (m.ProgramLength <= 48) {
      m.ProgramInRegisters = kFalse;
      files_.WriteLine(kTransientFile, "#0");
    } else {
      m.ProgramInRegisters = kTrue;
      files_.WriteLine(kTransientFile, "#1");
    }
    for (const CardRegister& reg : kCardRegisters) {
      if (RegisterFreeForData(reg.name) == kTrue) files_.WriteLine(kTransientFile, m.RegisterSet[reg.index]);
    }
  } else {
    // This branch writes all 49 slots from 72 to 120, empty ones included, with no end line and no
    // registers.
    bool empty_met = false;
    for (int step = 72; step <= 120; ++step) {
      if (m.ProgramMemory[step].empty() && !empty_met) {
        m.ProgramLength = static_cast<int16_t>(step - 1);
        empty_met = true;
      }
      files_.WriteLine(kTransientFile, m.ProgramMemory[step]);
    }
  }
  files_.Close(kTransientFile);
}

bool Emulator::CardReader() {
  Machine& m = machine_;
  m.DialogTitle = "LETTURA SCHEDA";
  DrawCardDialog();
  KeypadEntry();
  TakeCardNumber();
  // A cancelled entry leaves no digits, which reads as 0, so it beeps here and no file is opened.
  if (m.CardNumber < 1 || m.CardNumber > 999) {
    host_.Beep();
    return false;
  }
  m.CardNumberText = ZeroPad(m.CardNumber, 3);

  // A missing card and a card that ends early are the reader's own failures; every other one goes
  // on to the error handler.
  try {
    ReadCardFile();
  } catch (const platform::RuntimeError& failure) {
    if (failure.number != platform::kFileNotFound && failure.number != platform::kInputPastEnd) throw;
    failure_log_.Report(failure);
    // The file is closed before the message dialog, whatever point the reading had reached.
    files_.Close(kTransientFile);
    if (failure.number == platform::kFileNotFound) {
      ShowCardMissing(m.DialogTitle);
    } else {
      m.ErrorState = 6;
    }
    return false;
  }
  return true;
}

void Emulator::ReadCardFile() {
  Machine& m = machine_;
  files_.Open(kTransientFile, kCardFilePrefix + m.CardNumberText, platform::FileMode::kInput);

  // A step starting with '#' is the end line. It is also stored in its slot, and that slot is
  // cleared below because ProgramLength stops just before it.
  int slot = m.PrintProgramOn != kFalse ? 72 : 1;
  std::string end_line;
  bool end_line_met = false;
  for (; slot <= 120; ++slot) {
    std::string step;
    while (step.empty()) step = CardStepText(files_.ReadLine(kTransientFile));
    m.ProgramMemory[slot] = step;
    // step is never empty here, because the loop above repeats until it is not.
    if (step[0] == '#') {
      end_line = step;
      end_line_met = true;
      break;
    }
  }
  // Every slot filled: the next line, whatever it holds, is the end line.
  if (!end_line_met) end_line = files_.ReadLine(kTransientFile);

  // The length counts from step 1 even when reading began at 72. Take "#0" after three steps, read
  // from step 1: it is met at slot 4, so the length is 3 and slots 4 to 120 are cleared. With
  // every slot filled, slot is 121 and the length is 120.
  m.ProgramLength = static_cast<int16_t>(slot - 1);
  // Only a last character of '1' puts the program in the registers.
  m.ProgramInRegisters = (!end_line.empty() && end_line.back() == '1') ? kTrue : kFalse;
  for (int step = m.ProgramLength + 1; step <= 120; ++step) m.ProgramMemory[step].clear();

  if (m.PrintProgramOn == kFalse) {
    for (const CardRegister& reg : kCardRegisters) {
      if (RegisterFreeForData(reg.name) == kTrue) m.RegisterSet[reg.index] = files_.ReadField(kTransientFile);
    }
  }
  files_.Close(kTransientFile);
}

void Emulator::CardFinish() {
  Machine& m = machine_;
  // Points execution at the step where the card's steps begin, 72 or 1, matching the choice made
  // by the writer and the reader.
  m.InstructionPointer = m.PrintProgramOn != kFalse ? 72 : 1;
  if (m.SoundEnabled != kFalse) PlaySoundOrBeep("cardin.wav", false);
}

void Emulator::CardScreenRestore() {
  page_.Restore(kCardScreenCopy);
  BusyWait(1.0f);
  page_.Restore(kScreenCopy);
  // The restored page was saved before the card operation, so an error set during it (error 6 for
  // a card that ends early) needs its lamp lit again.
  if (machine_.ErrorState != 0) ErrorLamp(true);
  MouseFunction(1);
}

void Emulator::DrawProgramCard() {
  page_.SetColours(0, 7);
  for (std::size_t i = 0; i < kProgramCard.size(); ++i) {
    page_.Locate(static_cast<int>(i) + 1, 36);
    page_.Print(kProgramCard[i]);
  }
  page_.SetColours(7, 0);
}

void Emulator::KeypadEntry() {
  Machine& m = machine_;
  m.KeypadDigits.clear();
  page_.SetColours(0, 7);
  for (std::size_t i = 0; i < kKeypad.size(); ++i) {
    page_.Locate(static_cast<int>(i) + 16, 65);
    page_.Print(kKeypad[i], i + 1 < kKeypad.size() ? LineEnd::kEnd : LineEnd::kStay);
  }
  MouseFunction(1);

  // The digit line is redrawn every 0.1 s whether or not there was a click.
  for (;;) {
    ReadMouseStatus();
    if (m.MouseRegisters.bx == 1) {
      const std::string& line = m.KeypadClickMap[m.MouseRow];
      const std::size_t column = static_cast<std::size_t>(m.MouseColumn);
      // MouseColumn counts from 1. A click past the end of its map line gives "", which the append
      // below leaves without effect.
      const std::string code = column >= 1 && column <= line.size() ? line.substr(column - 1, 1) : "";
      if (code == "R") break;
      if (code == "X") {
        m.KeypadDigits.clear();
        break;
      }
      if (code == "C") {
        if (!m.KeypadDigits.empty()) m.KeypadDigits.pop_back();
      } else if (code != "_" && m.KeypadDigits.size() < 3) {
        m.KeypadDigits += code;
      }
    }
    page_.SetColours(7, 1);
    page_.Locate(16, 39);
    // Missing places show as underscores, so "4" is shown as "4__".
    page_.Print((m.KeypadDigits + "___").substr(0, 3));
    BusyWait(0.1f);
  }

  page_.SetColours(7, 0);
  MouseFunction(2);
}

void Emulator::TakeCardNumber() {
  // The keypad's characters read as a number, as the wheel line of the configuration is read.
  machine_.CardNumber = ReadWheelLine(machine_.KeypadDigits);
}

void Emulator::ShowCardMissing(const std::string& title) {
  Machine& m = machine_;
  DrawDialogBox(title);
  host_.Beep();
  page_.Locate(16, 26);
  page_.Print(" SCHEDA NON ESISTENTE ! ", LineEnd::kEnd);
  MouseFunction(1);
  do {
    ReadMouseStatus();
  } while (!(m.MouseRegisters.bx == 1 && m.MouseRow == 14 && m.MouseColumn == 52));
  page_.SetColours(7, 0);
  MouseFunction(2);
}

void Emulator::ViewCardIndex() {
  MouseFunction(2);
  WithMenuRowMarked(5, [&] {
    BusyWait(0.4f);
    page_.Save(kScreenCopy);
    // The closing steps restore the page and repaint menu row 5 with attribute 113. By RunEditor's
    // rule, they run even when the editor cannot be started.
    RunEditor({"schede\\index"}, [&] {
      page_.Restore(kScreenCopy);
      PaintAttributes(5, 5, 61, 77, 113);
      MouseFunction(1);
    });
  });
}
