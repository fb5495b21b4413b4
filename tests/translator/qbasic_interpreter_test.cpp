// The test interpreter against known facts of QBasic 4.5: literal types, STR$, rounding on storing
// into integers, operator precedence, procedures and the control statements the translations use.
#include "qbasic_interpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qbasic {
namespace {

using Lines = std::vector<std::string>;

// One program to run, the lines it must print, the INPUT answers, and how the run must end;
// answers default to none and the ending to kEnd, so most cases give only the first two.
struct Case {
  std::string source;
  Lines printed;
  Lines answers = {};
  Ending ending = Ending::kEnd;
};

// Runs with the default statement limit and no observer; both expectations stream the source and
// the interpreter's error text, so a failing case shows its program and message, and the ending is
// checked even when the lines differ.
void Check(const Case& c) {
  const RunResult result = Run(c.source, c.answers);
  EXPECT_EQ(result.lines, c.printed) << c.source << "\nerror: " << result.error;
  EXPECT_EQ(result.ending, c.ending) << c.source << "\nerror: " << result.error;
}

// 26.4 has three digits, so it is SINGLE; storing it into X# widens that float, which prints with
// 16 significant digits as 26.39999961853027, while 1.2345678 has eight digits and stays DOUBLE.
TEST(QBasicInterpreter, LiteralTypesDecideThePrecision) {
  const Case cases[] = {
      {"X# = 26.4: PRINT X#", {" 26.39999961853027 "}},  // a short literal is SINGLE
      {"X# = 26.4#: PRINT X#", {" 26.4 "}},
      {"X# = 0.1: PRINT X#", {" .1000000014901161 "}},
      {"X# = 1.2345678: PRINT X#", {" 1.2345678 "}},  // eight digits make it DOUBLE
      {"X# = 12345678: PRINT X#", {" 12345678 "}},    // a LONG literal is exact
      {"X# = 12345678901: PRINT X#", {" 12345678901 "}},
      {"X# = 1D-3: PRINT X#", {" .001 "}},
      {"PRINT 1 / 3", {" .3333333 "}},
      {"PRINT 1# / 3", {" .3333333333333333 "}},
      {"PRINT 2 ^ .5", {" 1.414214 "}},
      {"PRINT 100000 * 3", {" 300000 "}},
      {"X = 26.4: Y# = X: PRINT Y#", {" 26.39999961853027 "}},  // no suffix: SINGLE
      {"DEFDBL A-Z: X = 26.4#: PRINT X", {" 26.4 "}},
      {"DIM X AS DOUBLE: X = 1# / 3: PRINT X", {" .3333333333333333 "}},
  };
  for (const Case& c : cases) Check(c);
}

// 1000000 needs seven digits and stays fixed, but 10000000 would need eight, more than SINGLE's
// seven, so it prints as 1E+07; likewise 1D-16 fits DOUBLE's sixteen fixed digits and 1D-17 does
// not.
TEST(QBasicInterpreter, StrWritesSixteenOrSevenDigitsAndSwitchesToExponents) {
  const Case cases[] = {
      {"PRINT STR$(5); STR$(-2.5); STR$(-.5)", {" 5-2.5-.5"}},
      {"PRINT STR$(0); STR$(-0#)", {" 0 0"}},
      {"PRINT STR$(1000000!); STR$(1E+07)", {" 1000000 1E+07"}},
      {"PRINT STR$(.0000001); STR$(1E-08)", {" .0000001 1E-08"}},
      {"PRINT STR$(1D-16); STR$(1D-17)", {" .0000000000000001 1D-17"}},
      {"PRINT STR$(1D+15); STR$(1D+16)", {" 1000000000000000 1D+16"}},
      {"PRINT STR$(123456789012345678#)", {" 1.234567890123457D+17"}},
      {"PRINT STR$(-1# / 30000)", {"-3.333333333333333D-05"}},
      {"PRINT STR$(1 / 30000)", {" 3.333333E-05"}},
      {"PRINT STR$(-5D+99); STR$(2.5D+100)", {"-5D+99 2.5D+100"}},
  };
  for (const Case& c : cases) Check(c);
}

// Half to even gives 2.5 to 2 and 3.5 to 4; with ";" each number keeps its leading blank (when not
// negative) and trailing blank, giving " 2  4 -2  2 ". 32767.6 rounds to 32768, outside INTEGER,
// and 30000 + 30000 overflows as INTEGER arithmetic before any storing.
TEST(QBasicInterpreter, StoringIntoIntegersRoundsHalfToEvenAndChecksTheRange) {
  const Case cases[] = {
      {"A% = 2.5: B% = 3.5: C% = -2.5: D& = 2.5: PRINT A%; B%; C%; D&", {" 2  4 -2  2 "}},
      {"PRINT CINT(1.5); CINT(-1.5); CLNG(70000.5)", {" 2 -2  70000 "}},
      {"A% = 32767.4: PRINT A%", {" 32767 "}},
      {"A% = 32767.6", {}, {}, Ending::kError},
      {"A% = 30000 + 30000", {}, {}, Ending::kError},  // INTEGER arithmetic overflows
      {"A& = 30000 + 30000&: PRINT A&", {" 60000 "}},
      {"X! = 1E+38 * 10", {}, {}, Ending::kError},
      {"X# = 1D+308 * 10", {}, {}, Ending::kError},
  };
  for (const Case& c : cases) Check(c);
}

TEST(QBasicInterpreter, OperatorsFollowQBasicPrecedence) {
  const Case cases[] = {
      {"PRINT -2 ^ 2; 2 ^ 3 ^ 2; 2 ^ -1", {"-4  64  .5 "}},
      {"PRINT 2 + 3 * 4; 7 \\ 2 * 3; 10 - 7 MOD 4", {" 14  1  7 "}},
      {"PRINT 5 MOD -3; -7 \\ 2; 7.5 \\ 2", {" 2 -3  4 "}},  // 7.5 rounds to 8 first
      {"PRINT NOT 0; 1 < 2 AND 3 > 2; 5 AND 3; 5 OR 3 = 3", {"-1 -1  1 -1 "}},
      {"PRINT \"AB\" < \"B\"; \"A\" + \"B\" = \"AB\"", {"-1 -1 "}},
      {"PRINT 1 / 0", {}, {}, Ending::kError},
      {"PRINT 5 MOD 0", {}, {}, Ending::kError},
      {"PRINT \"A\" + 1", {}, {}, Ending::kError},
  };
  for (const Case& c : cases) Check(c);
}

// VAL skips the blanks in " -1 2.5D1x", reads -12.5D1 = -125 and stops at the x. INT(-2.5) rounds
// down to -3, while FIX(-2.5) drops the fraction to -2.
TEST(QBasicInterpreter, StringAndNumberFunctions) {
  const Case cases[] = {
      {"S$ = \"HELLO\": PRINT LEFT$(S$, 2); RIGHT$(S$, 2); MID$(S$, 2, 3); MID$(S$, 4); LEN(S$)",
       {"HELOELLLO 5 "}},
      {"PRINT INSTR(\"A.B.C\", \".\"); INSTR(3, \"A.B.C\", \".\"); INSTR(\"ABC\", \"X\")", {" 2  4  0 "}},
      {"PRINT \"[\"; SPACE$(2); STRING$(3, \"0\"); STRING$(2, 65); LTRIM$(\"  X \"); RTRIM$(\" Y  \"); \"]\"",
       {"[  000AAX  Y]"}},
      {"PRINT UCASE$(\"ab1\"); ASC(\"A\"); CHR$(66)", {"AB1 65 B"}},
      {"PRINT VAL(\" -1 2.5D1x\"); VAL(\"abc\"); VAL(\".5E+2\")", {"-125  0  50 "}},
      {"PRINT ABS(-2); INT(-2.5); FIX(-2.5); SGN(-3); SQR(16); INT(LOG(EXP(2)) + .5)",
       {" 2 -3 -2 -1  4  2 "}},
      {"PRINT SQR(-1)", {}, {}, Ending::kError},
      {"PRINT LEFT$(\"A\", -1)", {}, {}, Ending::kError},
  };
  for (const Case& c : cases) Check(c);
}

// Traced: Bump gets K% = 1 by reference, with L% fresh at 0 and then 1, so N% = 1 + 3 + 1 = 5. The
// bare "Bump (K%)" passes a copy, leaving K% at 5. Twice#(-1) leaves through EXIT FUNCTION with 0.
TEST(QBasicInterpreter, ProceduresShareByNameAndPassVariablesByReference) {
  const std::string source =
      "DECLARE SUB Bump (N%)\n"
      "DECLARE FUNCTION Twice# (X#)\n"
      "W% = 3: K% = 1\n"
      "CALL Bump(K%): PRINT K%\n"
      "Bump (K%): PRINT K%\n"  // in parentheses: passed by value
      "PRINT Twice#(1.5#); Twice#(-1)\n"
      "END\n"
      "SUB Bump (N%)\n"
      "  SHARED W%\n"
      "  L% = L% + 1\n"  // a fresh local each call
      "  N% = N% + W% + L%\n"
      "END SUB\n"
      "FUNCTION Twice# (X#)\n"
      "  IF X# < 0 THEN Twice# = 0: EXIT FUNCTION\n"
      "  Twice# = 2 * X#\n"
      "END FUNCTION\n";
  Check({source, {" 5 ", " 5 ", " 3  0 "}});
  // A FUNCTION named without brackets takes no arguments, inside an argument list too.
  Check(
      {"DECLARE FUNCTION Two% ()\nDECLARE FUNCTION Twice# (X#)\nPRINT Two%; Twice#(Two%)\nEND\n"
       "FUNCTION Two%\n  Two% = 2\nEND FUNCTION\nFUNCTION Twice# (X#)\n  Twice# = 2 * X#\nEND FUNCTION\n",
       {" 2  4 "}});
  // X# is a plain DOUBLE variable passed to an INTEGER parameter; by reference the types must
  // match, so the run ends in an error.
  Check({"DECLARE SUB Take (N%)\nX# = 1: CALL Take(X#)\nEND\nSUB Take (N%)\nEND SUB\n",
         {},
         {},
         Ending::kError});
}

// The nested IF inside the skipped block must find its own END IF, so that ELSE prints 0. FOR 5 TO
// 1 runs no time, and "10 GOTO 10" loops until the statement limit ends it as kTooLong.
TEST(QBasicInterpreter, JumpsBlocksAndLoops) {
  const Case cases[] = {
      {"GOTO B\nA: PRINT \"A\"\nB: PRINT \"B\"\n", {"B"}},
      {"X = 2\nIF X > 1 THEN PRINT \"big\" ELSE PRINT \"small\"\nIF X > 5 THEN PRINT \"huge\" ELSE PRINT "
       "\"not\"",
       {"big", "not"}},
      {"IF 1 THEN GOTO 20\nPRINT \"skipped\"\n20 PRINT \"there\"", {"there"}},
      {"X = 2\nIF X = 1 THEN\n PRINT 1\nELSEIF X = 2 THEN\n PRINT 2\nELSE\n PRINT 3\nEND IF\nPRINT \"end\"",
       {" 2 ", "end"}},
      {"IF 0 THEN\n IF 1 THEN\n PRINT 1\n END IF\nELSE\n PRINT 0\nEND IF", {" 0 "}},
      {"FOR I% = 1 TO 3: PRINT I%;: NEXT I%: PRINT\nFOR I% = 3 TO 1 STEP -2: PRINT I%;: NEXT: PRINT",
       {" 1  2  3 ", " 3  1 "}},
      {"FOR I = 5 TO 1: PRINT I: NEXT\nPRINT \"none\"", {"none"}},
      {"N = 0: WHILE N < 3: N = N + 1: WEND: PRINT N", {" 3 "}},
      {"N = 0: DO: N = N + 2: LOOP UNTIL N > 5: PRINT N", {" 6 "}},
      {"N = 0: DO WHILE N < 4: N = N + 1: IF N = 2 THEN EXIT DO\nLOOP: PRINT N", {" 2 "}},
      {"PRINT \"A\": STOP: PRINT \"B\"", {"A"}, {}, Ending::kStop},
      {"GOSUB 10: PRINT \"back\": END\n10 PRINT \"sub\": RETURN", {"sub", "back"}},
      {"A:\nA:\n", {}, {}, Ending::kError},  // a duplicate label stops the program before it runs
      {"PRINT \"never\": GOTO Nowhere", {}, {}, Ending::kError},
      {"Voce non trovata!", {}, {}, Ending::kError},
      {"10 GOTO 10", {}, {}, Ending::kTooLong},
  };
  for (const Case& c : cases) Check(c);
}

// "Bo, 3.6" gives N$ = "Bo" and K% = 4, rounded on storing. For A%, B% the answers "1" (too few
// fields), "1,2,3" (too many) and "40000,1" (INTEGER overflow) are asked again until "1,2". A
// comma pads "A" to column 14, so "B" starts the next zone, and the trailing ";" lets "C" join
// that line.
TEST(QBasicInterpreter, InputReadsTheAnswersAndPrintCollectsLines) {
  const Case cases[] = {
      {"INPUT M#: PRINT M#: INPUT M#: PRINT M#", {" 7.25 ", " 0 "}, {"7.25", ""}},  // empty stores 0
      {"INPUT \"Nome\"; N$, K%: PRINT N$; K%", {"Bo 4 "}, {"Bo, 3.6"}},
      {"INPUT X: PRINT X: INPUT X: PRINT X", {" 1 "}, {"1"}, Ending::kOutOfInput},
      // An answer that is no number, too many fields, or a number out of range: asked again.
      {"INPUT X#: PRINT X#", {" 5 "}, {"abc", "1.2.3", "--1", "1E", "5"}},
      {"INPUT A%, B%: PRINT A%; B%", {" 1  2 "}, {"1", "1,2,3", "40000,1", "1,2"}},
      {"INPUT X#: PRINT X#: INPUT X#: PRINT X#", {" 1500 ", " 0 "}, {" +1.5d3 ", ""}},
      {"INPUT X", {}, {"abc"}, Ending::kOutOfInput},
      {"LINE INPUT \"? \"; K$: PRINT \"[\"; K$; \"]\"", {"[ 1, x ]"}, {" 1, x "}},
      {"PRINT \"Errore:\"; 2%: PRINT \"A\", \"B\";: PRINT \"C\": PRINT",
       {"Errore: 2 ", "A             BC", ""}},
      {"PRINT \"no end\";", {"no end"}},
  };
  for (const Case& c : cases) Check(c);
}

// The observer sees each line the module's code begins, with its variables before that line runs;
// the lines of a procedure it calls are not the module's.
TEST(QBasicInterpreter, LineObserverSeesTheModulesLinesAndVariables) {
  const std::string source =
      "DECLARE SUB Bump ()\n"
      "A# = 1: T$ = \"x\"\n"
      "CALL Bump: PRINT A#\n"
      "END\n"
      "SUB Bump\n"
      "  SHARED A#\n"
      "  A# = A# + 1\n"
      "END SUB\n";
  std::vector<std::string> seen;
  // A limit of 1000 statements is far more than this program runs.
  const RunResult result =
      qbasic::Run(source, {}, 1000, [&](int line, std::size_t printed, const ModuleVariables& variables) {
        // A# is cast to int, so each entry reads line:printed:A#, with T$ appended directly after
        // it.
        seen.push_back(std::to_string(line) + ":" + std::to_string(printed) + ":" +
                       std::to_string(static_cast<int>(variables.NumberOf("A#"))) + variables.TextOf("T$"));
      });
  EXPECT_EQ(result.lines, Lines{" 2 "});
  EXPECT_EQ(seen, (Lines{"1:0:0", "2:0:0", "3:0:1x", "4:1:2x"}));
}

}  // namespace
}  // namespace qbasic
