/*
 * Tests the translator's helpers for listing lines, table lines and numbers, then Translation
 * itself against a five-line table and two small libraries written into a temporary working
 * directory. Translation is driven in the order LoadTranslationTable, ReadListing,
 * WriteTranslation. The output is the first library, an empty line, one line per listing step, an
 * empty line and the second library. Errors come out as platform::RuntimeError numbers, which
 * ErrorOf turns into plain values. The same Translation serves every listing of a test, and
 * several cases rely on entries from an earlier listing still being there.
 */
#include "translator/translation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/runtime_error.h"
#include "work_dir.h"

namespace translator {
namespace {

using namespace translator_test;

constexpr char kUp[] = "\x18";
// A listing line with this text begins a constant whose digit steps fold into one M# assignment:
// kStart, R+, R/x, D↑ gives :M# = 26.4#.
const std::string kStart = std::string("A/") + kUp;

TEST(CleanListingLine, DirectivesCommentsAndBlanks) {
  struct Case {
    std::string line;
    std::string entry;
  };
  // Only the exact words #INPUT and #STOP become statements; any other text after "#", a trailing
  // blank or lower case included, is kept unchanged behind :REM. Leading blanks and a trailing
  // remark go, but tabs stay.
  const Case cases[] = {
      {"", ":REM"},
      {"    ", ":REM"},
      {"' a remark", ":REM"},
      {"   ' indented remark", ":REM"},
      {"A+", "A+"},
      {"  A+     ' add A", "A+"},
      {"B/+   ", "B/+"},
      {"\tA+", "\tA+"},  // a tab is no blank
      {"A+\t", "A+\t"},
      {"#INPUT", ":INPUT M#"},
      {"   #STOP", ":STOP"},
      {"#INPUT ", ":REMINPUT "},
      {"#input", ":REMinput"},
      {"#", ":REM"},
      {"# note 'kept", ":REM note 'kept"},  // a directive keeps its "'"
      {":PRINT A#   ' show A", ":PRINT A#"},
      {":PRINT \"it's\"", ":PRINT \"it"},  // the cut falls inside a quoted string too
  };
  for (const Case& c : cases) EXPECT_EQ(CleanListingLine(c.line), c.entry) << "line [" << c.line << "]";
}

TEST(TableLine, KeyIsSevenColumnsTrimmedTextIsTheRest) {
  struct Case {
    std::string line;
    std::string key;
    std::string text;
  };
  // The key is the first seven characters with trailing blanks cut, the text everything from the
  // eighth on, untrimmed: "A" plus seven blanks is eight characters, so its text is one blank.
  const Case cases[] = {
      {"B/+    M# = B2#", "B/+", "M# = B2#"},
      {"  A    X", "  A", "X"},  // leading blanks stay part of the key
      {"ABCDEFGHIJ", "ABCDEFG", "HIJ"},
      {"AB", "AB", ""},
      {"A      ", "A", ""},
      {"A       ", "A", " "},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TableKey(c.line), c.key) << c.line;
    EXPECT_EQ(TableText(c.line), c.text) << c.line;
  }
}

TEST(NumberToText, BlankOrMinusSixteenDigitsNoLeadingZero) {
  struct Case {
    double value;
    std::string text;
  };
  // The sign takes the first place, a blank for positive and for zero, negative zero included.
  // Sixteen significant digits are kept: 1/3 gives sixteen 3s, and 0.1 + 0.2, stored as
  // 0.30000000000000004, rounds back to .3.
  const Case cases[] = {
      {26.4, " 26.4"},
      {-26.4, "-26.4"},
      {0.0, " 0"},
      {-0.0, " 0"},
      {0.5, " .5"},
      {-0.25, "-.25"},
      {123.0, " 123"},
      {1000.0, " 1000"},
      {99999999999.0, " 99999999999"},
      {0.0000000001, " .0000000001"},
      {1234567.8901, " 1234567.8901"},
      {1.0 / 3.0, " .3333333333333333"},
      {2.0 / 3.0, " .6666666666666666"},
      {0.1 + 0.2, " .3"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberToText(c.value), c.text) << c.value;
}

TEST(LeadingNumber, DigitsUpToTheSecondPoint) {
  struct Case {
    std::string text;
    double value;
  };
  // "1.2.3" stops at its second point and gives 1.2; text without digits, such as "." or "", reads
  // as 0.
  const Case cases[] = {
      {"26.4", 26.4}, {"123.", 123.0}, {"0.0.", 0.0}, {"1.2.3", 1.2},
      {".5", 0.5},    {".", 0.0},      {"", 0.0},     {"00012", 12.0},
  };
  for (const Case& c : cases) EXPECT_EQ(LeadingNumber(c.text), c.value) << c.text;
}

// A working directory with a small table and libraries, so outputs can be stated whole.
class TranslationFiles : public ::testing::Test {
 protected:
  // These are written to disk and also used by Translate to check the head and tail of each
  // output.
  const Lines kFirstLibrary = {"' first", "X = 1"};
  const Lines kSecondLibrary = {"END"};

  void SetUp() override {
    // "A+" appears twice to show the first entry wins; "S" and "V" have empty texts, which
    // translate to empty lines and are not reported.
    WriteCrLfLines("p101.tbl", {"+      PLUS", "A+     A PLUS", "A+     SECOND A PLUS", "S      ", "V"});
    WriteCrLfLines("p101lib.001", kFirstLibrary);
    WriteCrLfLines("p101lib.002", kSecondLibrary);
  }

  // Translates a listing and returns the lines between the two empty lines around the steps.
  Lines Translate(const Lines& listing) {
    WriteCrLfLines("PROG.TXT", listing);
    translation_.ReadListing("PROG.TXT");
    // Untranslated step numbers pile up in reported_ across every Translate call of a test.
    translation_.WriteTranslation("PROG.BAS", [this](int step) { reported_.push_back(step); });
    Lines lines = ReadCrLfLines("PROG.BAS");
    Lines expected_head = kFirstLibrary;
    expected_head.push_back("");
    // Head, tail and at least one body line are required, so an empty listing, whose output has
    // only the two empty lines, cannot go through Translate.
    EXPECT_GE(lines.size(), expected_head.size() + 1 + kSecondLibrary.size());
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<long>(expected_head.size())), expected_head);
    Lines expected_tail = {""};
    expected_tail.insert(expected_tail.end(), kSecondLibrary.begin(), kSecondLibrary.end());
    EXPECT_EQ(Lines(lines.end() - static_cast<long>(expected_tail.size()), lines.end()), expected_tail);
    return Lines(lines.begin() + static_cast<long>(expected_head.size()),
                 lines.end() - static_cast<long>(expected_tail.size()));
  }

