// The emulated Programma 101: its start-up, main loop, key executor and the subroutines the keys
// share. Knows nothing of windows or sound cards: everything outside goes through a platform::Host.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "emulator/machine.h"
#include "emulator/step_notation.h"
#include "platform/files/files.h"
#include "platform/host.h"
#include "platform/runtime_error.h"
#include "platform/text/text_page.h"

// File numbers: 1 the one transient file (configuration, click maps, menu, cards), 2 the tape file,
// 3 the debug file, 4 the printer device.
inline constexpr int kTransientFile = 1;
inline constexpr int kTapeFile = 2;
inline constexpr int kDebugFile = 3;
inline constexpr int kPrinterFile = 4;
inline constexpr std::string_view kTapeFileName = "p101tape.prn";
inline constexpr std::string_view kDebugFileName = "p101dbg.prn";

inline constexpr int kTapeWidth = 28;

// The screen copies of the dialogs: the page as it was before the dialog, and during a card
// operation the card picture before its keypad. Each exists only while its dialog is open.
inline constexpr char kScreenCopy[] = "p101.$$$";
inline constexpr char kCardScreenCopy[] = "p101-1.$$$";

// The name the failure lines on standard error begin with.
inline constexpr std::string_view kProgramName = "TERVALO";

// Justification and padding helpers shared by the tape, the trace and the dialogs.
// The text without leading and trailing blanks, blank-padded in front to width; of a longer text its
// last width characters.
std::string RightJustify(std::string_view text, int width);
// The trimmed text blank-padded behind to width; of a longer text its first width characters.
std::string LeftJustify(std::string_view text, int width);
// The digits of n (0 or more) with leading zeros to width; of a longer number its last width digits.
std::string ZeroPad(int n, int width);
// text at the right end of a field of width blanks; a longer text keeps its first width characters.
std::string RightAlign(std::string_view text, int width);

// Simulated duration in milliseconds of one instruction, by operation number (1 to 13) and the value
// it passes (already without leading and trailing blanks); 0 for any other operation.
double InstructionTime(int operation, std::string_view value, int wheel);

// The wheel value of the first line of "p101.inf": the line read as a number (blanks and tabs
// skipped, sign, digits, point, fraction, exponent E or D; 0 when there is no number), rounded half
// to even. A value outside the 16-bit range fails with run-time error 6 (overflow).
int16_t ReadWheelLine(std::string_view line);

class Emulator {
 public:
  // The emulator draws on host.Page() and takes all its input from host.
  explicit Emulator(platform::Host& host);
  ~Emulator();
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  // Start-up; a failure leaves the rest of it undone, as the error handler says. Memory that
  // cannot be had, here and in a pass, is such a failure: error 7.
  void StartUp();
  // One main-loop pass; false once the program has ended (power-off or "/?").
  bool Pass();
  // StartUp, then passes until the end; returns the exit status.
  int Run();

  bool Ended() const { return ended_; }
  int ExitStatus() const { return exit_status_; }

  Machine& machine() { return machine_; }
  const Machine& machine() const { return machine_; }
  platform::Files& files() { return files_; }
  platform::Host& host() { return host_; }
  platform::TextPage& page() { return page_; }

  // Runs the key executor once with the given key code, as a click or a replayed step does.
  void ExecuteKey(std::string_view code);

 private:
  // Tests reach the subroutines that no key calls directly.
  friend struct EmulatorTestAccess;

  // One row of the key code table: the codes it takes (one byte each), whether the keyboard lock
  // ends it at once, and its branch.
  struct KeyBranch {
    std::string_view codes;
    bool lock_gate;
    void (Emulator::*branch)();
  };
  static const KeyBranch kKeyCodeTable[];

  // --- Start-up, main loop, failures, power-off (startup.cpp) ---
  void StartUpSteps();
  void ReadCommandLine();
  void PrintUsage();
  // Removes what a run ended mid-way left in the working directory.
  void RemoveLeftovers();
  // The run files: the tape file, the debug file unless /NODEBUG, the printer when asked for. Start-up
  // opens them for the whole run; a fresh tape, the tape view and power-off close them on purpose.
  void OpenRunFiles();
  void ReadConfiguration();
  void SaveConfiguration();
  void ReadClickMap(std::string_view file, platform::CheckedTable<std::string, 1, 25>& map);
  void ReadMenuFile();
  void ManualPass();
  void RunPass();
  // What a failure in this pass that names nothing concerned: the key (and in a run its step), else
  // the step a run is at, else the main loop.
  std::string PassSubject() const;
  // Writes the failure's line to standard error, then resumes as the failure's number says.
  void ErrorHandler(const platform::RuntimeError& failure);
  void PowerOff();
  void BusyWait(float seconds);
  void MouseCall();
  // Sets ax to the function and calls the mouse service.
  void MouseFunction(int16_t function);
  // Mouse status (function 3); sets MouseRow and MouseColumn from cx and dx.
  void ReadMouseStatus();
  // The click-map character under the pointer, or "" past the end of its line.
  std::string ClickMapCode() const;

