// Random programs through the QBasic check: a seeded generator writes listings of every step form
// (every register with and without "/", constants, forward jumps and counted loops, S stops and a
// first #INPUT) at every decimal wheel, with the shapes where the translation has gone wrong:
// products and quotients by keyed powers of ten, keyed numbers times constant powers of ten (whose
// point moves past the keyed number's blank), answers of up to 24 characters (more than the
// keyboard takes), -0, -0.0, a lone point and leading zeros, conditional jumps on values that are 0
// or tiny, √ and ÷ chained on earlier remainders, exchanges of the split registers and loops that
// run many times. A second generator writes short programs of ÷ and √ on answers and on the R they
// leave, at every wheel, with answers of 1 to 21 digits, powers of ten, nines and tiny values: the
// shapes that reach each correction the translation makes to a quotient or root taken from doubles,
// and R's rounding. Each program runs on the headless emulator and through the translation, and the
// two must print the same, line for line and character for character; no line of either holds a
// blank inside a number.
//
// A program whose outputs differ is traced step by step on both sides and judged at its first
// divergence: the first step that prints otherwise, ends otherwise, goes on elsewhere or leaves a
// register with another value (the machine's text against the library's text, both read exactly).
// The divergence must be one the README's list of what the translation does otherwise names, taken
// as the README words it:
// - the overflow test of +: the step adds, one side stops there with error 2, and the sum has more
//   than 15 significant digits;
// - a #INPUT answer, which the translation holds as a constant writes it: the machine, given that
//   text in M instead of the keyed one, prints what the translation prints (or parts from it later
//   by another rule);
// - a constant that gives M the value M already held as a double, where the translation keeps M's
//   earlier text: the machine, given M's earlier text back after each such constant, prints what
//   the translation prints (or parts from it later by another rule);
// - a planted jump: the step is A/↑ followed by DV, DW, DY or DZ;
// - a long program: more than 48 steps, and the machine with every register free for numbers and
//   the program length at most 96 prints what the translation prints (or parts from it later by
//   another rule).
// Any other difference fails the test with both outputs, the program and the diverging step.
//
// The generator writes only steps with at most one "/" (those with more have no table line), every
// reference step once (a duplicate label is an error QBasic reports on loading), every jump to a
// reference step that is there, and #INPUT answers that QBasic's INPUT reads as numbers; a planted
// jump only in a program too short to reach the register areas, where the jump it plants is never
// run.
//
// On their default seeds the tests also hold the number of programs each rule explains, so that a
// rule that starts to excuse more (or a translation that starts to differ more) fails.
//
// P101_RANDOM_PROGRAMS sets how many programs each test runs (seeds from P101_RANDOM_FIRST_SEED,
// default 1); P101_RANDOM_SHOW=1 also shows the differences a rule explains.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cp437.h"
#include "decimal/decimal.h"
#include "emulator/step_notation.h"
#include "qbasic_check.h"
#include "support/temp_directory.h"

namespace {

using namespace qbasic_check;
using p101data::Cp437ToUtf8;
using p101data::Utf8ToCp437;

// By default as many programs as run in about 20 seconds; fewer under the sanitizers.
#ifndef P101_RANDOM_PROGRAMS
#define P101_RANDOM_PROGRAMS 3000
#endif
#ifndef P101_QUOTIENT_PROGRAMS
#define P101_QUOTIENT_PROGRAMS 3000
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

std::string RandomDigits(Random& random, int count) {
  std::string digits;
  for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + random.Below(10));
  return digits;
}

// An ordinary number: 1 to 15 digits, a point after any of them or before them all with a zero in
// front (0.0012), seldom leading zeros (007, kept as keyed), a sign.
std::string OrdinaryNumber(Random& random) {
  const int length = random.Below(100);
  const int digits = length < 50   ? random.Between(1, 4)
                     : length < 85 ? random.Between(5, 10)
                                   : random.Between(11, 15);
  std::string text = RandomDigits(random, digits);
  if (random.Chance(55)) {
    const int point = random.Below(digits + 1);
    if (point == 0) {
      text = "0." + text;
    } else if (point < digits || random.Chance(20)) {
      text.insert(static_cast<std::size_t>(point), ".");
    }
  }
  if (!random.Chance(5)) {
    while (text.size() > 1 && text[0] == '0' && text[1] != '.') text.erase(0, 1);
  } else if (text.front() != '0') {
    text = "00" + text;
  }
  if (random.Chance(40)) text = "-" + text;
  return text;
}

// Ten to the power, written out: 1000, 0.001.
std::string PowerOfTenText(int exponent) {
  return exponent >= 0 ? "1" + std::string(static_cast<std::size_t>(exponent), '0')
                       : "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + "1";
}

