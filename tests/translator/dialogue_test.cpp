/*
 * Runs TranslatorMain against a scripted host that hands out one key per request and keeps a copy
 * of the text page each time, then checks what the dialogue leaves on the screen, on disk and on
 * standard error. DialogueHost owns the key queue and the snapshots. The Dialogue fixture copies
 * the translator's data into a fresh working directory, runs the program on a string of keys, and
 * reads cells from the final page or from a snapshot. A snapshot's index is the number of keys
 * handed out before it, so After("*\r") is the page that waited for the third key.
 */
#include "translator/dialogue.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/scripted_host.h"
#include "platform/text/text_page.h"
#include "work_dir.h"

namespace translator {
namespace {

using namespace translator_test;

constexpr char kClosingPrompt[] = "Press any key to continue";
constexpr int kTitleAttribute = 0x70;  // black on light grey
constexpr int kFrameAttribute = 0x17;  // light grey on blue
constexpr int kListAttribute = 0x0E;   // yellow on black

// The page as it was when one key was handed to the program.
struct Snapshot {
  // The key handed out, the page height at that moment (25 or 50 in these tests), and a copy of
  // every cell as its character byte followed by its attribute byte.
  std::string key;
  int rows;
  std::vector<std::uint8_t> bytes;

  // Reads the character byte of each cell from column to column + length - 1 of one row; Attribute
  // takes the byte after it, at CellOffset + 1, the same layout that AttributeAt reads from the
  // live page.
  std::string Text(int row, int column, int length) const {
    std::string text;
    for (int c = column; c < column + length; ++c) {
      text += static_cast<char>(bytes[static_cast<std::size_t>(platform::CellOffset(row, c))]);
    }
    return text;
  }
  int Attribute(int row, int column) const {
    return bytes[static_cast<std::size_t>(platform::CellOffset(row, column) + 1)];
  }
};

// Hands out one scripted key each time the program asks, as a person types while the program
// waits, and keeps the page as it was at each key. The last key is typed only once the closing
// prompt stands on the page and the program has found the queue empty.
class DialogueHost : public platform::ScriptedHost {
 public:
  // A key that throws std::bad_alloc when the program takes it, as memory that cannot be had does.
  static constexpr char kNoMemory = '\x01';

