// Start-up, command line, configuration file, main loop, failure handling and power-off.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "decimal/decimal.h"
#include "emulator/emulator.h"
#include "emulator/key_codes.h"
#include "platform/files/replacement.h"
#include "platform/text/cp437.h"
#include "platform/text/print_format.h"

namespace {

constexpr std::string_view kConfigurationFile = "p101.inf";

constexpr const char* kUsageLines[] = {
    "",
    "Emulatore Olivetti Programma 101 (32/64 bit version)",
    "",
    "TERVALO [/?] | [[/NODEBUG] [/PRINTERx] [/IT|/US] [/SOUND]]",
    "",
    "/?           switch riga comandi",
    "/NODEBUG     non scrive il file di debug",
    "/PRINTERx    scrive anche su stampante esterna LPTx: (x=1,2,3)",
    "/IT          carica layout tastiera italiana",
    "/US          carica layout tastiera americana (default)",
    "/SOUND       abilita il suono (solo a 32/64bit)",
};

std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int16_t ReadWheelLine(std::string_view line) {
  std::string text;
  for (char c : line) {
    if (c != ' ' && c != '\t') text += c;
  }
  // The longest prefix that reads as a number: sign, digits, point, fraction, exponent.
  std::string number;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  bool digits = false;
  while (i < text.size() && IsDigit(text[i])) {
    number += text[i++];
    digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    while (i < text.size() && IsDigit(text[i])) {
      number += text[i++];
      digits = true;
    }
  }
  if (!digits) return 0;
  if (i < text.size() && std::strchr("EeDd", text[i]) != nullptr) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    bool exponent_digits = false;
    while (j < text.size() && IsDigit(text[j])) {
      exponent += text[j++];
      exponent_digits = true;
    }
    if (exponent_digits) number += exponent;
  }
  const double value = std::nearbyint(std::strtod(number.c_str(), nullptr));  // half to even
  if (!(value >= -32768.0 && value <= 32767.0)) platform::Fail(platform::kOverflow);
  return static_cast<int16_t>(value);
}

Emulator::Emulator(platform::Host& host) : host_(host), page_(host.Page()) {}

Emulator::~Emulator() {
  DecimalSetKeyHook(nullptr);
  DecimalSetToneLowHook(nullptr);
}

int Emulator::Run() {
  StartUp();
  while (Pass()) {
  }
  return exit_status_;
}

void Emulator::StartUp() {
  try {
    platform::OutOfMemoryAsFailure([&] { StartUpSteps(); });
  } catch (platform::RuntimeError& failure) {
    if (failure.subject.empty()) failure.subject = "start-up";
    ErrorHandler(failure);
  }
}

