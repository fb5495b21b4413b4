// The committed table and libraries: every step the keys can record translates, and the QBasic they
// make holds together (labels, procedures, variables, single-line IFs, brackets and quotes).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "emulator/emulator.h"
#include "emulator/step_notation.h"
#include "platform/files/files.h"
#include "platform/scripted_host.h"
#include "translator/translation.h"
#include "work_dir.h"

namespace translator {
namespace {

using namespace translator_test;

// Reads a committed file of the data directory, split at CR LF.
Lines DataFile(const std::string& name) { return ReadCrLfLines(test_support::DataDirectory() / name); }

// Every step the keys can record, as the emulator records it: each combination of no letter or a
// register letter, no "/" or one, and an operation key, recorded alone as step 1.
std::set<std::string> RecordedSteps() {
  test_support::DataWorkingDirectory dir("p101-record");
  platform::ScriptedHost host;
  Emulator emulator(host);
  emulator.StartUp();
  emulator.ExecuteKey("t");
  std::set<std::string> steps;
  // The empty string stands for a step keyed with no register letter; a letter is pressed as its
  // own key before the optional slash.
  for (const std::string letter : {"", "A", "B", "C", "D", "E", "F", "R"}) {
    for (const bool slash : {false, true}) {
      for (int byte = 0; byte < 256; ++byte) {
        const char operation = static_cast<char>(byte);
        // Only bytes the emulator accepts as operation keys are tried, so the set holds steps the
        // keyboard can record.
        if (!IsOperationCode(operation)) continue;
        // Each combination is keyed between two presses of "r". The check that the program length
        // is then 1 is what makes ProgramMemory[1] the step just keyed and not one left from an
        // earlier combination.
        emulator.ExecuteKey("r");
        if (!letter.empty()) emulator.ExecuteKey(letter);
        if (slash) emulator.ExecuteKey("/");
        emulator.ExecuteKey(std::string(1, operation));
        emulator.ExecuteKey("r");
        EXPECT_EQ(emulator.machine().ProgramLength, 1) << letter << (slash ? "/" : "") << operation;
        // Combinations that record the same step collapse in the set, so it can hold fewer steps
        // than combinations were tried.
        steps.insert(emulator.machine().ProgramMemory[1]);
      }
    }
  }
  return steps;
}

// Statements of a line, split at ":" outside quotes.
Lines Statements(const std::string& text) {
  // Starts with one empty statement, so a line without ":" gives itself and an empty line gives
  // one empty statement; each ":" starts the next one and is dropped, blanks kept: A: PRINT "x:y"
  // gives "A" and " PRINT "x:y"".
  Lines statements(1);
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == ':' && !quoted) {
      statements.emplace_back();
    } else {
      statements.back() += c;
    }
  }
  return statements;
}

// Both quote marks and all between them are dropped, so PRINT "END" X# becomes PRINT  X# and names
// inside strings are never checked as code.
std::string WithoutStrings(const std::string& line) {
  std::string text;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (!quoted && c != '"') text += c;
  }
  return text;
}

// Cuts at the first apostrophe outside quotes; one inside a string, as in PRINT "it's", is kept.
std::string WithoutComment(const std::string& line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == '\'' && !quoted) return line.substr(0, i);
  }
  return line;
}

// Collects the given capture group of every match; repeats collapse, and a group that took no part
// adds an empty string.
std::set<std::string> Matches(const std::string& text, const std::regex& pattern, int group = 1) {
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator();
       ++it) {
    found.insert((*it)[group].str());
  }
  return found;
}

class CommittedTable : public ::testing::Test {
 protected:
  // Keeps every table line in file order, duplicates included, so repeated keys stay visible to
  // KeysAreExactlyTheRecordableSteps.
  void SetUp() override {
    for (const std::string& line : DataFile("p101.tbl")) {
      const std::string key(TableKey(line));
      texts_.emplace_back(key, std::string(TableText(line)));
    }
  }
  // The first entry with the key wins; an unknown key gives an empty text, which fails any
  // regex_match below and is reported with the key.
  std::string TextOf(const std::string& key) const {
    for (const auto& [k, text] : texts_) {
      if (k == key) return text;
    }
    return "";
  }

  std::vector<std::pair<std::string, std::string>> texts_;
};

