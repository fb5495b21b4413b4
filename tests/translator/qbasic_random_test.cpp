// Random programs through the QBasic check: a seeded generator writes listings of every step form
// (every register with and without "/", constants, forward jumps and loops bounded by a counter, S
// stops answered with numbers of 1 to 15 digits with points and signs, zero and negative zero) at
// every decimal wheel; each runs on the headless emulator and through the translation, and the two
// must print the same.
//
// A program whose outputs differ is traced step by step on both sides, and its first divergence (a
// step that prints otherwise, leaves a register otherwise, goes on elsewhere or ends otherwise) must
// be one of the translation's documented limits (the README's list):
// - digits: a register the step reads or writes holds a value of more than 15 significant digits
//   on the machine (a double decides, or a remainder keeps the error of a quotient cut after its
//   30-odd digits);
// - constant text: before it, a constant gave M the value M already held, so that in QBasic M
//   keeps its text where the machine holds the constant's digits;
// - planted jump: the step is A/↑ followed by DV, DW, DY or DZ;
// - long program: the program has more than 48 steps, and the machine prints what QBasic prints
//   once every register is free for numbers and R* and RS act as in a program of 96 steps.
// Any other difference fails the test with both outputs, the program and the diverging step.
//
// The generator writes only steps with at most one "/" (those with more have no table line), every
// reference step once (a duplicate label is an error QBasic reports on loading), every jump to a
// reference step that is there, and no #INPUT line; a planted jump only in a program too short to
// reach the register areas, where the jump it plants is never run.
//
// P101_RANDOM_PROGRAMS sets how many programs run (seeds from P101_RANDOM_FIRST_SEED, default 1);
// P101_RANDOM_SHOW=1 also shows the classified differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cp437.h"
#include "emulator/step_notation.h"
#include "qbasic_check.h"
#include "support/temp_directory.h"

namespace {

using namespace qbasic_check;
using p101data::Cp437ToUtf8;
using p101data::Utf8ToCp437;

#ifndef P101_RANDOM_PROGRAMS
#define P101_RANDOM_PROGRAMS 3000
#endif

int EnvironmentNumber(const char* name, int otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::atoi(value) : otherwise;
}

// --- The generator ---

class Random {
 public:
  explicit Random(std::uint32_t seed) : engine_(seed) {}
  // A number from 0 to n - 1.
  int Below(int n) { return static_cast<int>(engine_() % static_cast<std::uint32_t>(n)); }
  int Between(int low, int high) { return low + Below(high - low + 1); }
  bool Chance(int percent) { return Below(100) < percent; }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(Below(static_cast<int>(items.size())))];
  }

 private:
  std::mt19937 engine_;
};

const std::vector<std::string> kPrefixes = {"",  "/", "A", "A/", "R",  "R/", "B",  "C",
                                            "D", "E", "F", "B/", "C/", "D/", "E/", "F/"};
const std::vector<std::string> kSplitRegisters = {"B", "C", "D", "E", "F", "B/", "C/", "D/", "E/", "F/"};

// Operation keys and how often a body step uses each.
struct Operation {
  std::string key;
  int weight;
};
const std::vector<Operation> kOperations = {{"+", 7}, {"-", 7}, {"x", 7},  {"÷", 5}, {"√", 4}, {"↑", 9},
                                            {"↓", 8}, {"↨", 8}, {"♦", 12}, {"*", 4}, {"S", 6}};

// The step of a prefix and an operation key as the machine stores it: ♦, * and ↨ alone get an M.
std::string StepOf(const std::string& prefix, const std::string& key) {
  const bool supplies_m = key == "♦" || key == "*" || key == "↨";
  return (prefix.empty() && supplies_m ? "M" : prefix) + key;
}

