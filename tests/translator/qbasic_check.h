// The QBasic check: a listing runs on the headless emulator and, translated with the real table and
// libraries of data/, in the test interpreter; what each prints is compared.
//
// What is compared: the lines the run prints (the emulator's tape lines from the start of the run,
// without the lines that the manual V and S keys print, which stand for QBasic's INPUT echo), then
// how the run ended: "Errore: n " for a red lamp (the form QBasic's Fault prints and the debug file
// uses), "[waiting at S]" when it stopped for a number no answer was left for, "[still running]".
// Lines are compared exactly, without their trailing blanks (the empty line of /♦ is 28 blanks on
// the tape).
//
// Both runs can also be traced step by step: the registers and the count of printed lines each time
// a step begins.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "emulator/emulator.h"
#include "platform/scripted_host.h"

namespace qbasic_check {

using Lines = std::vector<std::string>;

inline constexpr char kWaiting[] = "[waiting at S]";
inline constexpr char kStillRunning[] = "[still running]";

// A listing (one step per entry, written in UTF-8), the decimal wheel and the answers to its S
// stops in order ("" answers with no number keyed). A first entry "#INPUT" keys the first answer
// before V on the machine, as a number keyed before V starts the example cards.
struct Case {
  std::string name;
  int wheel;
  Lines listing;
  Lines answers;
};

std::string Join(const Lines& lines, const char* separator);

// The registers M, A, R, B, B/, C, C/, D, D/, E, E/, F, F/ and R's hidden part, in this order.
inline constexpr std::size_t kRegisters = 14;
inline constexpr std::array<const char*, kRegisters> kRegisterNames = {
    "M", "A", "R", "B", "B/", "C", "C/", "D", "D/", "E", "E/", "F", "F/", "R's hidden part"};

// A step as it begins: its number (from 1), the registers and the lines printed before it.
struct MachineArrival {
  int step = 0;
  std::array<std::string, kRegisters> registers;
  std::size_t printed = 0;
};
struct QBasicArrival {
  int step = 0;
  std::array<double, kRegisters> registers{};
  std::array<std::string, kRegisters> texts;  // the library's texts of them, where it keeps them
  std::size_t printed = 0;
};

// How the listing gets into the machine's memory.
enum class Loading {
  kKeys,   // recorded with the keys, as a person does
  kPlace,  // written into the steps, the program length set as switching recording off sets it
};

// The headless emulator, started with the wheel, both switches off and the keyboard unlocked.
class MachineRun {
 public:
  explicit MachineRun(int wheel);

  // Loads the listing, starts it with V and answers its S stops; the printed lines and the ending.
  // With `trace`, every step's beginning is appended to it. `adjust` may change the machine
  // between loading (and keying the answer of a first "#INPUT") and starting, `at_step` as each
  // step begins (its number from 1).
  Lines Run(const Case& c, Loading loading, std::vector<MachineArrival>* trace = nullptr,
            const std::function<void(Machine&)>& adjust = {},
            const std::function<void(Machine&, int)>& at_step = {});

  // The machine as the run left it.
  const Machine& machine() const { return emulator_.machine(); }

 private:
  void Click(char code);
  void KeyNumber(const std::string& number);
  void Start(char key, Lines& printed, std::vector<MachineArrival>* trace,
             const std::function<void(Machine&, int)>& at_step);
  bool Waiting() const;

  platform::ScriptedHost host_;
  Emulator emulator_{host_};
  int steps_begun_ = 0;  // by the last start
};

struct Translated {
  std::string source;
  Lines untranslated;       // the steps written as "Voce non trovata!"
  int first_step_line = 0;  // the source line of step 1
};

// The listing through the translator, the wheel set where the first library assigns W%.
Translated Translate(const Case& c);

// What the translation prints in the test interpreter with the case's answers, and how it ends.
Lines RunTranslation(const Translated& translated, const Case& c,
                     std::vector<QBasicArrival>* trace = nullptr);

std::string TrimRight(std::string line);
bool SameLine(const Lines& machine, const Lines& qbasic, std::size_t i);
bool SameOutput(const Lines& machine, const Lines& qbasic);

// The lines in brackets, each one that differs from the other side's line marked with "<>".
std::string Shown(const Lines& lines, const Lines& machine, const Lines& qbasic);

// The steps of a program constant for the value, least significant digit first, as the machine's
// encoder prints them: the first digit carries the sign letter D or E, a digit followed by the
// point (or the last digit of a whole number) the mark "/".
Lines ConstantSteps(const std::string& value);

}  // namespace qbasic_check