  // --- Key executor (key_executor.cpp) ---
  void KeyExecutor();
  void KeySounds();
  // Opens a sound with "sync,vol" into SoundHandle; plays it, waits 0.1 s and closes it, or beeps
  // when it cannot be opened.
  void PlaySoundOrBeep(std::string_view file, bool full_volume);
  void PrintPendingInstruction();  // "a"
  void NoOperation();              // "M"

  // --- Front panel and dialogs (panel.cpp) ---
  void StatusPanel();
  void ReadyLamp(bool on);
  void ErrorLamp(bool on);
  void ShowTimer();
  void DrawDialogBox(const std::string& title);
  void DrawShadowRight(int foreground, int background);
  void DrawShadowBelow(int row, int column, int n);
  void PaintAttributes(int first_row, int last_row, int first_column, int last_column, int attribute);
  void ToneLow();
  void ToneHigh();
  void FlushKeyboard();
  void WheelDown();  // "d"
  void WheelUp();    // "u"
  void LockKey();    // "k"
  void ConfigurationDialog();

  // --- Paper tape and log files (tape.cpp) ---
  // TapeLine := text right-aligned in 28 characters.
  void SetTapeLine(std::string_view text);
  void PrintTapeLine(const std::string& line, int16_t no_advance, int16_t ink);
  void ClearPaper();
  void ResetTape(int16_t no_debug);
  void ViewTapeFiles(int16_t no_debug);
  // Runs the text editor on each file in turn, then the closing steps. An editor that cannot be
  // started beeps, and the closing steps still run (screen copy restored and removed, tape and debug
  // files open again) before the failure goes on to the error handler: nothing printed later is lost.
  void RunEditor(std::initializer_list<std::string_view> files, const std::function<void()>& closing_steps);
  void ExecutionTrace();
  void WriteErrorLine();
  bool IsRunFile(int number) const;
  // The name a run file is opened by: "p101tape.prn", "p101dbg.prn", "LPT1:".
  std::string RunFileName(int number) const;
  // Opens a run file again, for append (a printer file keeps what it was given).
  void ReopenRunFile(int number);
  // After a failed action: opens again each run file that is closed and was not just tried; one that
  // cannot be opened writes its own failure line and is tried again at its next line.
  void ReopenRunFiles();
  // Writes the line to a run file, opening it first when it is closed.
  void WriteRunLine(int number, std::string_view line);

  // --- Number entry and register access (entry.cpp) ---
  void EntryKey();  // "0"-"9", ".", "N", "b"
  void DigitEntry();
  void RegisterKey();  // "A"-"F", "R"
  void ClearKey();     // "L"
  void LoadRegisterIntoM();
  int16_t RegisterFreeForData(std::string_view name) const;

  // --- Arithmetic and simulated time (arithmetic.cpp) ---
  void AdditionHandler();
  void SubtractionHandler();
  void MultiplicationHandler();
  void DivisionHandler();
  void SquareRootHandler();
  // The common start of the five: composes PendingInstruction, records it while Record Program is
  // on (then false), loads the named register into M. True when the operation is to run.
  bool ArithmeticFrame();
  void FinishInstruction();
  void ArithmeticError(int16_t error);
  // value, then 3 - len(PendingInstruction) blanks, then PendingInstruction.
  std::string OperandLine(const std::string& value) const;
  // M's operand line: the first 22 characters of M in display form.
  void PrintOperandLineOfM();
  void PrintResultLine(std::string& result);
  void ComputeOverflowLimit();
  void AddInstructionTime(int16_t operation, std::string& value, int16_t wheel);
  void TimerResetKey();  // the integral sign