// A power of ten from 0.000001 to 100000000, keyed as a factor or divisor.
std::string PowerOfTen(Random& random) {
  std::string text = PowerOfTenText(random.Between(-6, 8));
  if (random.Chance(10)) text = "0" + text;
  if (random.Chance(25)) text = "-" + text;
  return text;
}

// A value near zero: a point, up to 21 zeros and a few digits.
std::string Tiny(Random& random) {
  std::string text = "0." + std::string(static_cast<std::size_t>(random.Between(3, 21)), '0') +
                     RandomDigits(random, random.Between(1, 3));
  if (text.back() == '0') text.back() = '1';
  if (random.Chance(50)) text = "-" + text;
  return text;
}

// An entry of 16 to 24 characters, more than the 22 the keyboard takes at its upper end: digits, a
// point or none, sometimes leading zeros.
std::string LongEntry(Random& random) {
  const int length = random.Between(16, 24);
  std::string text = RandomDigits(random, length);
  if (random.Chance(60)) text[static_cast<std::size_t>(random.Below(length))] = '.';
  if (random.Chance(25)) {
    const auto zeros = static_cast<std::size_t>(random.Between(1, 4));
    text.replace(0, zeros, std::string(zeros, '0'));
  }
  if (random.Chance(30)) text = "-" + text;
  return text;
}

// A number to key at an S stop at the wheel; seldom one that brings a sum to the overflow limit.
std::string Answer(Random& random, int wheel) {
  static const std::vector<std::string> kOdd = {"-0.0", ".",   "-.",    "0.", "-0.000",
                                                "000",  "-00", "00.50", "-"};
  const int kind = random.Below(100);
  if (kind < 5) return "0";
  if (kind < 8) return "-0";
  if (kind < 11) return "";
  if (kind < 14) return random.Pick(kOdd);
  if (kind < 22) return PowerOfTen(random);
  if (kind < 28) return Tiny(random);
  if (kind < 36) return LongEntry(random);
  if (kind < 37) return std::string(static_cast<std::size_t>(22 - wheel), '9');
  return OrdinaryNumber(random);
}

// An answer to #INPUT: a number QBasic's INPUT reads, sometimes with trailing zeros after its point
// or a bare point at its end.
std::string InputAnswer(Random& random) {
  std::string text = OrdinaryNumber(random);
  if (random.Chance(20)) text += text.find('.') == std::string::npos ? "." : "0";
  return text;
}

// A constant's value: 1 to 11 digits, a point after any of them, a sign; sometimes a power of ten.
std::string ConstantValue(Random& random) {
  if (random.Chance(15)) {
    const std::string text = PowerOfTenText(random.Between(-5, 6));
    return random.Chance(20) ? "-" + text : text;
  }
  const int digits = random.Chance(50) ? random.Between(1, 3) : random.Between(1, 11);
  std::string text = RandomDigits(random, digits);
  while (text.size() > 1 && text[0] == '0') text.erase(0, 1);
  const int point = random.Below(static_cast<int>(text.size()) + 1);
  if (point > 0 && point < static_cast<int>(text.size())) text.insert(static_cast<std::size_t>(point), ".");
  if (random.Chance(30)) text = "-" + text;
  return text;
}

int StepCount(const Lines& listing) {
  return static_cast<int>(std::count_if(listing.begin(), listing.end(),
                                        [](const std::string& step) { return step.front() != '#'; }));
}

class Generator {
 public:
  // Seeds that follow each other take the wheels in turn, so that any 16 of them meet every wheel.
  explicit Generator(std::uint32_t seed) : random_(seed), wheel_(static_cast<int>(seed % 16)) {}

  // A program of at most the machine's 120 steps.
  Program Make() {
    for (;;) {
      Program program = Attempt();
      if (StepCount(program.listing) <= 120) return program;
    }
  }

 private:
  Program Attempt() {
    counters_.clear();
    loop_jumps_.clear();
    used_references_ = {"AV"};
    Program program;
    program.wheel = wheel_;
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

    // Items: a body step or a short run of steps, a loop's start and end.
    std::vector<Lines> items;
    tests_.clear();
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
      items.push_back(BodyItem(items.size()));
      steps += static_cast<int>(items.back().size());
    }
    if (open_loop >= 0) {
      items.push_back(LoopEnd(counters[static_cast<std::size_t>(open_loop)],
                              loop_jumps_[static_cast<std::size_t>(open_loop)]));
    }
    AddTestJumps(items);
    AddForwardJumps(items);