void Emulator::StartUpSteps() {
  Machine& m = machine_;
  // A failure that names nothing (a file names itself) names the step.
  const auto step = [](std::string_view name, auto&& action) {
    platform::Concerning("start-up, " + std::string(name), action);
  };

  step("window", [&] {
    host_.SetTitle("P101 EMULATOR for KUMBRA");
    const std::string font = host_.Environment("SYSTEMROOT") + "\\Fonts\\cour.ttf";
    platform::Concerning(font, [&] { host_.LoadFont(font, 20, "monospace,bold"); });
    // Clicks are read as cells of the text page: a picture that fails must not leave the window on
    // the graphics page, where the pointer's position is in pixels that no click map has.
    platform::WithCleanUp(
        [&] {
          host_.ShowGraphicsPage(800, 600);
          platform::Concerning("intro.jpg", [&] { host_.ShowPicture("intro.jpg"); });
          host_.MoveWindow(0, 0);
          host_.Delay(5);
        },
        [&] { host_.ShowTextPage(); });
    host_.ShowTextPage();
  });

  step("arithmetic settings", [&] {
    DecimalConstants.fill("");
    AbortKey = std::string(1, kEscape);
    EmptyText = "";
    DecimalErrorText = "error! ";
    DecimalPrecision = 30;
    DecimalSetKeyHook([this] { return host_.TakeKey(); });
    DecimalSetToneLowHook([this] { ToneLow(); });
  });

  step("command line", [&] { ReadCommandLine(); });
  if (ended_) return;
  step("leftover files", [&] { RemoveLeftovers(); });

  step("run files", [&] {
    m.MaximumMagnitude = "10000000000000000000000";
    OpenRunFiles();
  });
  step("configuration", [&] { ReadConfiguration(); });
  step("click maps", [&] {
    ReadClickMap("form\\p101.frm", m.ClickMap);
    ReadClickMap("form\\p101-2.frm", m.KeypadClickMap);
  });
  step("menu", [&] { ReadMenuFile(); });

  step("keyboard", [&] {
    m.LockShown = kFalse;
    m.SimulatedTime = 0;

    page_.Clear();
    MouseFunction(0);
    MouseFunction(2);

    page_.SetPalette(6, 55);
    page_.SetPalette(5, 56);
    page_.SetPalette(3, 63);
    page_.Load(m.ItalianKeyboard ? "schermi\\p101it.bld" : "schermi\\p101.bld");
    page_.WriteByte(platform::CellOffset(1, 77), static_cast<std::uint8_t>(kArrowDown));
  });

  step("status panel", [&] {
    ClearPaper();
    StatusPanel();
    ShowTimer();
  });

  step("registers", [&] {
    m.InstructionComplete = kTrue;
    m.TapeColumn = 7;
    m.TapeLine = std::string(kTapeWidth, ' ');
    m.PendingInstruction.clear();
    m.EntryDigits.clear();

    for (std::string& reg : m.RegisterSet) reg = "0";
    m.InstructionPointer = 0;
    m.Running = kFalse;
    m.ProgramInRegisters = kFalse;
    m.RegisterRExtension = "0";
  });

  step("pointer and lamps", [&] {
    MouseFunction(1);
    MouseFunction(1);
    pointer_in_use_ = true;

    ErrorLamp(true);
    m.ResetPending = kTrue;
  });
}

void Emulator::ReadCommandLine() {
  Machine& m = machine_;
  const std::string line = host_.CommandLine();
  const std::string upper = UpperCase(line);
  if (upper.find("/?") != std::string::npos) {
    PrintUsage();
    host_.ClosingPrompt(files_);
    ended_ = true;
    return;
  }
  m.NoDebug = upper.find("/NODEBUG") != std::string::npos ? kTrue : kFalse;
  m.SoundEnabled = upper.find("/SOUND") != std::string::npos ? kTrue : kFalse;

  m.ExternalPrinter = kFalse;
  const std::size_t printer = upper.find("/PRINTER");
  if (printer != std::string::npos) {
    // The port text runs to the next blank or option; only the digits 1 to 3 name a port, so the
    // device name never takes anything else from the command line.
    const std::size_t start = printer + 8;
    const std::size_t end = line.find_first_of(" /", start);
    m.PrinterPort = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (m.PrinterPort.empty()) m.PrinterPort = "1";
    m.ExternalPrinter =
        (m.PrinterPort == "1" || m.PrinterPort == "2" || m.PrinterPort == "3") ? kTrue : kFalse;
  }
  m.ItalianKeyboard = upper.find("/IT") != std::string::npos ? kTrue : kFalse;
}

void Emulator::PrintUsage() {
  page_.Locate(1, 1);
  for (const char* text : kUsageLines) page_.Print(text, platform::LineEnd::kEnd);
}

void Emulator::RemoveLeftovers() {
  // A window destroyed while a dialog is open leaves the dialog's screen copies; a run killed while
  // power-off replaced the configuration leaves the new file beside it.
  platform::RemoveLeftoverFile(kScreenCopy);
  platform::RemoveLeftoverFile(kCardScreenCopy);
  platform::RemoveReplacementLeftovers(kConfigurationFile);
}

void Emulator::OpenRunFiles() {
  files_.Open(kTapeFile, kTapeFileName, platform::FileMode::kAppend);
  if (IsRunFile(kDebugFile)) files_.Open(kDebugFile, kDebugFileName, platform::FileMode::kAppend);
  if (IsRunFile(kPrinterFile)) {
    files_.Open(kPrinterFile, RunFileName(kPrinterFile), platform::FileMode::kOutput);
  }
  run_files_opened_ = true;
}