  // --- Program memory, recording, jumps and listing (program.cpp) ---
  void RecordStep();
  void RecordProgramKey();  // "r"
  void PrintProgramKey();   // "p"
  void StartStopKey();      // "S", and "RS" after "R"
  void JumpKey();           // "V", "W", "Y", "Z"
  // Searches the reference step of PendingInstruction and goes on after it, starting a manual run;
  // show_m prints M's operand line instead of the step alone.
  void Jump(bool show_m);
  // StepCharPosition := 1 and InstructionPointer on to the next step.
  void MoveToNextStep();
  // The number of the step that holds `step`, or 999 (red lamp, error 4).
  int16_t FindReference(const std::string& step);
  void ProgramLister();

  // --- Transfer, print and clear instructions (transfers.cpp) ---
  void SlashKey();          // "/"
  void PrintKey();          // diamond
  void ClearRegisterKey();  // "*"
  void RegisterToAKey();    // arrow down
  void StoreKey();          // arrow up
  void ExchangeKey();       // arrow up-down
  // Appends the key to PendingInstruction, an empty one first becoming "M" when supply_m; while
  // Record Program is on, records the step instead and returns false.
  bool ComposeTransfer(bool supply_m);
  // Adds the time of the operation with an empty value and ends the instruction.
  void FinishTimedInstruction(int16_t operation);
  // SplitSelected := the second character of PendingInstruction is "/".
  void SelectSplit();
  // Register B to F, or its second half; nullptr while it holds program steps.
  std::string* TransferRegister(char letter, bool split);
  void PrintOperandLine(const std::string& value);

  // --- Program constants (constants.cpp) ---
  void PlantJumpReference();
  void ConstantDecoder();
  void ConstantEncoder();
  static std::string EncodeConstantDigit(const std::string& text);

  // --- Magnetic cards, the card-number keypad and the card index (cards.cpp) ---
  void CardSlot();  // ";"
  void CardWriter();
  // True when a card was read to its end; false when cancelled, missing or ended early.
  bool CardReader();
  void ReadCardFile();
  void CardFinish();
  void CardScreenRestore();
  // The dialog of a card operation titled DialogTitle, with the card-number prompt.
  void DrawCardDialog();
  void DrawProgramCard();
  void KeypadEntry();
  // CardNumber from KeypadDigits.
  void TakeCardNumber();
  void ShowCardMissing(const std::string& title);
  void ViewCardIndex();  // "#"

  // --- Menu and general reset (menu.cpp) ---
  void OpenMenu();   // "="
  void CloseMenu();  // "&"
  void DrawNamePlate();
  // Marks the menu row of a menu action while its steps run; steps that fail, for want of memory
  // too, give the row the menu's colours back before the failure goes on to the error handler.
  void WithMenuRowMarked(int row, const std::function<void()>& steps);
  void TapeFilesKey();  // "$"
  void FreshTapeKey();  // the pound sign
  void GeneralReset();  // "t"
  void DrawResetBox(const std::string& title);

  // --- Memory view and help pages (memory_view.cpp) ---
  void MemoryView();  // "@"
  void HelpViewer();  // "\"
  // The help pages from the first, turned by their arrows, until a key or the window's close.
  void TurnHelpPages();
  // The opening and closing steps both windows share; menu_row is the row of the menu action.
  void OpenFullWindow(int menu_row);
  void CloseFullWindow(int menu_row);
  // The closing steps of a window that failed while open, whether its pointer shows or not.
  void ShowPointerAndCloseFullWindow(int menu_row);
  void PrintMemoryRegisters();
  void PrintMemorySteps();
  // Polls the keyboard and the mouse; true for a key (taken) or a left click on the close box.
  bool WindowCloseRequested();

  Machine machine_;
  // The constant decoder's digits; a slot keeps its digit from one constant to the next.
  ConstantDigitTable constant_digits_;
  platform::Host& host_;
  platform::TextPage& page_;
  platform::Files files_;
  platform::FailureLog failure_log_{kProgramName};
  bool ended_ = false;
  int exit_status_ = 0;
  // The key being executed in this pass and its step in a run (0 for a click), for failures that
  // name nothing.
  struct KeyInAction {
    bool acting = false;
    int step = 0;
    std::string code;
  };
  KeyInAction key_in_action_;
  // Start-up has shown the pointer: from then on the main loop works with it visible.
  bool pointer_in_use_ = false;
  // Start-up has opened the run files: from then on a failed action opens them again.
  bool run_files_opened_ = false;
  // The run file whose opening failed in the action now failing, 0 for none: not tried twice.
  int failed_open_ = 0;
};