TEST_F(CommittedTable, KeysAreExactlyTheRecordableSteps) {
  // At most 256 entries, the limit LoadTranslationTable keeps, as TableLimitIs256Lines shows.
  EXPECT_LE(texts_.size(), 256u);
  std::set<std::string> keys;
  for (const auto& [key, text] : texts_) {
    EXPECT_TRUE(keys.insert(key).second) << "duplicate key " << key;
    EXPECT_FALSE(text.empty()) << key;
  }
  // Both directions are checked: a step without a key would be reported as untranslated when a
  // listing is written, and a key that no step records is flagged too.
  const std::set<std::string> steps = RecordedSteps();
  for (const std::string& step : steps) EXPECT_TRUE(keys.count(step)) << "no key for step [" << step << "]";
  for (const std::string& key : keys) EXPECT_TRUE(steps.count(key)) << "key [" << key << "] is no step";
}

TEST_F(CommittedTable, EveryJumpGoesToTheLabelOfItsReferenceStep) {
  // A reference step's whole text must be a label line such as LOOP1:, and the jump step's last
  // statement a GOTO to that label.
  const std::regex label(R"(^([A-Z][A-Z0-9]*):$)");
  const std::regex jump(R"(^(IF Positive% THEN )?GOTO ([A-Z][A-Z0-9]*)$)");
  std::set<std::string> labels;
  for (const JumpReference& row : kJumpReferenceTable) {
    std::smatch m;
    const std::string defined = TextOf(std::string(row.reference));
    ASSERT_TRUE(std::regex_match(defined, m, label)) << row.reference << ": " << defined;
    // Each label comes from one reference step only; QBasic rejects a label defined twice.
    EXPECT_TRUE(labels.insert(m[1]).second) << "label used twice: " << m[1];
    // The jump is the line's last statement.
    const Lines statements = Statements(TextOf(std::string(row.jump)));
    // Leading blanks left by Statements after a ":" are skipped before matching.
    const std::string jumping = statements.back().substr(statements.back().find_first_not_of(' '));
    std::smatch j;
    ASSERT_TRUE(std::regex_match(jumping, j, jump)) << row.jump << ": " << jumping;
    EXPECT_EQ(j[2].str(), m[1].str()) << row.jump;
    const bool conditional = ClassifyJumpText(row.jump) == JumpKind::kConditionalJump;
    // j[1] is the optional IF Positive% THEN prefix: it must be there exactly when the jump step
    // is classified as conditional.
    EXPECT_EQ(j[1].matched, conditional) << row.jump;
  }
}

TEST_F(CommittedTable, LibrariesDeclareDefineAndInitialiseWhatTheTableUses) {
  const Lines first = DataFile("p101lib.001");
  const Lines second = DataFile("p101lib.002");
  ASSERT_FALSE(second.empty());
  // The second library is written after the steps and opens with END, so the main program stops
  // there, before the procedure definitions that follow.
  EXPECT_EQ(second.front(), "END");

  std::string first_code;
  for (const std::string& line : first) {
    // An END in the first library's code, outside strings and remarks, would stop the program
    // before the steps written after it.
    EXPECT_EQ(WithoutStrings(WithoutComment(line)).find("END"), std::string::npos) << line;
    first_code += WithoutComment(line) + "\n";
  }
  std::string second_code;
  for (const std::string& line : second) second_code += WithoutComment(line) + "\n";

  // Declarations need a bracket after the name; definitions start a line and are followed by a
  // bracket or the line's end.
  const std::set<std::string> declared =
      Matches(first_code, std::regex(R"(DECLARE (SUB|FUNCTION) ([A-Za-z][A-Za-z0-9]*[#$%]?) \()"), 2);
  const std::set<std::string> subs =
      Matches(second_code, std::regex(R"((^|\n)SUB ([A-Za-z0-9]+)( \(|\n))"), 2);
  // SUB names carry no type suffix and FUNCTION names must carry one, so the suffix tells a sub
  // from a function.
  const std::set<std::string> functions =
      Matches(second_code, std::regex(R"((^|\n)FUNCTION ([A-Za-z0-9]+[#$%])( \(|\n))"), 2);
  std::set<std::string> defined = subs;
  defined.insert(functions.begin(), functions.end());
  EXPECT_EQ(declared, defined);
  std::size_t sub_ends = 0, function_ends = 0;
  for (const std::string& line : second) {
    sub_ends += line == "END SUB";
    function_ends += line == "END FUNCTION";
  }
  // The sets count distinct names, so a procedure defined twice or left without its END line makes
  // these counts differ.
  EXPECT_EQ(sub_ends, subs.size());
  EXPECT_EQ(function_ends, functions.size());

  const std::set<std::string> initialised =
      Matches(first_code, std::regex(R"((^|\n|: )([A-Z][A-Za-z0-9]*[#%]) = )"), 2);
  const std::regex call(R"(CALL ([A-Za-z0-9]+))");
  const std::regex function_use(R"(([A-Z][A-Za-z0-9]*[#$])\()");
  // A # or % name followed neither by a bracket nor by more name characters; the lookahead keeps
  // arrays and longer names out, and $ names are not checked.
  const std::regex variable(R"(\b([A-Z][A-Za-z0-9]*[#%])(?![(A-Za-z0-9]))");
  for (const auto& [key, text] : texts_) {
    const std::string code = WithoutStrings(text);
    for (const std::string& name : Matches(code, call)) EXPECT_TRUE(subs.count(name)) << key << ": " << name;
    for (const std::string& name : Matches(code, function_use)) {
      EXPECT_TRUE(functions.count(name)) << key << ": " << name;
    }
    // A name with neither brackets nor a definition as a FUNCTION is a variable.
    for (const std::string& name : Matches(code, variable)) {
      EXPECT_TRUE(initialised.count(name) || functions.count(name))
          << key << ": " << name << " is never initialised";
    }
  }
}

