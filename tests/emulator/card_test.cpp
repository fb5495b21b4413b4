// Magnetic cards: the files the card slot writes, what it reads back (hand-written cards, cards that
// end early), the keypad, the missing card, the card sound, the screen copies and the card index.
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "card_support.h"

namespace {

// The step text that FillOldState puts in every memory slot. A slot that still holds it afterwards
// was kept by the read.
constexpr char kOldStep[] = "Z";
constexpr int kOldLength = 7;
constexpr int kOldPointer = 33;
constexpr char kOldValue[] = "9";

// A register letter followed by a one-character instruction. On the card this pair is written as
// raw bytes, as the expected file contents show.
const std::string kDivideStep = std::string("B") + kDivide;
const std::string kPrintStep = std::string("A") + kDiamond;

// The split registers in card order.
constexpr int kCardRegisters[] = {kRegDSlash, kRegD, kRegESlash, kRegE, kRegFSlash, kRegF};

// Card slot tests that compare card files, memory and registers against a known "old" state.
class CardTest : public CardSlotTest {
 protected:
  // Writes the steps into consecutive slots, starting at `first`. Other slots keep whatever they
  // held.
  void SetProgram(const std::vector<std::string>& steps, int first = 1) {
    for (std::size_t i = 0; i < steps.size(); ++i)
      machine().ProgramMemory[first + static_cast<int>(i)] = steps[i];
  }
  // Returns slots first..last inclusive, empty ones included, so a trailing "" can be compared.
  std::vector<std::string> Program(int first, int last) {
    std::vector<std::string> steps;
    for (int n = first; n <= last; ++n) steps.push_back(machine().ProgramMemory[n]);
    return steps;
  }

  // Old contents that a read either replaces or keeps.
  void FillOldState() {
    machine().ProgramMemory.Fill(kOldStep);
    machine().ProgramLength = kOldLength;
    // Set to false so that a read which turns it on is visible.
    machine().ProgramInRegisters = kFalse;
    machine().InstructionPointer = kOldPointer;
    for (int reg : kCardRegisters) Reg(reg) = kOldValue;
  }

  // While the card dialog is open, the screen is kept in these two files
  // (TheDialogShowsTheCardPictureTheKeypadAndTheEntry sees both). Every finished card operation
  // must remove them.
  static bool CopiesRemain() {
    return std::filesystem::exists("p101.$$$") || std::filesystem::exists("p101-1.$$$");
  }
  // A byte copy of the text page, used to prove the dialog gave the screen back unchanged.
  std::vector<std::uint8_t> PageBytes() { return {page().Bytes().begin(), page().Bytes().end()}; }
};

std::vector<std::string> Repeat(const std::string& text, int n) {
  return std::vector<std::string>(static_cast<std::size_t>(n), text);
}
// `a` is taken by value, so the caller's vector is never changed.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(CardTest, WrittenCardHoldsTheStepsTheEndLineAndTheRegistersByteForByte) {
  StartReady();
  machine().RecordProgramSwitch = "ON";
  SetProgram({"AV", "S", "+", kPrintStep, "V", kDivideStep});
  Reg(kRegD) = " 12.5";
  Reg(kRegE) = "-3";
  // Record Program is on, so card 7 is written, not read.
  CardKey("7R");

  // The card layout is each step on its own line, then the end line "#0", then the six registers
  // in kCardRegisters order. Registers never set are written as 0, and D keeps its leading blank.
  const std::string expected =
      std::string("AV\r\nS\r\n+\r\nA\x04\r\nV\r\nB\xF6\r\n") + "#0\r\n0\r\n 12.5\r\n0\r\n-3\r\n0\r\n0\r\n";
  EXPECT_EQ(ReadFile("schede/p101card.007"), expected);
  EXPECT_EQ(machine().CardNumberText, "007");
  EXPECT_EQ(machine().DialogTitle, "SCRITTURA SCHEDA");
  // The length becomes the number of steps before the first empty slot: six here. The pointer goes
  // back to 1.
  EXPECT_EQ(machine().ProgramLength, 6);
  EXPECT_EQ(machine().InstructionPointer, 1);
  EXPECT_EQ(Reg(kRegD), " 12.5");
  EXPECT_FALSE(CopiesRemain());

  // Record Program is still on: the next step is stored as step 2.
  Click("+");
  EXPECT_EQ(machine().ProgramMemory[2], "+");
}