    const bool input = random_.Chance(5);
    program.listing = input ? Lines{"#INPUT", "AV"} : Lines{"AV"};
    // The number given to #INPUT, often printed, taken into A or stored (with its length test) first.
    if (input && random_.Chance(75)) program.listing.push_back(random_.Pick(Lines{"M♦", "↓", "D/↑"}));
    program.listing.insert(program.listing.end(), prologue.begin(), prologue.end());
    for (const Lines& item : items) program.listing.insert(program.listing.end(), item.begin(), item.end());
    // Round again from AV, one answer a round.
    if (random_.Chance(30)) program.listing.insert(program.listing.end(), {"S", "V"});
    int stops = 0;
    for (const std::string& step : program.listing) stops += step.back() == 'S' && step != "RS";
    if (input) program.answers.push_back(InputAnswer(random_));
    for (int i = 0, answers = std::min(24, 2 * stops + random_.Between(0, 3)); i < answers; ++i) {
      program.answers.push_back(Answer(random_, wheel_));
    }
    return program;
  }

  Lines BodyItem(std::size_t index) {
    const int kind = random_.Below(100);
    if (kind < 5) return ConstantSteps(ConstantValue(random_));
    if (kind == 5 && short_ && random_.Chance(20)) {
      // A planted jump: the machine writes a jump into a register's area, past the end of a short
      // program; QBasic reads a constant and stores it, never into a loop's counter.
      static const std::vector<std::string> kJumps = {"DV", "DW", "DY", "DZ"};
      static const std::vector<std::string> kStores = {"D", "D/", "E", "E/", "F", "F/"};
      const std::string& store = random_.Pick(kStores);
      if (!WritesCounter(store)) return {"A/↑", random_.Pick(kJumps), store + "↑"};
    }
    if (kind < 9) {
      // A factor or divisor keyed or written as a constant, often a power of ten.
      Lines steps = random_.Chance(50) ? Lines{"S"} : ConstantSteps(ConstantValue(random_));
      steps.push_back(random_.Chance(60) ? "x" : "÷");
      return steps;
    }
    if (kind < 12) {
      // Roots and quotients of earlier remainders.
      static const std::vector<std::string> kChain = {"R√", "R÷", "√", "÷", "R/÷", "R/√", "R↓"};
      Lines steps = {random_.Chance(50) ? "÷" : "√"};
      for (int more = random_.Between(1, 3); more > 0; --more) steps.push_back(random_.Pick(kChain));
      return steps;
    }
    if (kind < 15) {
      // A number into a split register and exchanges with it and its other half.
      const std::string& store = random_.Pick(kSplitRegisters);
      const std::string& other = random_.Pick(kSplitRegisters);
      if (!WritesCounter(store) && !WritesCounter(other)) {
        loaded_.insert(store);
        return {"S", store + "↑", other + "↨", store + "↨"};
      }
    }
    if (kind < 18) {
      // A product or difference of two answers, often 0 or tiny, that a conditional jump tests.
      tests_.push_back(index);
      return {"S", "↓", "S", random_.Chance(60) ? "x" : "-"};
    }
    if (kind < 21) {
      // A keyed number times a constant power of ten, which moves the point of the keyed text (a
      // percentage), then printed, or first taken on by another answer.
      static const std::vector<std::string> kPowers = {"0.1",  "0.01",  "0.001", "0.0001", "0.00001",
                                                       "-0.1", "-0.01", "-1",    "-10",    "100"};
      Lines steps = {"S", "↓"};
      const Lines power = ConstantSteps(random_.Pick(kPowers));
      steps.insert(steps.end(), power.begin(), power.end());
      steps.push_back("x");
      if (random_.Chance(50)) steps.insert(steps.end(), {"S", random_.Pick(Lines{"+", "-", "x", "÷"})});
      steps.push_back("A♦");
      return steps;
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
  // less the counter is above zero. Some loops run many times.
  Lines LoopEnd(const std::string& counter, const std::string& jump) {
    Lines steps = {counter + "↓"};
    const Lines one = ConstantSteps("1");
    steps.insert(steps.end(), one.begin(), one.end());
    steps.insert(steps.end(), {"+", "M↨", counter + "↑"});
    const int limit = random_.Chance(15) ? random_.Between(10, 40) : random_.Between(1, 4);
    const Lines steps_of_limit = ConstantSteps(std::to_string(limit));
    steps.insert(steps.end(), steps_of_limit.begin(), steps_of_limit.end());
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

  // The tested items end in a conditional jump forward, its reference before a later item or at the
  // end. Conditional references run out after 16; an item past them is left without its jump.
  void AddTestJumps(std::vector<Lines>& items) {
    for (auto index = tests_.rbegin(); index != tests_.rend(); ++index) {
      if (used_references_.size() >= 32) break;
      std::string reference;
      for (int tries = 0; tries < 64 && reference.empty(); ++tries) {
        const JumpReference& row = kJumpReferenceTable[static_cast<std::size_t>(random_.Below(32))];
        if (ClassifyJumpText(row.jump) != JumpKind::kConditionalJump) continue;
        if (used_references_.insert(std::string(row.reference)).second) reference = row.reference;
      }
      if (reference.empty()) continue;
      items[*index].push_back(JumpTo(Cp437ToUtf8(reference)));
      const std::size_t to = *index + 1 +
                             static_cast<std::size_t>(random_.Below(
                                 static_cast<int>(std::min<std::size_t>(items.size() - *index, 4))));
      items.insert(items.begin() + static_cast<std::ptrdiff_t>(to), Lines{Cp437ToUtf8(reference)});
    }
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
  int wheel_;
  bool short_ = true;
  std::set<std::string> loaded_;
  std::vector<std::string> counters_;
  std::vector<std::string> loop_jumps_;
  std::vector<std::size_t> tests_;  // the items a conditional jump follows
  std::set<std::string> used_references_ = {"AV"};
};

// Short programs of quotients and roots: an answer into A, then ÷ and √ of answers and of the R an
// earlier step left (R÷, R√, R↓ and a quotient of it), A and R printed after most steps.
class QuotientGenerator {
 public:
  explicit QuotientGenerator(std::uint32_t seed) : random_(seed), wheel_(static_cast<int>(seed % 16)) {}

  Program Make() {
    Program program;
    program.wheel = wheel_;
    program.listing = {"AV", "S", "↓"};
    if (random_.Chance(40)) {
      // First a quotient a hair from a whole number of the wheel's units.
      const std::string divisor = Divisor();
      program.answers = {NearUnit(divisor), divisor};
      program.listing.insert(program.listing.end(), {"S", "÷", "A♦", "R♦"});
    } else {
      Ask(program);
    }
    for (int operations = random_.Between(1, 4); operations > 0; --operations) {
      const int kind = random_.Below(100);
      if (kind < 30) {
        program.listing.insert(program.listing.end(), {"S", "÷"});
        Ask(program);
      } else if (kind < 45) {
        program.listing.insert(program.listing.end(), {"S", "√"});
        Ask(program);
      } else if (kind < 55) {
        // A product into R, often a square, for a root or quotient of many digits.
        program.listing.insert(program.listing.end(), {"S", "x"});
        if (random_.Chance(50)) {
          program.answers.push_back(program.answers.back());
        } else {
          Ask(program);
        }
      } else if (kind < 67) {
        program.listing.push_back("R÷");
      } else if (kind < 79) {
        program.listing.push_back("R√");
      } else {
        // R into A, divided by an answer.
        program.listing.insert(program.listing.end(), {"R↓", "S", "÷"});
        Ask(program);
      }
      if (random_.Chance(85)) program.listing.push_back("A♦");
      if (random_.Chance(85)) program.listing.push_back("R♦");
    }
    return program;
  }

 private:
  void Ask(Program& program) { program.answers.push_back(Value()); }

  std::string Divisor() {
    const int kind = random_.Below(100);
    if (kind < 30) {
      const bool negative = random_.Chance(25);
      const std::string text = PowerOfTenText(random_.Below(8));
      return negative ? "-" + text : text;
    }
    if (kind < 60) return std::to_string(random_.Between(2, 99));
    return Value();
  }

  // A dividend whose quotient by the divisor is a whole number of the wheel's units, a millionth or
  // so of one, or 1 to 999,999 of them, less or more a tiny amount past what a double holds.
  std::string NearUnit(const std::string& divisor) {
    static const std::vector<int> kWholes = {1, 2, 9, 10};
    std::string dividend;
    for (int tries = 0; tries < 20; ++tries) {
      std::string whole =
          std::to_string(random_.Chance(50) ? random_.Pick(kWholes) : random_.Between(1, 999999));
      DecimalShift(whole, static_cast<int16_t>(-wheel_));
      std::string tiny = "1";
      DecimalShift(tiny, static_cast<int16_t>(-wheel_ - random_.Between(12, 22)));
      std::string quotient;
      if (random_.Chance(50)) {
        DecimalSubtract(whole, tiny, quotient);
      } else {
        DecimalAdd(whole, tiny, quotient);
      }
      std::string factor = divisor;
      DecimalAbs(factor);
      DecimalMultiply(quotient, factor, dividend);
      DecimalDisplayForm(dividend);
      if (dividend.size() <= 22) break;
    }
    return random_.Chance(40) ? "-" + dividend : dividend;
  }

  // 1 to 21 digits with a point anywhere, a power of ten, nines (often more than a double holds, so
  // that a quotient taken from doubles lands on the next unit), a small whole number, a tiny value;
  // now and then a sign.
  std::string Value() {
    const int kind = random_.Below(100);
    std::string text;
    if (kind < 40) {
      const int digits = random_.Between(1, 21);
      text = RandomDigits(random_, digits);
      text[0] = static_cast<char>('1' + random_.Below(9));
      const int point = random_.Below(digits + 1);
      if (point == 0) {
        text = "0." + std::string(static_cast<std::size_t>(random_.Below(4)), '0') + text;
      } else if (point < digits) {
        text.insert(static_cast<std::size_t>(point), ".");
      }
    } else if (kind < 55) {
      text = PowerOfTenText(random_.Between(-12, 14));
    } else if (kind < 80) {
      const int nines = random_.Chance(60) ? random_.Between(15, 21) : random_.Between(1, 14);
      text = std::string(static_cast<std::size_t>(nines), '9');
      const int point = random_.Chance(50) ? random_.Between(0, 2) : random_.Below(nines + 1);
      if (point == 0) {
        text = "0." + text;
      } else if (point < nines) {
        text.insert(static_cast<std::size_t>(point), ".");
      }
    } else if (kind < 88) {
      text = std::to_string(random_.Between(1, 99));
    } else {
      text = "0." + std::string(static_cast<std::size_t>(random_.Between(3, 20)), '0') +
             RandomDigits(random_, random_.Between(1, 3));
      if (text.back() == '0') text.back() = '1';
    }
    if (random_.Chance(30)) text = "-" + text;
    return text;
  }

  Random random_;
  int wheel_;
};

// --- Reading registers ---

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

// A register's text as the machine's arithmetic reads it (leading blanks dropped), in canonical
// form; a text that is no number (a blank inside one among them) stays as it is.
std::string ExactValue(const std::string& text) {
  std::string x = text.substr(std::min(text.find_first_not_of(' '), text.size()));
  const std::string digits = x.starts_with('-') ? x.substr(1) : x;
  if (std::count(digits.begin(), digits.end(), '.') > 1 ||
      digits.find_first_not_of(".0123456789") != std::string::npos) {
    return text;
  }
  DecimalNormalize(x);
  return x;
}

// QBasic's VAL: blanks skipped, the number the text begins with.
double Val(const std::string& text) {
  std::string number;
  for (char c : text) {
    if (c != ' ') number += c;
  }
  return std::strtod(number.c_str(), nullptr);
}

// The machine's register and QBasic's hold the same number. QBasic's text is exact; only M's can
// be stale (a constant and INPUT set M# alone), and then its double must be the one nearest the
// machine's number.
bool SameValue(std::size_t r, const std::string& machine, const QBasicArrival& qbasic) {
  const std::string& text = qbasic.texts[r];
  if (r == 0 && Val(text) != qbasic.registers[r]) return Val(machine) == qbasic.registers[r];
  return ExactValue(machine) == ExactValue(text);
}

// The number keyed for #INPUT as the translation holds it: QBasic's double in 15 significant digits
// when they give the same double, else in 16, without a blank, zeros in front or zeros after the
// last decimal, with a "0" before a leading point.
std::string AsTranslationHoldsInput(const std::string& answer) {
  const double value = std::strtod(answer.c_str(), nullptr);
  if (value == 0) return "0";
  char text[64];
  std::snprintf(text, sizeof text, "%.14e", value);
  if (std::strtod(text, nullptr) != value) std::snprintf(text, sizeof text, "%.15e", value);
  // Mantissa digits and exponent into plain notation.
  std::string mantissa(text, std::string(text).find('e'));
  const int exponent = std::atoi(std::string(text).substr(mantissa.size() + 1).c_str());
  const bool negative = mantissa.front() == '-';
  std::string digits;
  for (char c : mantissa) {
    if (c >= '0' && c <= '9') digits += c;
  }
  std::string plain;
  if (exponent < 0) {
    plain = "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else if (exponent + 1 >= static_cast<int>(digits.size())) {
    plain = digits + std::string(static_cast<std::size_t>(exponent + 1) - digits.size(), '0');
  } else {
    plain = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
            digits.substr(static_cast<std::size_t>(exponent + 1));
  }
  DecimalDisplayForm(plain);
  return negative ? "-" + plain : plain;
}

// The registers a step (code page 437) reads or writes, for the report of a difference.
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

// --- Judging a difference ---

enum class Rule { kPlusOverflow, kInput, kConstantText, kPlantedJump, kLongProgram, kNone };
constexpr std::array<const char*, 6> kRuleNames = {"overflow test of + beyond 15 digits",
                                                   "#INPUT",
                                                   "constant text",
                                                   "planted jump",
                                                   "long program",
                                                   "unexplained"};
using Tally = std::array<int, kRuleNames.size()>;

// A printed line whose number has a blank inside: after the blanks that right-align it, the
// number's digits, a blank, and a digit again (0. 500 A♦).
bool BlankInsideNumber(const std::string& line) {
  std::size_t i = line.find_first_not_of(' ');
  if (i == std::string::npos) return false;
  if (line[i] == '-') ++i;
  const std::size_t end = line.find_first_not_of(".0123456789", i);
  if (end == i || end == std::string::npos || line[end] != ' ') return false;
  const std::size_t next = line.find_first_not_of(' ', end);
  return next != std::string::npos && line[next] >= '0' && line[next] <= '9';
}

struct TracedRun {
  Lines printed;
  std::vector<MachineArrival> trace;
  std::array<std::string, kRegisters> last{};  // the registers as the run left them
};

struct Verdict {
  Rule rule = Rule::kNone;
  std::string detail;  // the diverging step and what differed
};

// Where the two runs part.
struct Divergence {
  std::size_t at = 0;  // the arrival of the diverging step
  std::string what;
};

class Classifier {
 public:
  Classifier(const Program& program, const Lines& qbasic, const std::vector<QBasicArrival>& qbasic_trace)
      : qbasic_(qbasic) {
    // The machine numbers only the steps; QBasic has a line for a #INPUT too.
    std::vector<int> steps_of_lines = {0};
    for (const std::string& line : program.listing) {
      if (line.front() == '#') {
        steps_of_lines.push_back(0);
        continue;
      }
      listing_.push_back(Utf8ToCp437(line));
      steps_of_lines.push_back(static_cast<int>(listing_.size()));
    }
    MarkSkippedSteps();
    for (QBasicArrival arrival : qbasic_trace) {
      arrival.step = steps_of_lines[static_cast<std::size_t>(arrival.step)];
      if (arrival.step != 0 && !skipped_by_qbasic_[static_cast<std::size_t>(arrival.step)]) {
        qbasic_trace_.push_back(arrival);
      }
    }
  }

  Verdict Classify(const TracedRun& machine) const {
    std::vector<MachineArrival> trace;
    for (const MachineArrival& arrival : machine.trace) {
      if (!is_reference_[static_cast<std::size_t>(arrival.step)]) trace.push_back(arrival);
    }
    const std::optional<Divergence> divergence = Find(machine, trace);
    if (!divergence) {
      return {Rule::kNone, "no diverging step found (machine " + std::to_string(trace.size()) +
                               " steps, QBasic " + std::to_string(qbasic_trace_.size()) + ")"};
    }
    return Judge(machine, trace, *divergence);
  }

 private:
  std::optional<Divergence> Find(const TracedRun& machine, const std::vector<MachineArrival>& trace) const {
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
      Divergence d;
      d.at = step;
      if (!SameOutput(m, q)) {
        d.what = "prints otherwise";
      } else if (last) {
        if (trace.size() == qbasic_trace_.size()) continue;
        d.what = "is the last step of one run only";
      } else if (trace[i].step != qbasic_trace_[i].step) {
        d.what = "goes on at step " + std::to_string(trace[i].step) + " on the machine, " +
                 std::to_string(qbasic_trace_[i].step) + " in QBasic";
      } else {
        for (std::size_t r = 0; r < kRegisters && d.what.empty(); ++r) {
          if (SameValue(r, trace[i].registers[r], qbasic_trace_[i])) continue;
          char number[40];
          std::snprintf(number, sizeof number, "%.17g", qbasic_trace_[i].registers[r]);
          d.what = std::string("leaves ") + kRegisterNames[r] + " [" + Cp437ToUtf8(trace[i].registers[r]) +
                   "] on the machine, " + number + " [" + qbasic_trace_[i].texts[r] + "] in QBasic";
        }
        if (d.what.empty()) continue;
      }
      d.what = "step " + std::to_string(trace[step].step) + " " +
               Cp437ToUtf8(listing_[static_cast<std::size_t>(trace[step].step - 1)]) + " " + d.what;
      return d;
    }
    return std::nullopt;
  }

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

  Verdict Judge(const TracedRun& machine, const std::vector<MachineArrival>& trace,
                const Divergence& d) const {
    const std::size_t at = d.at;
    const int number = trace[at].step;
    const std::string& step = listing_[static_cast<std::size_t>(number - 1)];
    const char op = step.back();
    std::string detail = d.what + "; before it, on the machine and in QBasic:";
    for (int r : Involved(step)) {
      const auto i = static_cast<std::size_t>(r);
      char number_text[40];
      std::snprintf(number_text, sizeof number_text, "%.17g", qbasic_trace_[at].registers[i]);
      detail += std::string(" ") + kRegisterNames[i] + " [" + Cp437ToUtf8(trace[at].registers[i]) + "] " +
                number_text + " [" + qbasic_trace_[at].texts[i] + "]";
    }
    const auto& after = at + 1 < trace.size() ? trace[at + 1].registers : machine.last;

    if (step == kConstantStart && static_cast<std::size_t>(number) < listing_.size()) {
      const std::string& next = listing_[static_cast<std::size_t>(number)];
      if (next == "DV" || next == "DW" || next == "DY" || next == "DZ") return {Rule::kPlantedJump, detail};
    }
    if (op == '+' && SignificantDigits(after[2]) > 15 && StopsWithOverflow(machine, trace, at)) {
      return {Rule::kPlusOverflow, detail};
    }
    return {Rule::kNone, detail};
  }

  // One side stops with error 2 at the step: the lines it prints from there end with the error.
  bool StopsWithOverflow(const TracedRun& machine, const std::vector<MachineArrival>& trace,
                         std::size_t at) const {
    const auto ends_with_overflow = [](const Lines& lines, std::size_t from) {
      return lines.size() == from + 1 && lines.back() == "Errore: 2 ";
    };
    return ends_with_overflow(machine.printed, trace[at].printed) ||
           ends_with_overflow(qbasic_, qbasic_trace_[at].printed);
  }

  const Lines& qbasic_;
  Lines listing_;
  std::vector<bool> is_reference_;
  std::vector<bool> skipped_by_qbasic_;
  std::vector<QBasicArrival> qbasic_trace_;
};

// How the translation holds what a whole-program rule names, played on the machine.
struct Model {
  std::function<void(Machine&)> before_start;
  std::function<void(Machine&, int)> at_step;
};

TracedRun RunOnMachine(const Case& c, const Model& model = {}) {
  TracedRun run;
  MachineRun machine(c.wheel);
  run.printed = machine.Run(c, Loading::kPlace, &run.trace, model.before_start, model.at_step);
  const Machine& m = machine.machine();
  std::copy(m.RegisterSet.begin(), m.RegisterSet.end(), run.last.begin());
  run.last[kRegisters - 1] = m.RegisterRExtension;
  return run;
}

// Long programs: every register free for numbers and the program length at most 96.
Model LongProgramModel() {
  return {[](Machine& m) {
            m.ProgramInRegisters = kTrue;
            m.ProgramLength = std::min<int16_t>(m.ProgramLength, 96);
          },
          {}};
}

// #INPUT: M holds the answer as a constant writes it.
Model InputModel(const std::string& answer) {
  const std::string text = AsTranslationHoldsInput(answer);
  return {[text](Machine& m) { m.M() = text; }, {}};
}

// Constants: where a constant gave M the value M held before, as QBasic's double, M gets its earlier
// text back as the next step begins. Each run starts with no step seen.
Model ConstantModel(const Lines& listing) {
  Lines steps;
  for (const std::string& line : listing) {
    if (line.front() != '#') steps.push_back(Utf8ToCp437(line));
  }
  auto previous = std::make_shared<std::pair<int, std::string>>(0, "");
  return {[previous](Machine&) {
            *previous = {0, ""};
          },
          [steps, previous](Machine& m, int step) {
            const int last = previous->first;
            if (last >= 1 && last <= static_cast<int>(steps.size()) &&
                steps[static_cast<std::size_t>(last - 1)] == kConstantStart && m.M() != previous->second &&
                Val(m.M()) == Val(previous->second)) {
              m.M() = previous->second;
            }
            *previous = {step, m.M()};
          }};
}

Model Combined(const std::vector<Model>& models) {
  return {[models](Machine& m) {
            for (const Model& model : models) {
              if (model.before_start) model.before_start(m);
            }
          },
          [models](Machine& m, int step) {
            for (const Model& model : models) {
              if (model.at_step) model.at_step(m, step);
            }
          }};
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

// Why the translation of a program prints otherwise than the machine: a whole-program rule when the
// machine, played as the translation holds what the rule names (each rule alone, then all that
// apply), prints what the translation prints; else the rule of the step where the runs part.
Verdict Explain(const Program& program, const Case& c, const TracedRun& machine, const Lines& qbasic,
                const std::vector<QBasicArrival>& qbasic_trace) {
  std::vector<std::pair<Rule, Model>> models;
  if (StepCount(program.listing) > 48) models.emplace_back(Rule::kLongProgram, LongProgramModel());
  if (program.listing.front() == "#INPUT")
    models.emplace_back(Rule::kInput, InputModel(program.answers.front()));
  if (std::find(program.listing.begin(), program.listing.end(), Cp437ToUtf8(kConstantStart)) !=
      program.listing.end()) {
    models.emplace_back(Rule::kConstantText, ConstantModel(program.listing));
  }
  if (models.empty()) return Classifier(program, qbasic, qbasic_trace).Classify(machine);
  std::vector<Model> all;
  for (const auto& [rule, model] : models) {
    if (SameOutput(RunOnMachine(c, model).printed, qbasic)) return {rule, ""};
    all.push_back(model);
  }
  const TracedRun judged = RunOnMachine(c, Combined(all));
  if (SameOutput(judged.printed, qbasic)) return {models.front().first, ""};
  return Classifier(program, qbasic, qbasic_trace).Classify(judged);
}

// Runs the programs of the seeds both ways; a difference no rule explains, or a line with a blank
// inside its number, fails. The number of programs each rule explains.
template <typename MakeProgram>
Tally CheckPrograms(const MakeProgram& make, int count, std::uint32_t first, bool show) {
  test_support::DataWorkingDirectory working("p101-random");
  Tally differing{};
  for (std::uint32_t seed = first; seed < first + static_cast<std::uint32_t>(count); ++seed) {
    const Program program = make(seed);
    const Case c{"seed " + std::to_string(seed), program.wheel, program.listing, program.answers};
    const Translated translated = Translate(c);
    std::vector<QBasicArrival> qbasic_trace;
    const Lines qbasic = RunTranslation(translated, c, &qbasic_trace);
    const TracedRun machine = RunOnMachine(c);
    for (const Lines* lines : {&machine.printed, &qbasic}) {
      for (const std::string& line : *lines) {
        EXPECT_FALSE(BlankInsideNumber(line))
            << (lines == &qbasic ? "QBasic" : "machine") << " prints [" << Cp437ToUtf8(line) << "]\n"
            << Describe(seed, program, machine.printed, qbasic, translated.untranslated);
      }
    }
    if (translated.untranslated.empty() && SameOutput(machine.printed, qbasic)) continue;

    const Verdict verdict =
        translated.untranslated.empty() ? Explain(program, c, machine, qbasic, qbasic_trace) : Verdict{};
    ++differing[static_cast<std::size_t>(verdict.rule)];
    if (verdict.rule == Rule::kNone) {
      ADD_FAILURE() << "a difference no rule explains: " << verdict.detail << "\n"
                    << Describe(seed, program, machine.printed, qbasic, translated.untranslated);
    } else if (show) {
      std::cout << kRuleNames[static_cast<std::size_t>(verdict.rule)] << ": " << verdict.detail << "\n"
                << Describe(seed, program, machine.printed, qbasic, translated.untranslated);
    }
  }
  int total = 0;
  for (int n : differing) total += n;
  std::cout << count << " random programs, " << count - total << " print alike";
  for (std::size_t i = 0; i < kRuleNames.size(); ++i)
    std::cout << ", " << differing[i] << " " << kRuleNames[i];
  std::cout << "\n";
  return differing;
}

// The seeds whose tallies the tests hold: 1 to 3,000.
constexpr int kTalliedPrograms = 3000;

// Runs the test's programs; on the seeds 1 to 3,000 each rule must explain exactly as many programs
// as it does today.
template <typename MakeProgram>
void CheckRandomPrograms(const MakeProgram& make, int default_count, const Tally& expected) {
  const int count = EnvironmentNumber("P101_RANDOM_PROGRAMS", default_count);
  const auto first = static_cast<std::uint32_t>(EnvironmentNumber("P101_RANDOM_FIRST_SEED", 1));
  const Tally differing = CheckPrograms(make, count, first, EnvironmentNumber("P101_RANDOM_SHOW", 0) != 0);
  if (count == kTalliedPrograms && first == 1) {
    for (std::size_t i = 0; i < kRuleNames.size(); ++i) {
      EXPECT_EQ(differing[i], expected[i]) << "programs explained as " << kRuleNames[i];
    }
  }
}

TEST(QBasicRandomPrograms, PrintWhatTheMachinePrintsOrDifferOnlyByADocumentedLimit) {
  // overflow of +, #INPUT, constant text, planted jump, long program, unexplained
  CheckRandomPrograms([](std::uint32_t seed) { return Generator(seed).Make(); }, P101_RANDOM_PROGRAMS,
                      {0, 2, 0, 7, 281, 0});
}

TEST(QBasicRandomPrograms, QuotientsAndRootsPrintWhatTheMachinePrints) {
  CheckRandomPrograms([](std::uint32_t seed) { return QuotientGenerator(seed).Make(); },
                      P101_QUOTIENT_PROGRAMS, {0, 0, 0, 0, 0, 0});
}

}  // namespace