TEST_F(CommittedTable, LinesAreWellFormedQBasic) {
  // Brackets count outside strings only; depth may never drop below zero and must end at zero with
  // every string closed: PRINT ")" passes, X = (1)) fails at its last bracket.
  auto balanced = [](const std::string& line) {
    int depth = 0;
    bool quoted = false;
    for (char c : line) {
      if (c == '"') quoted = !quoted;
      if (quoted) continue;
      depth += (c == '(') - (c == ')');
      if (depth < 0) return false;
    }
    return depth == 0 && !quoted;
  };
  for (const auto& [key, text] : texts_) {
    EXPECT_TRUE(balanced(text)) << key << ": " << text;
    EXPECT_LE(text.size(), 255u) << key;
    // A single-line IF takes every statement after THEN: it must stand last on its line.
    const Lines statements = Statements(text);
    for (std::size_t i = 0; i + 1 < statements.size(); ++i) {
      // For example IF Positive% THEN X# = 1: Y# = 2 fails, since its first statement holds the
      // IF.
      EXPECT_EQ(statements[i].find("IF "), std::string::npos) << key << ": " << text;
    }
  }
  for (const char* name : {"p101lib.001", "p101lib.002"}) {
    // Library remarks are cut first, since their free text may hold a lone bracket or quote.
    for (const std::string& line : DataFile(name))
      EXPECT_TRUE(balanced(WithoutComment(line))) << name << ": " << line;
  }
}

// The step lines of a card (the lines before its end line), cleaned as the card reader cleans them.
Lines CardSteps(const std::filesystem::path& card) {
  Lines steps;
  for (std::string line : ReadCrLfLines(card.string())) {
    // Leading blanks go; an all-blank line becomes empty and is skipped with whole-line remarks.
    line.erase(0,
               line.find_first_not_of(' ') == std::string::npos ? line.size() : line.find_first_not_of(' '));
    if (line.empty() || line.front() == '\'') continue;
    line = line.substr(0, line.find('\''));
    // Only the first ":" of a line is replaced by kDivide, after the trailing remark is cut.
    if (const std::size_t colon = line.find(':'); colon != std::string::npos) line[colon] = kDivide;
    line.erase(line.find_last_not_of(' ') + 1);
    // The line starting with "#" is the card's end line: it and everything after it are left out.
    // A line reaching here starts with a character neither cut removes, so front() has one to
    // read.
    if (line.front() == '#') break;
    steps.push_back(line);
  }
  return steps;
}

TEST(ExampleCards, TranslateWithoutUntranslatedSteps) {
  const std::filesystem::path cards = test_support::DataDirectory() / "schede";
  ASSERT_TRUE(std::filesystem::exists(cards));
  // The translator data is copied into a fresh working directory; the table is loaded once, and
  // each card is written over CARD.TXT and CARD.BAS in turn.
  WorkingDirectory dir;
  CopyTranslatorData(".");
  platform::Files files;
  Translation translation(files);
  translation.LoadTranslationTable();
  int translated = 0;
  for (const auto& entry : std::filesystem::directory_iterator(cards)) {
    // Only files named p101card.* are cards; the rest of the directory is skipped.
    if (entry.path().filename().string().rfind("p101card.", 0) != 0) continue;
    WriteCrLfLines("CARD.TXT", CardSteps(entry.path()));
    translation.ReadListing("CARD.TXT");
    std::vector<int> untranslated;
    translation.WriteTranslation("CARD.BAS", [&](int step) { untranslated.push_back(step); });
    // The message, with untranslated.front(), is only built when the expectation fails, that is
    // when the vector holds an entry.
    EXPECT_TRUE(untranslated.empty()) << entry.path() << ": step " << untranslated.front();
    ++translated;
  }
  // Guards against an empty card directory, where the loop would pass without checking anything.
  EXPECT_GT(translated, 0);
}

}  // namespace
}  // namespace translator