TEST_F(CardTest, WriterEndLineAndLengthFollowTheFirstEmptyStep) {
  struct Case {
    std::string name;
    int filled;  // steps 1..filled hold "S"
    int gap;     // this step is left empty as well (0: none)
    int length_before;
    std::string end_line;
    int length_after;
  };
  // The end line is "#1" only when the length is above 48: 49 steps give #1 and 48 give #0. With
  // all 120 slots full there is no empty step, so the old length is kept, and 100 gives #1 while
  // 30 gives #0.
  const Case cases[] = {
      {"gap after five steps", 10, 6, 0, "#0", 5},
      {"step one empty", 0, 0, 50, "#0", 0},
      {"forty-eight steps", 48, 0, 0, "#0", 48},
      {"forty-nine steps", 49, 0, 0, "#1", 49},
      {"full memory, short length", 120, 0, 30, "#0", 30},
      {"full memory, long length", 120, 0, 100, "#1", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartReady();
    machine().RecordProgramSwitch = "ON";
    SetProgram(Repeat("S", c.filled));
    if (c.gap != 0) machine().ProgramMemory[c.gap] = "";
    machine().ProgramLength = static_cast<int16_t>(c.length_before);
    const bool long_program = c.end_line == "#1";
    // This is set to the opposite of the expected result, so the writer has to change it.
    machine().ProgramInRegisters = long_program ? kFalse : kTrue;
    for (std::size_t i = 0; i < std::size(kCardRegisters); ++i)
      Reg(kCardRegisters[i]) = std::to_string(i + 1);

    CardKey("12R");

    // The card stops before the first empty slot. A gap at step 6 leaves 5 steps on the card even
    // though 10 slots were filled.
    const int steps_on_card = c.gap != 0 ? c.gap - 1 : c.filled;
    const std::vector<std::string> expected =
        Join(Join(Repeat("S", steps_on_card), {c.end_line}), {"1", "2", "3", "4", "5", "6"});
    EXPECT_EQ(ReadCrLfLines("schede/p101card.012"), expected);
    EXPECT_EQ(machine().ProgramLength, c.length_after);
    EXPECT_EQ(machine().ProgramInRegisters, long_program ? kTrue : kFalse);
    EXPECT_EQ(machine().InstructionPointer, 1);
    if (c.gap != 0) {
      EXPECT_EQ(machine().ProgramMemory[c.gap + 1], "S");  // memory itself is untouched
    }
    emulator_.reset();
  }
}

TEST_F(CardTest, PrintProgramCardHoldsStepsSeventyTwoToTheEnd) {
  StartReady();
  machine().RecordProgramSwitch = "ON";
  machine().PrintProgramSwitch = "ON";
  // Steps 1..71 must not reach the card. With Print Program on, only slots 72..120 are written.
  SetProgram(Repeat("AV", 71));
  SetProgram(Repeat("S", 9), 72);  // 72..80
  SetProgram({"B+", "C+"}, 82);
  machine().ProgramLength = 10;
  machine().ProgramInRegisters = kTrue;
  CardKey("5R");

  // The card holds 49 lines with no end line and no registers: 9 "S" for slots 72..80, an empty
  // slot 81, B+ and C+ for 82..83, and 37 empty lines for 84..120.
  const std::vector<std::string> expected =
      Join(Join(Join(Repeat("S", 9), {""}), {"B+", "C+"}), Repeat("", 37));
  EXPECT_EQ(ReadCrLfLines("schede/p101card.005"), expected);
  // The length is 80, the last step before the empty slot 81. The pointer is set to 72, the first
  // slot of the card.
  EXPECT_EQ(machine().ProgramLength, 80);
  EXPECT_EQ(machine().ProgramInRegisters, kTrue);
  EXPECT_EQ(machine().InstructionPointer, 72);
}

TEST_F(CardTest, ACardReadBackAfterAGeneralResetGivesTheProgramAndRegisters) {
  StartReady();
  machine().RecordProgramSwitch = "ON";
  const std::vector<std::string> program = {"AV", "S", "+", kPrintStep, "V", kDivideStep};
  SetProgram(program);
  Reg(kRegD) = " 12.5";
  Reg(kRegE) = "-3";
  Reg(kRegFSlash) = "0.25";
  CardKey("7R");
  // A general reset clears memory. The ASSERT confirms that, so the read that follows really
  // restores the program.
  Click("t");
  ASSERT_EQ(machine().ProgramMemory[1], "");

  CardKey("7R");
  EXPECT_EQ(Program(1, 7), Join(program, {""}));
  EXPECT_EQ(machine().ProgramLength, 6);
  EXPECT_EQ(machine().ProgramInRegisters, kFalse);
  EXPECT_EQ(machine().InstructionPointer, 1);
  // The read gives D back as "12.5": its leading blank is not kept.
  EXPECT_EQ(Reg(kRegD), "12.5");
  EXPECT_EQ(Reg(kRegE), "-3");
  EXPECT_EQ(Reg(kRegFSlash), "0.25");
  EXPECT_EQ(Reg(kRegDSlash), "0");
  EXPECT_EQ(machine().ErrorState, 0);
  EXPECT_EQ(machine().DialogTitle, "LETTURA SCHEDA");
}

TEST_F(CardTest, ReaderRules) {
  const std::string crlf = "\r\n";
  const std::string six_registers = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n";
  const std::vector<std::string> read_registers = {"1", "2", "3", "4", "5", "6"};
  const std::vector<std::string> old_registers = Repeat(kOldValue, 6);
  std::string hundred_twenty;
  for (int n = 0; n < 120; ++n) hundred_twenty += "S\r\n";
  std::string sixty;
  for (int n = 0; n < 60; ++n) sixty += "S\r\n";

  struct Case {
    std::string name;
    std::string card;
    bool print_program;
    // Steps between first_new and length that are not listed here are left unchecked by the loop
    // below.
    std::map<int, std::string> steps;  // steps to check; every other step of the read is checked empty or old
    int first_new;
    int length;
    int16_t in_registers;
    int error;
    std::vector<std::string> registers;
  };
  // Lines starting with "'" and blank lines are skipped. Text after "'" is dropped and blanks
  // around a step are trimmed. Only the first ":" becomes the divide character. In a register
  // line, a comma splits two values unless the line is quoted, so five lines give six registers.
  // The line after 120 steps is taken as the end line.
  const Case cases[] = {
      {"comments, colon and fields",
       "' a card written by hand\r\n   AV     ' the start\r\nB:\r\n  ' indented\r\n\r\nC:x:   \r\n#0\r\n"
       "1\r\n 2\r\n\"3,5\"\r\n4,5\r\n6\r\n",
       false,
       {{1, "AV"}, {2, kDivideStep}, {3, std::string("C") + kDivide + "x:"}},
       1,
       3,
       kFalse,
       0,
       {"1", "2", "3,5", "4", "5", "6"}},
      {"end line with a comment",
       "AV\r\n#1 ' long program\r\n" + six_registers,
       false,
       {{1, "AV"}},
       1,
       1,
       kTrue,
       0,
       read_registers},
      {"end line alone", "AV\r\n#\r\n" + six_registers, false, {{1, "AV"}}, 1, 1, kFalse, 0, read_registers},
      {"tabs are ordinary characters",
       "\tA\t \r\n#0\r\n" + six_registers,
       false,
       {{1, "\tA\t"}},
       1,
       1,
       kFalse,
       0,
       read_registers},
      {"every kind of line end",
       "AV\rS\nB+\n\r#0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6",
       false,
       {{1, "AV"}, {2, "S"}, {3, "B+"}},
       1,
       3,
       kFalse,
       0,
       read_registers},
      {"end line without registers",
       "AV\r\nS\r\n#1\r\n",
       false,
       {{1, "AV"}, {2, "S"}},
       1,
       2,
       kTrue,
       6,
       old_registers},
      {"ends after three registers",
       "AV\r\n#0\r\n1\r\n2\r\n3\r\n",
       false,
       {{1, "AV"}},
       1,
       1,
       kFalse,
       6,
       {"1", "2", "3", kOldValue, kOldValue, kOldValue}},
      {"120 steps and #1",
       hundred_twenty + "#1" + crlf + six_registers,
       false,
       {{1, "S"}, {120, "S"}},
       1,
       120,
       kTrue,
       0,
       read_registers},
      {"the 121st line is the end line",
       hundred_twenty + "' not a comment here" + crlf + six_registers,
       false,
       {{120, "S"}},
       1,
       120,
       kFalse,
       0,
       old_registers},
      {"the 121st line ending in 1",
       hundred_twenty + "  '1" + crlf + six_registers,
       false,
       {{120, "S"}},
       1,
       120,
       kTrue,
       0,
       read_registers},
      {"print program on, normal card",
       "AV\r\nS\r\n#0\r\n" + six_registers,
       true,
       {{72, "AV"}, {73, "S"}},
       72,
       73,
       kFalse,
       0,
       old_registers},
      {"print program on, 50th step line ends it",
       sixty,
       true,
       {{72, "S"}, {120, "S"}},
       72,
       120,
       kFalse,
       0,
       old_registers},
  };
  // The same card number is used for every case. Each case rewrites the file and starts a new
  // machine, so no case sees another's data.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("schede/p101card.042", c.card);
    StartReady();
    FillOldState();
    machine().PrintProgramSwitch = c.print_program ? "ON" : "OFF";
    // Print Program decides whether the read starts at slot 1 or at slot 72.
    CardKey("42R");

    for (int n = 1; n <= 120; ++n) {
      const auto step = c.steps.find(n);
      if (step != c.steps.end()) {
        EXPECT_EQ(machine().ProgramMemory[n], step->second) << "step " << n;
      } else if (n < c.first_new) {
        EXPECT_EQ(machine().ProgramMemory[n], kOldStep) << "step " << n;
      } else if (n > c.length) {
        EXPECT_EQ(machine().ProgramMemory[n], "") << "step " << n;
      }
    }
    EXPECT_EQ(machine().ProgramLength, c.length);
    EXPECT_EQ(machine().ProgramInRegisters, c.in_registers);
    EXPECT_EQ(machine().ErrorState, c.error);
    for (std::size_t i = 0; i < std::size(kCardRegisters); ++i) {
      EXPECT_EQ(Reg(kCardRegisters[i]), c.registers[i]) << "register " << i;
    }
    // The pointer moves to the first loaded slot only when the read succeeds. After error 6 it
    // keeps the old value.
    EXPECT_EQ(machine().InstructionPointer, c.error != 0 ? kOldPointer : c.first_new);
    EXPECT_FALSE(CopiesRemain());
    emulator_.reset();
  }
}