  // Each character becomes a key of its own, so "prog\rx" is six keys and the carriage return ends
  // the answer.
  void Type(const std::string& keys) {
    for (char c : keys) typed_.emplace_back(1, c);
  }
  // An empty string tells the program that no key is there yet. The last key is held back until
  // two calls in a row see the closing prompt on the bottom row: the first of them only sets
  // found_empty_under_prompt_, and any call without the prompt clears it. This keeps an earlier
  // question from taking the last key.
  std::string TakeKey() override {
    PumpEvents();
    if (typed_.empty()) return "";
    if (typed_.size() == 1) {
      const bool prompt_shown = PageText(Page().Rows()).find(kClosingPrompt) != std::string::npos;
      if (!prompt_shown || !found_empty_under_prompt_) {
        found_empty_under_prompt_ = prompt_shown;
        return "";
      }
    }
    std::string key = typed_.front();
    typed_.pop_front();
    // The no-memory key has already left the queue when it throws and leaves no snapshot, so At
    // and After count only keys that reached the program.
    if (key == std::string(1, kNoMemory)) throw std::bad_alloc();
    // The copy is taken after the key leaves the queue but before the program sees it, so it shows
    // the page that asked for this key.
    const auto bytes = Page().Bytes();
    snapshots_.push_back({key, Page().Rows(), std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    return key;
  }
  // While keys remain, the base host's idle is not called.
  void Idle() override {
    if (typed_.empty()) platform::ScriptedHost::Idle();
  }
  bool AllTyped() const { return typed_.empty(); }
  const std::vector<Snapshot>& Snapshots() const { return snapshots_; }
  // Reads the 80 columns of one row of the live page, not of a snapshot.
  std::string PageText(int row) const {
    std::string text;
    for (int column = 1; column <= 80; ++column) text += static_cast<char>(Page().CharacterAt(row, column));
    return text;
  }

 private:
  std::deque<std::string> typed_;
  // Set by a call that found the closing prompt and held the last key back; the next call that
  // still sees the prompt hands the key out.
  bool found_empty_under_prompt_ = false;
  std::vector<Snapshot> snapshots_;
};

class Dialogue : public ::testing::Test {
 protected:
  // dir_ is the first member, so the working directory exists before the host and files are made
  // and before SetUp copies the table and libraries into it; several tests then remove one of
  // those copies.
  void SetUp() override { CopyTranslatorData("."); }

  // Runs the program with the keys a person types, the last one answering the closing prompt.
  void Run(const std::string& keys) {
    host_.Type(keys);
    TranslatorMain(host_, files_);
    // Fails when the program ended with keys left, for example when the closing prompt never came.
    EXPECT_TRUE(host_.AllTyped());
  }

  // The snapshot taken when the n-th key (from 0) was handed out.
  const Snapshot& At(std::size_t n) const { return host_.Snapshots().at(n); }
  // The snapshot of the first key handed out after `count` keys.
  const Snapshot& After(const std::string& typed) const { return At(typed.size()); }

  const platform::TextPage& Page() const { return host_.Page(); }
  // Takes a 1-based column, as the page uses, and reads the final page: Cells(8, 3, 4) is columns
  // 3 to 6 of row 8.
  std::string Cells(int row, int column, int length) const {
    return host_.PageText(row).substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(length));
  }
  int AttributeAt(int row, int column) const {
    return Page().ReadByte(platform::CellOffset(row, column) + 1);
  }

  WorkingDirectory dir_;
  DialogueHost host_;
  platform::Files files_;
};

// Eighty characters for row 25: an end character, 78 repeats of the line character, and the other
// end character.
std::string BottomBorder() {
  std::string border(1, '\xC0');
  border.append(78, '\xC4');
  border += '\xD9';
  return border;
}

// 26 blanks, the 29-character title and 25 blanks fill the 80 columns of row 1.
std::string TitleBar() {
  return std::string(26, ' ') + " Traduttore da P101 a QB 4.5 " + std::string(25, ' ');
}

// The screen that asks for a name: the title bar on row 1, the side character in columns 1 and 80
// of rows 2 to 24 with the frame attribute between them, the border on row 25, and the question
// from column 3 of row 4.
void ExpectDialogueScreen(const Snapshot& s) {
  EXPECT_EQ(s.Text(1, 1, 80), TitleBar());
  EXPECT_EQ(s.Attribute(1, 1), kTitleAttribute);
  for (int row = 2; row <= 24; ++row) {
    EXPECT_EQ(s.Text(row, 1, 1), "\xB3") << row;
    EXPECT_EQ(s.Text(row, 80, 1), "\xB3") << row;
    EXPECT_EQ(s.Attribute(row, 40), kFrameAttribute) << row;
  }
  EXPECT_EQ(s.Text(25, 1, 80), BottomBorder());
  EXPECT_EQ(s.Text(4, 3, 40), "Nome del file da tradurre (<*> elenco)? ");
}

// The name is cut before its first point and .BAS added, but a name whose first character is a
// point is kept whole, as ".TXT" and "..X" show.
TEST(OutputName, CutBeforeTheFirstPointThenBas) {
  const std::pair<std::string, std::string> cases[] = {
      {"PROG.TXT", "PROG.BAS"}, {"PROG.LST", "PROG.BAS"}, {"A.B.C", "A.BAS"},
      {".TXT", ".TXT.BAS"},     {"..X", "..X.BAS"},       {"SUB\\P.TXT", "SUB\\P.BAS"},
  };
  for (const auto& [listing, output] : cases) EXPECT_EQ(OutputName(listing), output) << listing;
}

TEST_F(Dialogue, EmptyAnswerClearsTheScreenAndEndsAfterTheClosingPrompt) {
  // An empty answer, then "x" for the closing prompt. At(0) is the screen that asked for the name;
  // once the program ends, rows 1 to 24 are blank in the frame attribute and the font event has
  // come once.
  Run("\rx");
  ExpectDialogueScreen(At(0));
  EXPECT_EQ(host_.Title(), kWindowTitle);
  EXPECT_EQ(host_.CountEvents("font \\Fonts\\cour.ttf 20 monospace,bold"), 1u);
  for (int row = 1; row < 25; ++row) {
    EXPECT_EQ(host_.PageText(row), std::string(80, ' ')) << row;
    EXPECT_EQ(AttributeAt(row, 1), kFrameAttribute) << row;
  }
  EXPECT_NE(host_.PageText(25).find(kClosingPrompt), std::string::npos);
  EXPECT_EQ(host_.CountEvents("beep"), 0u);
}

TEST_F(Dialogue, TranslatesTheListingAndListsTheUntranslatedSteps) {
  // Twelve steps; 2, 5 and 12 have no table entry.
  WriteCrLfLines("PROG.TXT",
                 {"+", "bad", "' remark", "#INPUT", "??", "B\x18", "V", "AV", "S", "A\x04", "/\x04", "Q"});
  // Row 6 shows the step count. Row 8 lists the untranslated steps in 4-column cells from column
  // 3, so "  2   5  12 " is three cells and column 15 stays blank. Row 23 gives their number.
  Run("prog\rx");
  EXPECT_EQ(Cells(6, 3, 19), "Numero passi :  12 ");
  EXPECT_EQ(Cells(8, 3, 12), "  2   5  12 ");
  EXPECT_EQ(Cells(8, 15, 4), "    ");
  EXPECT_EQ(Cells(23, 3, 17), "Trovati 3 errori.");
  EXPECT_EQ(AttributeAt(8, 3), kFrameAttribute);

  // PROG.BAS is the first library, one line, a line per step, one more line and the second
  // library, so body[i] is step i + 1: body[1] is the unfound "bad" and body[2] the remark.
  const Lines output = ReadCrLfLines("PROG.BAS");
  const Lines first = ReadCrLfLines("p101lib.001");
  const Lines second = ReadCrLfLines("p101lib.002");
  ASSERT_EQ(output.size(), first.size() + 1 + 12 + 1 + second.size());
  const Lines body(output.begin() + static_cast<long>(first.size() + 1),
                   output.begin() + static_cast<long>(first.size() + 13));
  EXPECT_EQ(body[1], "Voce non trovata!");
  EXPECT_EQ(body[2], ":REM");
  EXPECT_EQ(body[3], ":INPUT M#");
  EXPECT_EQ(body[5], "CALL StoreWhole(B#, B$, B2#)");
  EXPECT_EQ(body[6], "GOTO AV");
  EXPECT_EQ(body[7], "AV:");
  EXPECT_EQ(body[8], "CALL WaitNumber");
  EXPECT_EQ(body[10], "PRINT");
}

TEST_F(Dialogue, NameWithExtensionKeepsItAndAllTranslatedPrintsNoSummary) {
  // The answer's own extension is used to find the listing, and the output still takes .BAS in its
  // place; with no untranslated step, row 23 stays blank.
  WriteCrLfLines("PROG.LST", {"+"});
  Run("prog.lst\rx");
  EXPECT_TRUE(std::filesystem::exists("PROG.BAS"));
  EXPECT_FALSE(std::filesystem::exists("PROG.LST.BAS"));
  EXPECT_EQ(Cells(6, 3, 18), "Numero passi :  1 ");
  EXPECT_EQ(Cells(23, 3, 7), "       ");
}

TEST_F(Dialogue, MoreThan342UntranslatedStepsGrowThePageTo50Rows) {
  // Nineteen 4-column cells fit a row (columns 3 to 78), so rows 8 to 25 hold steps 1 to 342, the
  // last row over the 25-row border. Steps 343 to 400 go on in rows 26 to 29 of the 50-row page,
  // and the closing prompt moves to row 50.
  WriteCrLfLines("MANY.TXT", Lines(400, "?"));
  Run("many\rx");
  EXPECT_EQ(Page().Rows(), 50);
  EXPECT_EQ(Cells(8, 3, 4), "  1 ");
  EXPECT_EQ(Cells(8, 75, 4), " 19 ");
  EXPECT_EQ(Cells(9, 3, 4), " 20 ");
  EXPECT_EQ(Cells(25, 75, 4), "342 ");  // over the bottom border
  EXPECT_EQ(Cells(26, 3, 4), "343 ");
  EXPECT_EQ(Cells(29, 3, 4), "400 ");
  EXPECT_EQ(Cells(29, 7, 4), "    ");
  EXPECT_EQ(Cells(23, 3, 19), "Trovati 400 errori.");
  EXPECT_NE(host_.PageText(50).find(kClosingPrompt), std::string::npos);
}

TEST_F(Dialogue, StarListsTheTxtFilesInTheirWindowThenAsksAgain) {
  WriteCrLfLines("ALPHA.TXT", {"+"});
  WriteCrLfLines("BETA.TXT", {"+"});
  WriteCrLfLines("GAMMA.BAS", {"+"});
  // "*" lists the files, "k" leaves the list, and the empty answer ends the dialogue. After("*\r")
  // is the page that waited for "k": rows 6 to 20 in the list attribute with only .TXT names, and
  // the frame still on rows 5 and 25.
  Run("*\rk\rx");
  const Snapshot& listing = After("*\r");
  std::string listed;
  for (int row = 6; row <= 20; ++row) {
    listed += listing.Text(row, 1, 80);
    EXPECT_EQ(listing.Attribute(row, 1), kListAttribute) << row;
    EXPECT_EQ(listing.Attribute(row, 80), kListAttribute) << row;
  }
  EXPECT_NE(listed.find("ALPHA.TXT"), std::string::npos);
  EXPECT_NE(listed.find("BETA.TXT"), std::string::npos);
  EXPECT_EQ(listed.find("GAMMA"), std::string::npos);
  EXPECT_EQ(listing.Text(5, 1, 1), "\xB3");
  EXPECT_EQ(listing.Text(25, 1, 80), BottomBorder());
  EXPECT_EQ(listing.Attribute(25, 1), kFrameAttribute);

  // After the key the frame covers the listing and the question is asked again.
  ExpectDialogueScreen(After("*\rk"));
  EXPECT_EQ(After("*\rk").Text(6, 2, 20), std::string(20, ' '));
  EXPECT_EQ(Page().Rows(), 25);
}

TEST_F(Dialogue, MissingListingShowsTheBarAndAsksAgain) {
  testing::internal::CaptureStderr();
  // The error line shows that the answer is upper-cased and given .TXT. The bar fills columns 2 to
  // 79 of row 23 in the title attribute, one beep sounds and no output is made; after the next key
  // row 23 is blank in the frame attribute again.
  Run("nothere\rk\rx");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "translator: error 53 (File not found): NOTHERE.TXT\n");
  const Snapshot& bar = After("nothere\r");
  EXPECT_EQ(bar.Text(23, 2, 78), std::string(" File non trovato ! ") + std::string(58, ' '));
  EXPECT_EQ(bar.Attribute(23, 2), kTitleAttribute);
  EXPECT_EQ(bar.Attribute(23, 79), kTitleAttribute);
  EXPECT_EQ(host_.CountEvents("beep"), 1u);
  EXPECT_FALSE(std::filesystem::exists("NOTHERE.BAS"));