// The register a step writes, as "B" or "B/"; empty when it writes none of the split registers.
std::string SplitRegisterWritten(const std::string& prefix, const std::string& key) {
  if (key != "↑" && key != "↨" && key != "*") return "";
  return std::find(kSplitRegisters.begin(), kSplitRegisters.end(), prefix) != kSplitRegisters.end() ? prefix
                                                                                                    : "";
}

struct Program {
  int wheel = 0;
  Lines listing;
  Lines answers;
};

// A number to key at an S stop.
std::string Answer(Random& random) {
  const int kind = random.Below(100);
  if (kind < 5) return "0";
  if (kind < 8) return "-0";
  if (kind < 11) return "";
  const int length = random.Below(100);
  const int digits = length < 50   ? random.Between(1, 4)
                     : length < 85 ? random.Between(5, 10)
                                   : random.Between(11, 15);
  std::string text;
  for (int i = 0; i < digits; ++i) text += static_cast<char>('0' + random.Below(10));
  if (random.Chance(55)) {
    // A point after any digit, or before them all with a zero in front (0.0012).
    const int point = random.Below(digits + 1);
    if (point == 0) {
      text = "0." + text;
    } else if (point < digits || random.Chance(20)) {
      text.insert(static_cast<std::size_t>(point), ".");
    }
  }
  // Seldom leading zeros before the point (007): the machine keeps them as keyed.
  if (!random.Chance(5)) {
    while (text.size() > 1 && text[0] == '0' && text[1] != '.') text.erase(0, 1);
  } else if (text.front() != '0') {
    text = "00" + text;
  }
  if (random.Chance(40)) text = "-" + text;
  return text;
}