TEST_F(CardTest, ACardThatEndsInItsStepsKeepsTheRestAndLightsTheLamp) {
  struct Case {
    std::string name;
    std::string card;
    bool print_program;
    int first_slot;
    int new_steps;
  };
  // A card that ends before its end line keeps the steps placed so far, but not the length, the
  // long-program flag or the pointer.
  std::string hundred_twenty;
  for (int n = 0; n < 120; ++n) hundred_twenty += "S\r\n";
  std::string print_program_card = "AV\r\nS\r\n";
  // Two steps and 47 blank lines make 49 lines, the size of a Print Program card. Blank lines
  // place no step, so only slots 72..73 (or 1..2) change.
  for (int n = 0; n < 47; ++n) print_program_card += "\r\n";
  const Case cases[] = {
      {"two step lines", "AV\r\nS\r\n", false, 1, 2},
      {"every slot filled, no end line", hundred_twenty, false, 1, 120},
      {"print program card read with print program on", print_program_card, true, 72, 2},
      {"print program card read with print program off", print_program_card, false, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("schede/p101card.003", c.card);
    StartReady("/SOUND");
    FillOldState();
    machine().PrintProgramSwitch = c.print_program ? "ON" : "OFF";
    host().ClearEvents();
    // The failure is reported on standard error. It is captured here so the exact text can be
    // compared.
    testing::internal::CaptureStderr();
    CardKey("3R");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "TERVALO: error 62 (Input past end of file): schede\\p101card.003\n");

    for (int n = 1; n <= 120; ++n) {
      const bool replaced = n >= c.first_slot && n < c.first_slot + c.new_steps;
      if (!replaced) {
        EXPECT_EQ(machine().ProgramMemory[n], kOldStep) << "step " << n;
      }
    }
    // The first slot of the read holds the card's first step: "S" for the 120-step card, "AV" for
    // the others.
    EXPECT_EQ(machine().ProgramMemory[c.first_slot], c.new_steps == 120 ? "S" : "AV");
    EXPECT_EQ(machine().ProgramLength, kOldLength);
    EXPECT_EQ(machine().ProgramInRegisters, kFalse);
    EXPECT_EQ(machine().ErrorState, 6);
    EXPECT_EQ(machine().InstructionPointer, kOldPointer);
    EXPECT_EQ(Attribute(14, 67), 12);  // red lamp on
    // The card sound only opens after a completed card, so a failed read must not open it.
    EXPECT_EQ(EventsStartingWith("sound-open").size(), 0u);
    EXPECT_FALSE(CopiesRemain());
    EXPECT_FALSE(emulator_->files().IsOpen(kTransientFile));
    emulator_.reset();
  }
}