  // The error number a call raises, or 0.
  template <typename Call>
  static int ErrorOf(Call call) {
    // Only platform::RuntimeError is caught; any other exception still fails the test.
    try {
      call();
    } catch (const platform::RuntimeError& error) {
      return error.number;
    }
    return 0;
  }

  // dir_ is declared first, so files_ and translation_ are built after the working directory and
  // destroyed before it; translation_ follows files_, which it is built on.
  WorkingDirectory dir_;
  platform::Files files_;
  Translation translation_{files_};
  std::vector<int> reported_;
};

TEST_F(TranslationFiles, EmptyListingGivesBothLibrariesAndTwoEmptyLines) {
  translation_.LoadTranslationTable();
  WriteCrLfLines("EMPTY.TXT", {});
  translation_.ReadListing("EMPTY.TXT");
  // An empty callback suffices, as an empty listing has no step to report.
  translation_.WriteTranslation("EMPTY.BAS", {});
  EXPECT_EQ(translation_.StepCount(), 0);
  EXPECT_EQ(ReadCrLfLines("EMPTY.BAS"), (Lines{"' first", "X = 1", "", "", "END"}));
}

TEST_F(TranslationFiles, StepsRemarksAndQBasicLinesOneLineEach) {
  translation_.LoadTranslationTable();
  EXPECT_EQ(translation_.TableCount(), 5);
  const Lines body =
      Translate({"+", "  A+    ' first key wins", "", "#INPUT", ":PRINT A#", "B+", "S", "V", "Q"});
  EXPECT_EQ(body, (Lines{"PLUS", "A PLUS", ":REM", ":INPUT M#", ":PRINT A#", "Voce non trovata!", "", "",
                         "Voce non trovata!"}));
  EXPECT_EQ(reported_, (std::vector<int>{6, 9}));
}