// A constant's value: 1 to 11 digits, a point after any of them, a sign.
std::string ConstantValue(Random& random) {
  const int digits = random.Chance(50) ? random.Between(1, 3) : random.Between(1, 11);
  std::string text;
  for (int i = 0; i < digits; ++i) text += static_cast<char>('0' + random.Below(10));
  while (text.size() > 1 && text[0] == '0') text.erase(0, 1);
  const int point = random.Below(static_cast<int>(text.size()) + 1);
  if (point > 0 && point < static_cast<int>(text.size())) text.insert(static_cast<std::size_t>(point), ".");
  if (random.Chance(30)) text = "-" + text;
  return text;
}

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : random_(seed) {}

  // A program of at most the machine's 120 steps.
  Program Make() {
    for (;;) {
      Program program = Attempt();
      if (program.listing.size() <= 120) return program;
    }
  }

 private:
  Program Attempt() {
    counters_.clear();
    loop_jumps_.clear();
    used_references_ = {"AV"};
    Program program;
    program.wheel = random_.Between(0, 15);
    const int length = random_.Chance(10) ? random_.Between(50, 105) : random_.Between(6, 45);
    short_ = length < 40;
    // Counters of up to two loops, in registers nothing else writes and no program step occupies.
    static const std::vector<std::string> kCounters = {"B", "C", "B/", "C/"};
    std::vector<std::string> counters;
    for (int loops = random_.Below(3); loops > 0; --loops) {
      std::string counter;
      do {
        counter = random_.Pick(kCounters);
      } while (std::find(counters.begin(), counters.end(), counter) != counters.end());
      counters.push_back(counter);
    }
    counters_ = counters;

    // Most programs first give A and some registers a number, keyed or constant.
    Lines prologue;
    loaded_.clear();
    if (random_.Chance(80)) {
      for (int loads = random_.Between(1, 6); loads > 0; --loads) {
        const std::string& target = random_.Pick(kSplitRegisters);
        if (WritesCounter(target)) continue;
        const Lines value = random_.Chance(60) ? Lines{"S"} : ConstantSteps(ConstantValue(random_));
        prologue.insert(prologue.end(), value.begin(), value.end());
        prologue.push_back(target + "↑");
        loaded_.insert(target);
      }
      prologue.insert(prologue.end(), {"S", "↓"});
    }

    // Items: a body step, a constant, a loop's start and end, each a run of steps.
    std::vector<Lines> items;
    const int loops = static_cast<int>(counters.size());
    std::vector<int> loop_starts;
    for (int i = 0; i < loops; ++i) loop_starts.push_back(random_.Below(std::max(1, length - 12)));
    std::sort(loop_starts.begin(), loop_starts.end());
    int next_loop = 0;
    int steps = 0;
    int open_loop = -1;  // the loop whose end is still to come
    int until_end = 0;   // its body items still to come
    while (steps < length) {
      if (open_loop < 0 && next_loop < loops && steps >= loop_starts[static_cast<std::size_t>(next_loop)]) {
        const std::string reference = TakeConditionalReference();
        items.push_back({reference});
        loop_jumps_.push_back(JumpTo(reference));
        open_loop = next_loop++;
        until_end = random_.Between(2, 12);
        ++steps;
        continue;
      }
      if (open_loop >= 0 && until_end-- <= 0) {
        items.push_back(LoopEnd(counters[static_cast<std::size_t>(open_loop)],
                                loop_jumps_[static_cast<std::size_t>(open_loop)]));
        steps += static_cast<int>(items.back().size());
        open_loop = -1;
        continue;
      }
      items.push_back(BodyItem());
      steps += static_cast<int>(items.back().size());
    }
    if (open_loop >= 0) {
      items.push_back(LoopEnd(counters[static_cast<std::size_t>(open_loop)],
                              loop_jumps_[static_cast<std::size_t>(open_loop)]));
    }
    AddForwardJumps(items);

    program.listing = {"AV"};
    program.listing.insert(program.listing.end(), prologue.begin(), prologue.end());
    for (const Lines& item : items) program.listing.insert(program.listing.end(), item.begin(), item.end());
    // Round again from AV, one answer a round.
    if (random_.Chance(30)) program.listing.insert(program.listing.end(), {"S", "V"});
    int stops = 0;
    for (const std::string& step : program.listing) stops += step.back() == 'S' && step != "RS";
    for (int i = 0, answers = std::min(24, 2 * stops + random_.Between(0, 3)); i < answers; ++i) {
      program.answers.push_back(Answer(random_));
    }
    return program;
  }

  Lines BodyItem() {
    const int kind = random_.Below(100);
    if (kind < 5) {
      const Lines steps = ConstantSteps(ConstantValue(random_));
      return steps;
    }
    if (kind == 5 && short_ && random_.Chance(20)) {
      // A planted jump: the machine writes a jump into a register's area, past the end of a short
      // program; QBasic reads a constant and stores it, never into a loop's counter.
      static const std::vector<std::string> kJumps = {"DV", "DW", "DY", "DZ"};
      static const std::vector<std::string> kStores = {"D", "D/", "E", "E/", "F", "F/"};
      const std::string& store = random_.Pick(kStores);
      if (!WritesCounter(store)) return {"A/↑", random_.Pick(kJumps), store + "↑"};
    }
    for (;;) {
      int pick = random_.Below(TotalWeight());
      std::size_t op = 0;
      while (pick >= kOperations[op].weight) pick -= kOperations[op++].weight;
      const std::string& key = kOperations[op].key;
      const std::string& prefix = random_.Pick(kPrefixes);
      const std::string step = StepOf(prefix, key);
      if (step == "A/↑") continue;  // the start of a constant
      // The two instructions that only stop the run, seldom.
      if ((step == "/↓" || step == "/*") && !random_.Chance(25)) continue;
      if (WritesCounter(SplitRegisterWritten(prefix, key))) continue;
      // Dividing by a register no step gave a number ends the run at once: seldom.
      const bool unloaded =
          prefix == "R" || prefix == "R/" || prefix == "A" || prefix == "A/" ||
          (std::find(kSplitRegisters.begin(), kSplitRegisters.end(), prefix) != kSplitRegisters.end() &&
           !loaded_.contains(prefix));
      if (key == "÷" && unloaded && !random_.Chance(15)) continue;
      return {step};
    }
  }

  static int TotalWeight() {
    int total = 0;
    for (const Operation& operation : kOperations) total += operation.weight;
    return total;
  }

  bool WritesCounter(const std::string& name) const {
    return !name.empty() && std::find(counters_.begin(), counters_.end(), name) != counters_.end();
  }

  // The end of a loop: the counter goes up by one, and the loop goes round again while the limit
  // less the counter is above zero.
  Lines LoopEnd(const std::string& counter, const std::string& jump) {
    Lines steps = {counter + "↓"};
    const Lines one = ConstantSteps("1");
    steps.insert(steps.end(), one.begin(), one.end());
    steps.insert(steps.end(), {"+", "M↨", counter + "↑"});
    const Lines limit = ConstantSteps(std::to_string(random_.Between(1, 4)));
    steps.insert(steps.end(), limit.begin(), limit.end());
    steps.insert(steps.end(), {"M↨", counter + "-", jump});
    return steps;
  }

  // An unused reference step of a conditional jump.
  std::string TakeConditionalReference() {
    for (;;) {
      const JumpReference& row = kJumpReferenceTable[static_cast<std::size_t>(random_.Below(32))];
      const std::string jump(row.jump);
      if (ClassifyJumpText(jump) != JumpKind::kConditionalJump) continue;
      const std::string reference(row.reference);
      if (used_references_.insert(reference).second) return Cp437ToUtf8(reference);
    }
  }

  static std::string JumpTo(const std::string& reference) {
    for (const JumpReference& row : kJumpReferenceTable) {
      if (Cp437ToUtf8(std::string(row.reference)) == reference) return Cp437ToUtf8(std::string(row.jump));
    }
    return "";
  }

  // Jumps forward over some items: the jump before an item, its reference before a later one.
  void AddForwardJumps(std::vector<Lines>& items) {
    for (int jumps = random_.Below(3); jumps > 0 && items.size() > 2; --jumps) {
      const JumpReference& row = kJumpReferenceTable[static_cast<std::size_t>(random_.Below(32))];
      const std::string reference(row.reference);
      if (reference == "AV" || !used_references_.insert(reference).second) continue;
      const std::size_t from = static_cast<std::size_t>(random_.Below(static_cast<int>(items.size()) - 1));
      const std::size_t to =
          from + 1 + static_cast<std::size_t>(random_.Below(static_cast<int>(items.size() - from) - 1));
      items.insert(items.begin() + static_cast<std::ptrdiff_t>(to), Lines{Cp437ToUtf8(reference)});
      items.insert(items.begin() + static_cast<std::ptrdiff_t>(from),
                   Lines{Cp437ToUtf8(std::string(row.jump))});
    }
  }

  Random random_;
  bool short_ = true;
  std::set<std::string> loaded_;
  std::vector<std::string> counters_;
  std::vector<std::string> loop_jumps_;
  std::set<std::string> used_references_ = {"AV"};
};