TEST_F(CardTest, AReadWithoutACardNumberBeepsOnceAndLoadsNothing) {
  // "X" cancels, "R" is OK with no digits, "000" is card zero, and two CE presses take back both
  // digits. None of these names a card.
  for (const char* keys : {"X", "R", "000R", "12CCR"}) {
    SCOPED_TRACE(keys);
    // Card 000 exists, yet slot 1 must stay old. This proves a zero entry is never read.
    WriteFile("schede/p101card.000", "AV\r\n#0\r\n");
    StartReady("/SOUND");
    FillOldState();
    const std::vector<std::uint8_t> before = PageBytes();
    const double clock = host().Clock();
    host().ClearEvents();
    CardKey(keys);
    EXPECT_EQ(Heard(), std::vector<std::string>{"beep"});
    EXPECT_EQ(machine().ProgramMemory[1], kOldStep);
    EXPECT_EQ(machine().InstructionPointer, kOldPointer);
    EXPECT_EQ(machine().ErrorState, 0);
    EXPECT_EQ(PageBytes(), before);
    EXPECT_GE(host().Clock() - clock, 1.4);  // the card picture for a second, then the key's pause
    EXPECT_FALSE(CopiesRemain());
    EXPECT_TRUE(host().PointerVisible());
    emulator_.reset();
  }
}