// A value with a point carries the "#" that makes QBasic read it in double precision (26.4 alone
// is a single-precision literal and would put 26.3999996... into M#).
TEST_F(TranslationFiles, ConstantsBecomeOneAssignment) {
  translation_.LoadTranslationTable();
  struct Case {
    const char* name;
    Lines steps;
    Lines body;
  };
  const std::string up = kUp;
  // Each step of a constant but its last gives ":" and the last holds the whole assignment, so the
  // body keeps one line per step.
  const Case cases[] = {
      {"26.4", {kStart, "R+", "R/x", "D" + up}, {":", ":", ":", ":M# = 26.4#"}},
      {"-26.4", {kStart, "R+", "R/x", "E" + up}, {":", ":", ":", ":M# =-26.4#"}},
      {"an F digit goes on", {kStart, "R+", "F/x", "D" + up}, {":", ":", ":", ":M# = 26.4#"}},
      {"integer with its point", {kStart, "R/\x17", "R\x18", "D\x19"}, {":", ":", ":", ":M# = 123"}},
      {"zero", {kStart, "D/S"}, {":", ":M# = 0"}},
      {"negative zero", {kStart, "E/S"}, {":", ":M# = 0"}},
      {"two-character digit step", {kStart, "R-", "D\x19"}, {":", ":", ":M# = 15"}},
      {"below one", {kStart, "R-", "D/S"}, {":", ":", ":M# = .5#"}},
      {"steps around", {"+", kStart, "E/\x17", "+"}, {"PLUS", ":", ":M# =-3", "PLUS"}},
      {"eleven digits",
       {kStart, "R/*", "R*", "R*", "R*", "R*", "R*", "R*", "R*", "R*", "R*", "D*"},
       {":", ":", ":", ":", ":", ":", ":", ":", ":", ":", ":", ":M# = 99999999999"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Translate(c.steps), c.body) << c.name;
  }
  // None of the constants' steps is a table key, yet none is reported.
  EXPECT_TRUE(reported_.empty());
}

TEST_F(TranslationFiles, DigitStepWithoutDigitCodeKeepsTheEarlierDigit) {
  translation_.LoadTranslationTable();
  // 12.5, then a constant whose first digit step has no digit code: its slot still holds 5.
  Translate({kStart, "R-", "R/\x18", "D\x19"});
  // Both listings go through the same translation_, so a digit slot the first one filled is still
  // there.
  EXPECT_EQ(Translate({kStart, "R/V", "D\x18"}), (Lines{":", ":", ":M# = 25"}));
  // A/↑ followed by DV is a one-step constant too: its slot still holds 5.
  EXPECT_EQ(Translate({kStart, "DV"}), (Lines{":", ":M# = 5"}));
}

TEST_F(TranslationFiles, TwelfthDigitStepStopsWithError9) {
  translation_.LoadTranslationTable();
  WriteCrLfLines("LONG.TXT",
                 {kStart, "R/*", "R*", "R*", "R*", "R*", "R*", "R*", "R*", "R*", "R*", "R*", "D*"});
  translation_.ReadListing("LONG.TXT");
  // Eleven digit steps are the most a constant takes; the twelfth raises error 9 before any line
  // of the constant is written.
  EXPECT_EQ(ErrorOf([&] { translation_.WriteTranslation("LONG.BAS", {}); }), platform::kSubscriptOutOfRange);
  // The error leaves the output open, as MissingFilesRaiseError53 checks, so it is closed before
  // being read back; only the head reached it.
  files_.CloseAll();
  EXPECT_EQ(ReadCrLfLines("LONG.BAS"), (Lines{"' first", "X = 1", ""}));
}

TEST_F(TranslationFiles, ConstantOnTheLastLineReadsOnIntoOlderEntries) {
  translation_.LoadTranslationTable();
  // The first listing of the run: the entries after it are empty, so the constant never ends.
  WriteCrLfLines("ONE.TXT", {"+", kStart});
  translation_.ReadListing("ONE.TXT");
  // The constant on the last line reads on into the entries past the listing, all still empty in
  // this first run, and ends with error 9.
  EXPECT_EQ(ErrorOf([&] { translation_.WriteTranslation("ONE.BAS", {}); }), platform::kSubscriptOutOfRange);
  files_.CloseAll();
  // A longer listing leaves entries that a shorter one's constant then reads.
  Translate({"+", "+", "R-", "D\x19"});
  // The older entries past the listing feed the constant, but only the one step's line is written.
  EXPECT_EQ(Translate({kStart}), (Lines{":"}));
}

TEST_F(TranslationFiles, ConstantRunningPastEntry400StopsWithError9) {
  translation_.LoadTranslationTable();
  Lines listing(398, "+");
  listing.push_back(kStart);
  listing.push_back("R-");
  WriteCrLfLines("END.TXT", listing);
  translation_.ReadListing("END.TXT");
  EXPECT_EQ(ErrorOf([&] { translation_.WriteTranslation("END.BAS", {}); }), platform::kSubscriptOutOfRange);
}

TEST_F(TranslationFiles, ListingLimitIs400Lines) {
  translation_.LoadTranslationTable();
  WriteCrLfLines("FULL.TXT", Lines(400, "+"));
  translation_.ReadListing("FULL.TXT");
  EXPECT_EQ(translation_.StepCount(), 400);
  translation_.WriteTranslation("FULL.BAS", {});
  // Two library lines, an empty line, 400 step lines, an empty line and END: 405 lines.
  EXPECT_EQ(ReadCrLfLines("FULL.BAS").size(), 2u + 400u + 2u + 1u);

  WriteCrLfLines("OVER.TXT", Lines(401, "+"));
  EXPECT_EQ(ErrorOf([&] { translation_.ReadListing("OVER.TXT"); }), platform::kSubscriptOutOfRange);
}

TEST_F(TranslationFiles, TableLimitIs256Lines) {
  // The single "+" entry comes after 255 Q lines, so its translation to LAST shows the 256th entry
  // is searched.
  Lines table(255, "Q      nothing");
  table.push_back("+      LAST");
  WriteCrLfLines("p101.tbl", table);
  translation_.LoadTranslationTable();
  EXPECT_EQ(translation_.TableCount(), 256);
  EXPECT_EQ(Translate({"+"}), (Lines{"LAST"}));

  table.push_back("-      OVER");
  WriteCrLfLines("p101.tbl", table);
  // A fresh Translation loads the 257-line table, which raises error 9.
  Translation second(files_);
  EXPECT_EQ(ErrorOf([&] { second.LoadTranslationTable(); }), platform::kSubscriptOutOfRange);
}

TEST_F(TranslationFiles, MissingTableLeavesItEmptyAndNothingTranslates) {
  std::filesystem::remove("p101.tbl");
  EXPECT_EQ(ErrorOf([&] { translation_.LoadTranslationTable(); }), platform::kFileNotFound);
  EXPECT_EQ(translation_.TableCount(), 0);
  // Without a table each plain step is untranslated, while ":" lines and directives still
  // translate, needing no table.
  EXPECT_EQ(Translate({"+", ":CLS", "#STOP"}), (Lines{"Voce non trovata!", ":CLS", ":STOP"}));
  EXPECT_EQ(reported_, (std::vector<int>{1}));
}

TEST_F(TranslationFiles, MissingFilesRaiseError53) {
  translation_.LoadTranslationTable();
  EXPECT_EQ(ErrorOf([&] { translation_.ReadListing("NONE.TXT"); }), platform::kFileNotFound);
  // A missing listing fails before any output file is created.
  EXPECT_FALSE(std::filesystem::exists("NONE.BAS"));

  WriteCrLfLines("PROG.TXT", {"+"});
  translation_.ReadListing("PROG.TXT");
  std::filesystem::remove("p101lib.002");
  // With the second library gone, head, step and empty line are already written when error 53
  // comes, and the output stays open until CloseAll.
  EXPECT_EQ(ErrorOf([&] { translation_.WriteTranslation("PROG.BAS", {}); }), platform::kFileNotFound);
  EXPECT_TRUE(files_.IsOpen(kOutputFile));
  files_.CloseAll();
  EXPECT_EQ(ReadCrLfLines("PROG.BAS"), (Lines{"' first", "X = 1", "", "PLUS", ""}));

  std::filesystem::remove("p101lib.001");
  EXPECT_EQ(ErrorOf([&] { translation_.WriteTranslation("PROG.BAS", {}); }), platform::kFileNotFound);
  EXPECT_TRUE(files_.IsOpen(kOutputFile));
  files_.CloseAll();
  // With the first library gone, the output already exists, empty: it is opened before the first
  // library is read.
  EXPECT_EQ(ReadFile("PROG.BAS"), "");
}

TEST_F(TranslationFiles, ListingNameMatchesAnyCaseAndOutputIsReplaced) {
  translation_.LoadTranslationTable();
  WriteCrLfLines("prog.txt", {"+"});
  WriteCrLfLines("PROG.BAS", {"old", "old", "old", "old", "old", "old", "old", "old"});
  // prog.txt is found though asked for as PROG.TXT, and all eight old lines of PROG.BAS vanish:
  // the output is replaced whole, not written over its start.
  translation_.ReadListing("PROG.TXT");
  translation_.WriteTranslation("PROG.BAS", {});
  EXPECT_EQ(ReadCrLfLines("PROG.BAS"), (Lines{"' first", "X = 1", "", "PLUS", "", "END"}));
}

}  // namespace
}  // namespace translator