  const Snapshot& again = After("nothere\rk");
  ExpectDialogueScreen(again);
  EXPECT_EQ(again.Text(23, 2, 20), std::string(20, ' '));
  EXPECT_EQ(again.Attribute(23, 2), kFrameAttribute);
}

TEST_F(Dialogue, AnswerWhoseOutputIsTheListingIsRefusedAndTheListingKept) {
  // Names are matched in any case: the listing on disk is prog.bas.
  const Lines listing = {"+", "S"};
  WriteCrLfLines("prog.bas", listing);
  // The output name of "prog.bas" is PROG.BAS, which matches the listing, so the answer is refused
  // with the bar and a beep, and the listing keeps its lines.
  Run("prog.bas\rk\rx");
  const Snapshot& bar = After("prog.bas\r");
  const std::string message = kOutputIsListing;
  EXPECT_EQ(bar.Text(23, 2, 78), message + std::string(78 - message.size(), ' '));
  EXPECT_EQ(bar.Attribute(23, 2), kTitleAttribute);
  EXPECT_EQ(host_.CountEvents("beep"), 1u);
  ExpectDialogueScreen(After("prog.bas\rk"));
  EXPECT_EQ(ReadCrLfLines("prog.bas"), listing);
  EXPECT_FALSE(std::filesystem::exists("PROG.BAS"));
}

TEST_F(Dialogue, StarWithNoTxtFileGrowsThePageOnceAndShowsTheBarEachTime) {
  // Two "*" answers with no .TXT file: the first already leaves a 50-row page, and each shows the
  // not-found bar and beeps, so the count is two and the closing prompt is on row 50.
  Run("*\rk*\rk\rx");
  const Snapshot& first = After("*\r");
  EXPECT_EQ(first.rows, 50);
  EXPECT_EQ(first.Text(23, 2, 20), " File non trovato ! ");
  const Snapshot& second = After("*\rk*\r");
  EXPECT_EQ(second.Text(23, 2, 20), " File non trovato ! ");
  EXPECT_EQ(second.Attribute(23, 2), kTitleAttribute);
  ExpectDialogueScreen(After("*\rk*\rk"));
  EXPECT_EQ(host_.CountEvents("beep"), 2u);
  EXPECT_NE(host_.PageText(50).find(kClosingPrompt), std::string::npos);
}

TEST_F(Dialogue, MissingTableShowsTheBarThenNothingTranslates) {
  std::filesystem::remove("p101.tbl");
  WriteCrLfLines("PROG.TXT", {"+", ":CLS"});
  testing::internal::CaptureStderr();
  // The table's failure shows the bar before the first key, and "k" clears it. The dialogue then
  // translates without a table: "+" is counted as unfound, and ":CLS" is written as it stands and
  // not counted.
  Run("kprog\rx");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "translator: error 53 (File not found): p101.tbl\n");
  EXPECT_EQ(After("").Text(23, 2, 20), " File non trovato ! ");
  // Start-up never reached its clear, so row 1 has no title bar.
  EXPECT_EQ(After("k").Text(1, 1, 80), std::string(80, ' '));
  EXPECT_EQ(Cells(8, 3, 4), "  1 ");
  EXPECT_EQ(Cells(23, 3, 17), "Trovati 1 errori.");
  const Lines output = ReadCrLfLines("PROG.BAS");
  const Lines first = ReadCrLfLines("p101lib.001");
  EXPECT_EQ(output.at(first.size() + 1), "Voce non trovata!");
  EXPECT_EQ(output.at(first.size() + 2), ":CLS");
}

TEST_F(Dialogue, MissingLibraryClosesTheOutputSoTheNextTranslationCanRun) {
  std::filesystem::remove("p101lib.002");
  WriteCrLfLines("PROG.TXT", {"+"});
  testing::internal::CaptureStderr();
  // The same listing is translated twice with the second library missing, and each run shows the
  // bar. The second run writes PROG.BAS anew: the file holds the first library and three more
  // lines. Standard error holds the failure line once, then how many repeats were left out.
  Run("prog\rkprog\rk\rx");
  // The same failure twice: its line once, and at the end how many were left out.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "translator: error 53 (File not found): p101lib.002\n"
            "translator: the failure above came 1 more time (left out)\n");
  EXPECT_EQ(After("prog\r").Text(23, 2, 20), " File non trovato ! ");
  EXPECT_EQ(After("prog\rkprog\r").Text(23, 2, 20), " File non trovato ! ");
  ExpectDialogueScreen(After("prog\rkprog\rk"));
  const Lines first = ReadCrLfLines("p101lib.001");
  EXPECT_EQ(ReadCrLfLines("PROG.BAS").size(), first.size() + 3);
}