TEST_F(CardTest, KeypadTypesAtMostThreeCharacters) {
  struct Case {
    std::string name;
    // Each pair is a keypad code and how many polls the button is held. A held digit repeats once
    // per poll.
    std::vector<std::pair<char, int>> presses;  // code, polls held
    int card;
  };
  // Worked values: 1234 gives 123, "7" held for 3 polls gives 777, and "4" held for 5 polls stops
  // at 444.
  const Case cases[] = {
      {"fourth digit ignored", {{'1', 1}, {'2', 1}, {'3', 1}, {'4', 1}, {'R', 1}}, 123},
      {"CE on an empty entry", {{'C', 1}, {'7', 1}, {'R', 1}}, 7},
      {"CE takes back the last digit", {{'1', 1}, {'2', 1}, {'C', 1}, {'3', 1}, {'R', 1}}, 13},
      {"a held button repeats", {{'7', 3}, {'R', 1}}, 777},
      {"a held button stops at three", {{'4', 5}, {'R', 1}}, 444},
      {"cancel brings the keypad back", {{'X', 1}, {'8', 1}, {'R', 1}}, 8},
      {"zeros bring the keypad back", {{'0', 3}, {'R', 1}, {'5', 1}, {'R', 1}}, 5},
      {"OK alone brings the keypad back", {{'R', 1}, {'9', 1}, {'R', 1}}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartReady();
    // Record Program is on, so the chosen number creates a file. The file shows which card the
    // keypad produced.
    machine().RecordProgramSwitch = "ON";
    // The keypad string is empty, so every press, with its hold length, comes from the table.
    CardKey("", [&] {
      for (const auto& [code, reads] : c.presses) PushKeypad(code, reads);
    });
    EXPECT_EQ(machine().CardNumber, c.card);
    EXPECT_TRUE(std::filesystem::exists("schede/p101card." + ZeroPad(c.card, 3)));
    EXPECT_FALSE(std::filesystem::exists("schede/p101card.000"));
    std::filesystem::remove("schede/p101card." + ZeroPad(c.card, 3));
    emulator_.reset();
  }
}

TEST_F(CardTest, TheDialogShowsTheCardPictureTheKeypadAndTheEntry) {
  StartReady();
  // When the queued clicks run out, the host closes the window. WindowClosed then escapes the
  // waiting keypad and leaves the dialog on the page to be inspected.
  host().SetCloseWhenIdle(true);
  EXPECT_THROW(CardKey("4"), platform::WindowClosed);  // the keypad still waits for OK

  EXPECT_EQ(PageText(1, 36, 23), std::string(23, '\xCD'));
  EXPECT_EQ(PageText(4, 49, 8), "OLIVETTI");
  EXPECT_EQ(Attribute(4, 36), 0x70);
  EXPECT_EQ(Attribute(2, 61), 7);
  EXPECT_EQ(Attribute(2, 77), 7);
  EXPECT_EQ(PageText(14, 26, 16), "LETTURA SCHEDA  ");
  EXPECT_EQ(PageText(16, 26, 12), "Num. scheda:");
  EXPECT_EQ(PageText(16, 39, 3), "4__");
  EXPECT_EQ(Attribute(16, 39), 0x17);
  EXPECT_EQ(PageText(23, 65, 15), " \xB3 0 \xB3 CE\xB3 OK\xB3 ");
  EXPECT_EQ(Attribute(24, 65), 0x70);
  // Both screen copies exist only while the dialog is open.
  EXPECT_TRUE(std::filesystem::exists("p101.$$$"));
  EXPECT_TRUE(std::filesystem::exists("p101-1.$$$"));
  EXPECT_TRUE(host().PointerVisible());
}

TEST_F(CardTest, AMissingCardShowsItsMessageUntilTheCloseMarkIsClicked) {
  StartReady("/SOUND");
  host().SetCloseWhenIdle(true);
  host().ClearEvents();
  // The window is closed by the host after these clicks, with the message still on the page, as
  // the checks below confirm.
  EXPECT_THROW(CardKey("77R",
                       [&] {
                         host().PushMouse(1, 1, 1);
                         host().PushMouse(14, 52, 3);
                         host().PushMouse(14, 52, 2);
                         host().PushMouse(14, 51, 1);
                       }),
               platform::WindowClosed);
  EXPECT_EQ(PageText(16, 26, 24), " SCHEDA NON ESISTENTE ! ");
  EXPECT_EQ(PageText(14, 26, 14), "LETTURA SCHEDA");
  EXPECT_EQ(Heard(), std::vector<std::string>{"beep"});
}

TEST_F(CardTest, AMissingCardChangesNothing) {
  StartReady("/SOUND");
  FillOldState();
  const std::vector<std::uint8_t> before = PageBytes();
  host().ClearEvents();
  testing::internal::CaptureStderr();
  // One click at row 14, column 52 closes the message, and the dialog then restores the page.
  CardKey("77R", [&] { host().PushMouse(14, 52, 1); });
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "TERVALO: error 53 (File not found): schede\\p101card.077\n");
  EXPECT_EQ(Heard(), std::vector<std::string>{"beep"});
  EXPECT_EQ(machine().ProgramMemory[1], kOldStep);
  EXPECT_EQ(machine().ProgramLength, kOldLength);
  EXPECT_EQ(machine().InstructionPointer, kOldPointer);
  EXPECT_EQ(Reg(kRegD), kOldValue);
  EXPECT_EQ(machine().ErrorState, 0);
  EXPECT_EQ(PageBytes(), before);
  EXPECT_FALSE(CopiesRemain());
  EXPECT_TRUE(host().PointerVisible());

  // The card file is closed again: the next card reads.
  WriteFile("schede/p101card.077", "AV\r\n#0\r\n" + JoinCrLf(Repeat("1", 6)));
  CardKey("77R");
  EXPECT_EQ(machine().ProgramMemory[1], "AV");
}