void Emulator::ReadConfiguration() {
  Machine& m = machine_;
  files_.Open(kTransientFile, kConfigurationFile, platform::FileMode::kInput);
  m.DecimalWheel = platform::Concerning(kConfigurationFile,
                                        [&] { return ReadWheelLine(files_.ReadLine(kTransientFile)); });
  ComputeOverflowLimit();
  m.RecordProgramSwitch = files_.ReadLine(kTransientFile);
  m.PrintProgramSwitch = files_.ReadLine(kTransientFile);
  m.KeyboardLock = files_.ReadLine(kTransientFile);
  files_.Close(kTransientFile);
}

void Emulator::SaveConfiguration() {
  const Machine& m = machine_;
  // Replaced in one step: a failure part-way must not leave a short file that stops the next start,
  // and a link or a read-only file stays what it is.
  std::string text;
  for (const std::string& line :
       {platform::NumberText(m.DecimalWheel), m.RecordProgramSwitch, m.PrintProgramSwitch, m.KeyboardLock}) {
    text += line + "\r\n";
  }
  platform::ReplaceFile(kConfigurationFile, text);
}

void Emulator::ReadClickMap(std::string_view file, platform::CheckedTable<std::string, 1, 25>& map) {
  files_.Open(kTransientFile, file, platform::FileMode::kInput);
  for (int row = 1; row <= 25; ++row) map[row] = files_.ReadLine(kTransientFile);
  files_.Close(kTransientFile);
}

void Emulator::ReadMenuFile() {
  files_.Open(kTransientFile, "p101.mnu", platform::FileMode::kInput);
  for (int item = 1; item <= 7; ++item) machine_.MenuItems[item] = files_.ReadLine(kTransientFile);
  files_.Close(kTransientFile);
}

bool Emulator::Pass() {
  if (ended_) return false;
  key_in_action_.acting = false;
  try {
    platform::OutOfMemoryAsFailure([&] {
      if (machine_.Running == kFalse) {
        ManualPass();
      } else {
        RunPass();
      }
    });
  } catch (platform::RuntimeError& failure) {
    if (failure.subject.empty()) failure.subject = PassSubject();
    ErrorHandler(failure);
    // A failure between an action's hide and show of the pointer would leave the driver's counter
    // below visible for good, since every later action hides and shows it in pairs.
    while (pointer_in_use_ && !host_.PointerVisible()) MouseFunction(1);
  }
  return !ended_;
}

std::string Emulator::PassSubject() const {
  const KeyInAction& key = key_in_action_;
  const std::string step = "step " + std::to_string(key.acting ? key.step : machine_.InstructionPointer);
  if (!key.acting) return machine_.Running != kFalse ? step : "main loop";
  return (key.step != 0 ? step + ", " : "") + "key " + platform::Cp437ToUtf8(key.code);
}

void Emulator::ManualPass() {
  Machine& m = machine_;
  if (m.ResetPending != kTrue) ReadyLamp(true);
  if (m.LockShown != kFalse) {
    page_.SetColours(15, 0);
    page_.Locate(14, 51);
    // The switch as it now stands: a stored "k" may have turned it during the run.
    page_.PrintTextMask("\\    \\", m.KeyboardLock, platform::LineEnd::kEnd);
    m.LockShown = kFalse;
  }
  ReadMouseStatus();
  if (m.MouseRegisters.bx == 1) {
    m.KeyCode = ClickMapCode();
    key_in_action_ = {true, 0, m.KeyCode};
    KeyExecutor();
  }
}

void Emulator::RunPass() {
  Machine& m = machine_;
  for (;;) {
    ShowTimer();
    ReadyLamp(false);
    page_.SetColours(15, 0);
    page_.Locate(14, 51);
    page_.Print("LOCK  ", platform::LineEnd::kEnd);
    m.LockShown = kTrue;

    if (m.InstructionPointer >= 121) {
      m.Running = kFalse;
      return;
    }
    if (m.InstructionPointer == 0) {
      m.Running = kFalse;
      BusyWait(0.4f);
      return;
    }
    m.FetchedStep = m.ProgramMemory[m.InstructionPointer];
    if (m.FetchedStep.empty()) {
      m.Running = kFalse;
      return;
    }
    const int position = m.StepCharPosition;
    if (position >= 1 && position <= static_cast<int>(m.FetchedStep.size())) {
      m.KeyCode = m.FetchedStep.substr(position - 1, 1);
    } else {
      m.KeyCode.clear();
    }
    if (position == 1 && m.NoDebug != kTrue) ExecutionTrace();
    if (!m.KeyCode.empty()) break;
    m.InstructionPointer += 1;
    m.StepCharPosition = 1;
  }

  m.StepCharPosition += 1;
  key_in_action_ = {true, m.InstructionPointer, m.KeyCode};
  KeyExecutor();
  if (ended_) return;

  ReadMouseStatus();
  if (m.MouseRegisters.bx == 2) {
    m.KeyCode = ClickMapCode();
    if (m.KeyCode == "S") {
      m.Running = kFalse;
      m.PendingInstruction.clear();
    } else if (m.KeyCode == "t") {
      m.Running = kFalse;
      key_in_action_ = {true, 0, m.KeyCode};
      KeyExecutor();
    }
  }
}