// Any error but 53 beeps, clears the screen and ends the program; memory that cannot be had is
// error 7.
TEST_F(Dialogue, OtherErrorsBeepClearAndEnd) {
  // Each case gets a fresh host with its own keys and captured standard error, but shares files_
  // and the directory. Reading the 401-line listing fails with error 9, and the no-memory key
  // after "bi" throws, giving error 7. Either way there is one beep, rows 1 to 24 are cleared, the
  // closing prompt is on row 25, and there is no BIG.BAS.
  struct Case {
    const char* name;
    std::string keys;
    std::string line;
  };
  const Case cases[] = {
      {"a listing of 401 lines", "big\rx", "translator: error 9 (Subscript out of range): BIG.TXT\n"},
      {"memory that cannot be had", std::string("bi") + DialogueHost::kNoMemory + "x",
       "translator: error 7 (Out of memory)\n"},
  };
  WriteCrLfLines("BIG.TXT", Lines(401, "+"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogueHost host;
    host.Type(c.keys);
    testing::internal::CaptureStderr();
    TranslatorMain(host, files_);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_TRUE(host.AllTyped());
    EXPECT_EQ(host.CountEvents("beep"), 1u);
    for (int row = 1; row < 25; ++row) EXPECT_EQ(host.PageText(row), std::string(80, ' ')) << row;
    EXPECT_NE(host.PageText(25).find(kClosingPrompt), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("BIG.BAS"));
  }
}

}  // namespace
}  // namespace translator