// The card picture's copy is the program's own name too: a link there is never followed, so its
// target is not created; the dialog fails with its line and the link stays.
TEST_F(CardTest, TheCardPicturesCopyIsNeverWrittenThroughALink) {
  StartReady();
  const test_support::TempDirectory outside("p101-outside");
  const std::filesystem::path created = outside.Path() / "created";
  std::filesystem::create_symlink(created, "p101-1.$$$");
  testing::internal::CaptureStderr();
  // An empty keypad string only opens the dialog, which is enough to reach the copy of the card
  // picture.
  CardKey("");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "TERVALO: error 75 (Path/File access error): p101-1.$$$ (a symbolic link)\n");
  EXPECT_FALSE(std::filesystem::exists(created));
  EXPECT_TRUE(std::filesystem::is_symlink("p101-1.$$$"));
}

// A card that is a FIFO would block the reader for ever, a device never end: both are no card.
TEST_F(CardTest, ACardThatIsNoFileIsAMissingCard) {
  StartReady();
  FillOldState();
  std::filesystem::create_directories("schede");
  // A FIFO and a link to a device stand in place of card files 5 and 6. Each must end like a
  // missing card, closed by the click at row 14, column 52.
  ASSERT_EQ(mkfifo("schede/p101card.005", 0600), 0);
  std::filesystem::create_symlink("/dev/zero", "schede/p101card.006");
  for (const char* keys : {"5R", "6R"}) {
    SCOPED_TRACE(keys);
    host().ClearEvents();
    CardKey(keys, [&] { host().PushMouse(14, 52, 1); });
    EXPECT_EQ(Heard(), std::vector<std::string>{"beep"});
    EXPECT_EQ(PageText(16, 26, 24), std::string(24, ' ')) << "the screen is given back";
    EXPECT_EQ(machine().ProgramMemory[1], kOldStep);
    EXPECT_EQ(machine().ErrorState, 0);
    EXPECT_FALSE(CopiesRemain());
  }
}

