// A small interpreter for the part of QBasic 4.5 that translated listings use, so that a test can
// run a translation and compare what it prints with the emulator's tape.
//
// What it assumes of QBasic 4.5:
// - Numbers: INTEGER (%) is 16-bit, LONG (&) 32-bit, SINGLE (!) IEEE float, DOUBLE (#) IEEE double.
//   Every operation rounds its result to the type of its more precise operand (INTEGER < LONG <
//   SINGLE < DOUBLE), as if each intermediate were stored; "/" and "^" give SINGLE unless an operand
//   is DOUBLE. A result outside its type's range is "Overflow" (error 6); "/", "\" and MOD by zero
//   are "Division by zero" (error 11).
// - Literals: a suffix decides; a D exponent is DOUBLE; a whole number is INTEGER, else LONG, else
//   DOUBLE when it needs more; any other literal is SINGLE when it has at most 7 digits, else
//   DOUBLE. So 26.4 is the float nearest 26.4, and 26.4# the double.
// - Names without suffix are SINGLE unless DEFINT/DEFLNG/DEFSNG/DEFDBL/DEFSTR or DIM ... AS say
//   otherwise. Storing into an INTEGER or LONG rounds half to even (CINT); into SINGLE rounds to
//   float.
// - STR$ and PRINT write a number with a leading blank when it is not negative (PRINT adds a
//   trailing blank), at most 7 (SINGLE) or 16 (DOUBLE) significant digits without trailing zeros, and
//   no "0" before the point. Fixed notation is used when it needs no more digits than that precision
//   (1E-7 prints as .0000001, 1E-8 as 1E-08); otherwise one digit, the point and the rest, then "E"
//   (SINGLE) or "D" (DOUBLE), the exponent's sign and at least two exponent digits.
// - VAL returns a DOUBLE; it skips blanks and reads a sign, digits, a point and an E or D exponent.
// - INPUT reads the next answer; an empty answer leaves a numeric variable 0 (an empty text for a
//   string). An answer that is no number for a numeric variable (a sign, digits with at most one
//   point, an E or D exponent), that overflows the variable's type, or that has more or fewer fields
//   than there are variables makes INPUT say "Redo from start" and read the next answer.
// - Arguments that are plain variables pass by reference and must have the parameter's type; other
//   arguments pass by value, converted to it. A FUNCTION named without brackets is called with no
//   arguments, also inside an argument list. Procedure variables are local and fresh on every call
//   unless SHARED (or DIM SHARED at module level), or the procedure is STATIC.
// - The module's code ends at END, STOP, SYSTEM, at its end, or where the first SUB or FUNCTION
//   begins. Labels belong to the module or to one procedure; a label defined twice or a GOTO to an
//   undefined label is an error before the run, as QBasic reports it on loading.
// - PRINT output is collected as lines (commas move to the next 14-column zone); the screen width
//   is not modelled, so long lines do not wrap. INPUT's prompt, echo and "Redo from start" are not
//   collected. CLS does nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qbasic {

enum class Ending {
  kEnd,         // END, SYSTEM or the end of the module
  kStop,        // STOP
  kOutOfInput,  // an INPUT found no answer left
  kError,       // a run-time or load error; `error` says which
  kTooLong,     // the statement limit was reached
};

struct RunResult {
  std::vector<std::string> lines;
  Ending ending = Ending::kEnd;
  std::string error;  // the QBasic message and where it happened
};

// The module's variables as they stand, by name with its suffix ("A#", "M$"); a variable never
// set reads as 0 or as the empty text.
class ModuleVariables {
 public:
  virtual double NumberOf(std::string_view name) const = 0;
  virtual std::string TextOf(std::string_view name) const = 0;

 protected:
  ~ModuleVariables() = default;
};

// Called each time the module's code begins a statement on a new line (counted from 1), with the
// number of lines printed so far.
using LineObserver = std::function<void(int line, std::size_t printed, const ModuleVariables& variables)>;

// Runs the program (lines ended by CR LF or LF); INPUT reads `answers` in order.
RunResult Run(std::string_view source, const std::vector<std::string>& answers,
              long statement_limit = 2'000'000, const LineObserver& observer = {});

}  // namespace qbasic