void Emulator::ErrorHandler(const platform::RuntimeError& failure) {
  failure_log_.Report(failure);
  const int number = failure.number;
  // The handler's own steps can fail as the failing step did (its wait polls a window that may lack
  // memory too): such a failure is written, and what it would have done is done or left as by the
  // failure it handles. It never leaves the handler.
  try {
    platform::Concerning("error handler", [&] {
      // The transient file is only ever open within one action; one that a failure interrupted
      // must not block the next configuration, click-map or card file.
      files_.Close(kTransientFile);
      // A file that fails, or memory that cannot be had, stops a run as these two do: a run that
      // went on would meet the same failure at every step (a full disk fails every trace line), and
      // the stop and reset keys are read only after a step has run. As after the stop key, the
      // interrupted instruction is dropped.
      const bool lasting = platform::IsFileFailure(number) || number == platform::kOutOfMemory;
      if (lasting && machine_.Running != kFalse) machine_.PendingInstruction.clear();
      if (number == platform::kSubscriptOutOfRange || number == platform::kIllegalFunctionCall || lasting) {
        machine_.Running = kFalse;
        BusyWait(0.4f);
      }
    });
  } catch (const platform::RuntimeError& own) {
    failure_log_.Report(own);
  }
  // An action that closed the run files on purpose (a fresh tape, the tape view, power-off) and
  // failed before it opened them again would lose every later line.
  ReopenRunFiles();
}

void Emulator::PowerOff() {
  files_.Close({kTapeFile, kDebugFile, kPrinterFile});
  SaveConfiguration();
  MouseFunction(2);
  MouseFunction(0);
  page_.Clear();
  ended_ = true;
  exit_status_ = 0;
}

void Emulator::BusyWait(float seconds) {
  const float start = host_.Timer();
  for (;;) {
    float now = host_.Timer();
    if (now < start) now += 86400.0f;
    if (now - start > seconds) return;
  }
}

void Emulator::MouseCall() {
  MouseRegisterSet& r = machine_.MouseRegisters;
  switch (r.ax) {
    case 0: {
      const platform::MouseResetAnswer answer = host_.MouseReset();
      r.ax = static_cast<int16_t>(answer.ax);
      r.bx = static_cast<int16_t>(answer.bx);
      break;
    }
    case 1:
      host_.MouseShow();
      break;
    case 2:
      host_.MouseHide();
      break;
    case 3: {
      const platform::MouseStatus status = host_.MouseGetStatus();
      r.bx = static_cast<int16_t>(status.buttons);
      r.cx = static_cast<int16_t>(status.x);
      r.dx = static_cast<int16_t>(status.y);
      break;
    }
    default:
      break;
  }
}

void Emulator::MouseFunction(int16_t function) {
  machine_.MouseRegisters.ax = function;
  MouseCall();
}

void Emulator::ReadMouseStatus() {
  MouseFunction(3);
  machine_.MouseRow = static_cast<int16_t>(machine_.MouseRegisters.dx / 8 + 1);
  machine_.MouseColumn = static_cast<int16_t>(machine_.MouseRegisters.cx / 8 + 1);
}

std::string Emulator::ClickMapCode() const {
  const std::string& line = machine_.ClickMap[machine_.MouseRow];
  const int column = machine_.MouseColumn;
  if (column < 1 || column > static_cast<int>(line.size())) return "";
  return line.substr(column - 1, 1);
}