// --- Classifying a difference ---

enum class Limit { kDigits, kConstantText, kPlantedJump, kLongProgram, kNone };
constexpr std::array<const char*, 5> kLimitNames = {"more than 15 digits", "constant text", "planted jump",
                                                    "long program", "unexplained"};

// Digits from the first non-zero one to the last non-zero one.
int SignificantDigits(const std::string& text) {
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 0;
  return static_cast<int>(digits.find_last_not_of('0') - first + 1);
}

std::optional<double> ValueOf(const std::string& text) {
  std::string number;
  for (char c : text) {
    if (c != ' ') number += c;
  }
  if (number.empty() || number.find_first_not_of("-.0123456789") != std::string::npos) return std::nullopt;
  return std::strtod(number.c_str(), nullptr);
}

// The machine's register and QBasic's double stand for the same number: QBasic's is the double
// nearest the machine's when that has at most 15 significant digits, within the doubles' own error
// otherwise.
bool SameValue(const std::string& machine, double qbasic) {
  const std::optional<double> value = ValueOf(machine);
  if (!value) return false;
  if (SignificantDigits(machine) <= 15) return *value == qbasic;
  return std::fabs(*value - qbasic) <= 1e-13 * std::fabs(*value);
}

int RegisterIndex(char letter, bool split) {
  switch (letter) {
    case 'M':
      return 0;
    case 'A':
      return 1;
    case 'R':
      return 2;
    case 'B':
      return split ? 4 : 3;
    case 'C':
      return split ? 6 : 5;
    case 'D':
      return split ? 8 : 7;
    case 'E':
      return split ? 10 : 9;
    case 'F':
      return split ? 12 : 11;
    default:
      return -1;
  }
}