TEST_F(CardTest, ACompletedCardPlaysTheCardSoundOrBeeps) {
  WriteFile("schede/p101card.001", "AV\r\n#0\r\n" + JoinCrLf(Repeat("1", 6)));
  StartReady("/SOUND");
  CardKey("1R");
  // With /SOUND and cardin.wav present, a completed read plays the card sound.
  EXPECT_EQ(Heard(), std::vector<std::string>{"play cardin.wav"});

  std::filesystem::remove("cardin.wav");
  host().ClearEvents();
  machine().RecordProgramSwitch = "ON";
  // This is a write, since Record Program is on. With cardin.wav removed, the completed card beeps
  // instead.
  CardKey("2R");
  EXPECT_EQ(Heard(), std::vector<std::string>{"beep"});

  // Without /SOUND the card is silent.
  emulator_.reset();
  StartReady();
  CardKey("1R");
  EXPECT_TRUE(Heard().empty());
}

TEST_F(CardTest, CardKeyIsRefusedInErrorStateAndActsWhenLocked) {
  StartReady();
  // In error state 2 the card key only beeps and opens no dialog, so no screen copy is made.
  machine().ErrorState = 2;
  host().ClearEvents();
  Click(";");
  EXPECT_EQ(Heard(), std::vector<std::string>{"beep"});
  EXPECT_FALSE(CopiesRemain());

  machine().ErrorState = 0;
  // A locked keyboard does not stop the card key: card 4 is still written.
  machine().KeyboardLock = "LOCK";
  machine().RecordProgramSwitch = "ON";
  CardKey("4R");
  EXPECT_TRUE(std::filesystem::exists("schede/p101card.004"));
}

TEST_F(CardTest, ACardFileLeftOpenByAFailedWriteIsClosed) {
  StartReady();
  machine().RecordProgramSwitch = "ON";
  SetProgram({"AV", "S"});
  std::filesystem::create_directories("schede");
  // Writes to /dev/full fail, so the card write cannot finish.
  std::filesystem::create_symlink("/dev/full", "schede/p101card.007");
  CardKey("7R");
  EXPECT_FALSE(emulator_->files().IsOpen(kTransientFile));
  EXPECT_EQ(machine().InstructionPointer, 0);  // the write failed before its finish

  // The next card write to card 8 succeeds, which shows the failed file did not stay open.
  CardKey("8R");
  EXPECT_EQ(ReadCrLfLines("schede/p101card.008").front(), "AV");
  EXPECT_FALSE(CopiesRemain());
}

TEST_F(CardTest, CardIndexOpensInTheTextEditor) {
  StartReady();
  // "=" opens the menu, and "#" in it runs the editor on the card index. The page must be
  // unchanged afterwards.
  Click("=");
  const std::vector<std::uint8_t> before = PageBytes();
  Click("#");
  EXPECT_EQ(EventsStartingWith("run"), std::vector<std::string>{"run notepad schede\\index"});
  EXPECT_EQ(PageBytes(), before);
  EXPECT_FALSE(CopiesRemain());
  EXPECT_TRUE(host().PointerVisible());
}

}  // namespace