// The registers a step (code page 437) reads or writes.
std::vector<int> Involved(const std::string& step) {
  const char op = step.back();
  const char letter = step.size() > 1 && step[0] != '/' ? step[0] : '\0';
  const bool split = step.size() == 3 && step[1] == '/';
  const int named = RegisterIndex(letter, split);
  std::vector<int> involved;
  switch (op) {
    case '+':
    case '-':
    case 'x':
    case kDivide:
    case kRoot:
      involved = {0, 1, 2};
      break;
    case kArrowUp:
      if (step == std::string(kConstantStart)) return {0};
      if (step[0] == '/') return {1};
      if (named >= 3) return {0, named, RegisterIndex(letter, !split)};
      return {};
    case kArrowDown:
      involved = {1, letter == '\0' ? 0 : named};
      break;
    case kArrowUpDown:
      involved = {0, 1};
      break;
    case kDiamond:
    case '*':
      break;
    case 'S':
      if (step == "RS") return {2, 7, 8, 13};
      return {0};
    default:
      return ClassifyJumpText(step) == JumpKind::kConditionalJump ? std::vector<int>{1} : std::vector<int>{};
  }
  if (named >= 0) involved.push_back(named);
  return involved;
}

struct TracedRun {
  Lines printed;
  std::vector<MachineArrival> trace;
};

struct Verdict {
  Limit limit = Limit::kNone;
  std::string detail;  // the diverging step and what differed
};

class Classifier {
 public:
  Classifier(const Program& program, const Lines& qbasic, const std::vector<QBasicArrival>& qbasic_trace)
      : qbasic_(qbasic) {
    for (const std::string& step : program.listing) listing_.push_back(Utf8ToCp437(step));
    MarkSkippedSteps();
    for (const QBasicArrival& arrival : qbasic_trace) {
      if (!skipped_by_qbasic_[static_cast<std::size_t>(arrival.step)]) qbasic_trace_.push_back(arrival);
    }
  }

  Verdict Classify(const TracedRun& machine) const {
    std::vector<MachineArrival> trace;
    for (const MachineArrival& arrival : machine.trace) {
      if (!is_reference_[static_cast<std::size_t>(arrival.step)]) trace.push_back(arrival);
    }
    const std::size_t n = std::min(trace.size(), qbasic_trace_.size());
    for (std::size_t i = 1; i <= n; ++i) {
      const std::size_t step = i - 1;
      const bool last = i == n;
      const std::size_t machine_end = last ? machine.printed.size() : trace[i].printed;
      const std::size_t qbasic_end = last ? qbasic_.size() : qbasic_trace_[i].printed;
      const Lines m(machine.printed.begin() + static_cast<std::ptrdiff_t>(trace[step].printed),
                    machine.printed.begin() + static_cast<std::ptrdiff_t>(machine_end));
      const Lines q(qbasic_.begin() + static_cast<std::ptrdiff_t>(qbasic_trace_[step].printed),
                    qbasic_.begin() + static_cast<std::ptrdiff_t>(qbasic_end));
      std::string what;
      if (!SameOutput(m, q)) {
        what = "prints otherwise";
      } else if (last) {
        if (trace.size() != qbasic_trace_.size()) what = "is the last step of one run only";
      } else if (trace[i].step != qbasic_trace_[i].step) {
        what = "goes on at step " + std::to_string(trace[i].step) + " on the machine, " +
               std::to_string(qbasic_trace_[i].step) + " in QBasic";
      } else {
        for (std::size_t r = 0; r < kRegisters && what.empty(); ++r) {
          if (!SameValue(trace[i].registers[r], qbasic_trace_[i].registers[r])) {
            char number[40];
            std::snprintf(number, sizeof number, "%.17g", qbasic_trace_[i].registers[r]);
            what = std::string("leaves ") + kRegisterNames[r] + " [" + Cp437ToUtf8(trace[i].registers[r]) +
                   "] on the machine, " + number + " in QBasic";
          }
        }
      }
      if (!what.empty()) {
        return Judge(trace, step,
                     "step " + std::to_string(trace[step].step) + " " +
                         Cp437ToUtf8(listing_[static_cast<std::size_t>(trace[step].step - 1)]) + " " + what);
      }
    }
    return {Limit::kNone, "no diverging step found (machine " + std::to_string(trace.size()) +
                              " steps, QBasic " + std::to_string(qbasic_trace_.size()) + ")"};
  }

 private:
  // Reference steps, which a jump passes over on the machine and lands on in QBasic, count on
  // neither side; the digit steps of a constant only in QBasic, which has a line for each.
  void MarkSkippedSteps() {
    const std::size_t count = listing_.size();
    is_reference_.assign(count + 1, false);
    skipped_by_qbasic_.assign(count + 1, false);
    for (std::size_t i = 0; i < count; ++i) {
      const std::string& step = listing_[i];
      if (!step.empty() && std::string_view("VWYZ").find(step.back()) != std::string_view::npos &&
          ClassifyJumpText(step) == JumpKind::kReference) {
        is_reference_[i + 1] = skipped_by_qbasic_[i + 1] = true;
      }
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (listing_[i] != kConstantStart) continue;
      for (std::size_t j = i + 1; j < count && j <= i + 11; ++j) {
        skipped_by_qbasic_[j + 1] = true;
        const char letter = listing_[j].front();
        if (letter == 'D' || letter == 'E') {
          i = j;
          break;
        }
      }
    }
  }

  Verdict Judge(const std::vector<MachineArrival>& trace, std::size_t at, std::string detail) const {
    const int number = trace[at].step;
    const std::string& step = listing_[static_cast<std::size_t>(number - 1)];
    const std::vector<int> involved = Involved(step);
    detail += "; before it, on the machine and in QBasic:";
    for (int r : involved) {
      const auto i = static_cast<std::size_t>(r);
      char number_text[40];
      std::snprintf(number_text, sizeof number_text, "%.17g", qbasic_trace_[at].registers[i]);
      detail += std::string(" ") + kRegisterNames[i] + " [" + Cp437ToUtf8(trace[at].registers[i]) + "] " +
                number_text + " [" + qbasic_trace_[at].texts[i] + "]";
    }
    if (step == kConstantStart && static_cast<std::size_t>(number) < listing_.size()) {
      const std::string& next = listing_[static_cast<std::size_t>(number)];
      if (next == "DV" || next == "DW" || next == "DY" || next == "DZ") return {Limit::kPlantedJump, detail};
    }
    for (int r : involved) {
      for (std::size_t k = at; k <= std::min(at + 1, trace.size() - 1); ++k) {
        if (SignificantDigits(trace[k].registers[static_cast<std::size_t>(r)]) > 15)
          return {Limit::kDigits, detail};
      }
    }
    for (std::size_t k = 0; k < at; ++k) {
      const std::string& before = trace[k].registers[0];
      const std::string& after = trace[k + 1].registers[0];
      const std::optional<double> old_value = ValueOf(before);
      const std::optional<double> new_value = ValueOf(after);
      if (listing_[static_cast<std::size_t>(trace[k].step - 1)] == kConstantStart && before != after &&
          old_value && new_value && *old_value == *new_value) {
        return {Limit::kConstantText, detail};
      }
    }
    return {Limit::kNone, detail};
  }

  const Lines& qbasic_;
  Lines listing_;
  std::vector<bool> is_reference_;
  std::vector<bool> skipped_by_qbasic_;
  std::vector<QBasicArrival> qbasic_trace_;
};

void FreeEveryRegister(Machine& m) {
  m.ProgramInRegisters = kTrue;
  m.ProgramLength = std::min<int16_t>(m.ProgramLength, 96);
}

std::string Describe(std::uint32_t seed, const Program& program, const Lines& machine, const Lines& qbasic,
                     const Lines& untranslated) {
  std::ostringstream text;
  text << "seed " << seed << ", wheel " << program.wheel << "\n  listing: " << Join(program.listing, " ")
       << "\n  answers: " << Join(program.answers, ", ")
       << (untranslated.empty() ? "" : "\n  not in the table: " + Join(untranslated, ", "))
       << "\n  machine:\n"
       << Shown(machine, machine, qbasic) << "  QBasic:\n"
       << Shown(qbasic, machine, qbasic);
  return text.str();
}

TEST(QBasicRandomPrograms, PrintWhatTheMachinePrintsOrDifferOnlyByADocumentedLimit) {
  const int count = EnvironmentNumber("P101_RANDOM_PROGRAMS", P101_RANDOM_PROGRAMS);
  const auto first = static_cast<std::uint32_t>(EnvironmentNumber("P101_RANDOM_FIRST_SEED", 1));
  const bool show = EnvironmentNumber("P101_RANDOM_SHOW", 0) != 0;
  test_support::DataWorkingDirectory working("p101-random");
  std::array<int, kLimitNames.size()> differing{};
  for (std::uint32_t seed = first; seed < first + static_cast<std::uint32_t>(count); ++seed) {
    const Program program = Generator(seed).Make();
    const Case c{"seed " + std::to_string(seed), program.wheel, program.listing, program.answers};
    const Translated translated = Translate(c);
    std::vector<QBasicArrival> qbasic_trace;
    const Lines qbasic = RunTranslation(translated, c, &qbasic_trace);
    TracedRun machine;
    machine.printed = MachineRun(c.wheel).Run(c, Loading::kPlace, &machine.trace);
    if (translated.untranslated.empty() && SameOutput(machine.printed, qbasic)) continue;

    const Classifier classifier(program, qbasic, qbasic_trace);
    Verdict verdict;
    if (translated.untranslated.empty()) {
      verdict = classifier.Classify(machine);
      if (program.listing.size() > 48) {
        TracedRun free;
        free.printed = MachineRun(c.wheel).Run(c, Loading::kPlace, &free.trace, FreeEveryRegister);
        verdict = SameOutput(free.printed, qbasic) ? Verdict{Limit::kLongProgram, verdict.detail}
                                                   : classifier.Classify(free);
      }
    }
    ++differing[static_cast<std::size_t>(verdict.limit)];
    if (verdict.limit == Limit::kNone) {
      ADD_FAILURE() << "a difference no limit explains: " << verdict.detail << "\n"
                    << Describe(seed, program, machine.printed, qbasic, translated.untranslated);
    } else if (show) {
      std::cout << kLimitNames[static_cast<std::size_t>(verdict.limit)] << ": " << verdict.detail << "\n"
                << Describe(seed, program, machine.printed, qbasic, translated.untranslated);
    }
  }
  int total = 0;
  for (int n : differing) total += n;
  std::cout << count << " random programs, " << count - total << " print alike";
  for (std::size_t i = 0; i < kLimitNames.size(); ++i)
    std::cout << ", " << differing[i] << " " << kLimitNames[i];
  std::cout << "\n";
}

}  // namespace
