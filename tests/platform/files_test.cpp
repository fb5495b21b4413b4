/*
 * Tests the platform file layer. TextReader splits data into lines and comma fields; Files opens
 * numbered slots for input, output and append, each failure carrying its own error number;
 * FailureLine and FailureLog turn failures into stderr lines. ReplaceFile rewrites a configuration
 * file, either through a new file renamed into place or by writing in place, and keeps the old
 * text when it fails. Further tests cover output to FIFOs and full disks, the removal of
 * replacement leftovers, case-insensitive names, pattern listing, deletion and printer ports. The
 * fixture tests use relative names inside the temporary directory, and ErrorOf yields the number
 * of the failure an action raised, 0 for none.
 */
#include "platform/files/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/descriptors.h"
#include "platform/files/held_files.h"
#include "platform/files/replacement.h"
#include "platform/files/whole_file.h"
#include "platform/runtime_error.h"
#include "support.h"
#include "support/failing_calls.h"
#include "support/file_size_limit.h"
#include "support/small_file_system.h"
#include "support/unprivileged.h"

namespace platform {
namespace {

using platform_test::ErrorOf;
using platform_test::TempDirTest;
using test_support::ReadFile;
using test_support::WriteFile;

// CR LF, LF CR, a lone CR and a lone LF each end one line: "a\n\rb" gives two lines, while
// "a\r\rb" and "a\n\r\nb" have an empty line between. An end at the end of the data adds no empty
// line after it, and a NUL byte stays inside its line.
TEST(TextReader, LinesEndAtCrLfCrLfAndLfCr) {
  struct Case {
    std::string data;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"abc", {"abc"}},
      {"abc\r\n", {"abc"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\n\rb", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\r\nb", {"a", "", "b"}},
      {"\r\n", {""}},
      {"a\tb \r\n", {"a\tb "}},
      {std::string("x\0y\r\n", 5), {std::string("x\0y", 3)}},
  };
  for (const Case& c : cases) {
    TextReader reader(c.data);
    std::vector<std::string> lines;
    while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
    EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.data);
    // Once the lines run out, even on empty data, ReadLine raises kInputPastEnd.
    EXPECT_EQ(ErrorOf([&] { reader.ReadLine(); }), kInputPastEnd) << testing::PrintToString(c.data);
  }
}

// Blanks around an unquoted field are trimmed, but blanks inside it stay ("1 2"). A quoted field
// keeps commas, CR LF and blanks; text between its closing quote and the next comma is dropped,
// and an unclosed quote runs to the end. A line end closes a field as a comma does, so "a,\r\nb"
// has an empty field in the middle, yet "1\r\n" and "," each give a single field.
TEST(TextReader, FieldsFollowTheQuoteCommaAndBlankRules) {
  struct Case {
    std::string data;
    std::vector<std::string> fields;  // read until the data runs out
  } cases[] = {
      {"1,2,3", {"1", "2", "3"}},
      {"  12  ,\t-3.5\t\r\n", {"12", "-3.5"}},
      {"1 2,3", {"1 2", "3"}},
      {"\"a, b\" ,c", {"a, b", "c"}},
      {"\"quoted\"tail,next", {"quoted", "next"}},
      {"\"open quote", {"open quote"}},
      {"\"two\r\nlines\"\r\nx", {"two\r\nlines", "x"}},
      {"  \"  padded  \"  \r\n", {"  padded  "}},
      {"x\r\n\r\ny", {"x", "", "y"}},
      {"a,\r\nb", {"a", "", "b"}},
      {"  \r\n5", {"", "5"}},
      {"1\n\r2", {"1", "2"}},
      {"1\r\n", {"1"}},
      {",", {""}},
  };
  for (const Case& c : cases) {
    TextReader reader(c.data);
    std::vector<std::string> fields;
    while (!reader.AtEnd()) fields.push_back(reader.ReadField());
    EXPECT_EQ(fields, c.fields) << testing::PrintToString(c.data);
    EXPECT_EQ(ErrorOf([&] { reader.ReadField(); }), kInputPastEnd) << testing::PrintToString(c.data);
  }
}

TEST(TextReader, BlanksBeforeTheEndAreNoField) {
  // Blanks alone before the end are no field at all, unlike "  \r\n", which gives an empty one.
  TextReader reader(" \t ");
  EXPECT_EQ(ErrorOf([&] { reader.ReadField(); }), kInputPastEnd);
}

// Adds a Files table to the temporary-directory fixture; tests that need a clean table per case
// make their own.
class FilesTest : public TempDirTest {
 protected:
  Files files_;
};

// Backslash and slash both separate directories, and names match without regard to case, so
// OUT.TXT and DATA.TXT are the same files as out.txt and data.txt. One file may be open in two
// slots only when both are for input. Slot numbers 0 and 256 are refused, and closing a slot that
// is not open is no failure.
TEST_F(FilesTest, EveryFailureHasItsNumber) {
  WriteFile("data.txt", "one\r\ntwo\r\n");
  std::filesystem::create_directory("adir");
  struct Case {
    const char* name;
    std::function<void(Files&)> act;
    int error;
  } cases[] = {
      {"input of a missing file", [](Files& f) { f.Open(1, "missing.txt", FileMode::kInput); },
       kFileNotFound},
      {"input in a missing directory", [](Files& f) { f.Open(1, "nodir\\x.txt", FileMode::kInput); },
       kPathNotFound},
      {"output in a missing directory", [](Files& f) { f.Open(1, "nodir\\x.txt", FileMode::kOutput); },
       kPathNotFound},
      {"append in a missing directory", [](Files& f) { f.Open(1, "nodir/x.txt", FileMode::kAppend); },
       kPathNotFound},
      {"output to a directory", [](Files& f) { f.Open(1, "adir", FileMode::kOutput); }, kPathFileAccessError},
      {"slot already in use",
       [](Files& f) { f.Open(1, "data.txt", FileMode::kInput), f.Open(1, "other.txt", FileMode::kOutput); },
       kFileAlreadyOpen},
      {"file open for output in another slot",
       [](Files& f) { f.Open(1, "out.txt", FileMode::kOutput), f.Open(2, "OUT.TXT", FileMode::kAppend); },
       kFileAlreadyOpen},
      {"file open for input, then output",
       [](Files& f) { f.Open(1, "data.txt", FileMode::kInput), f.Open(2, "data.txt", FileMode::kOutput); },
       kFileAlreadyOpen},
      {"file open twice for input",
       [](Files& f) { f.Open(1, "data.txt", FileMode::kInput), f.Open(2, "DATA.TXT", FileMode::kInput); }, 0},
      {"slot 0", [](Files& f) { f.Open(0, "data.txt", FileMode::kInput); }, kBadFileNumber},
      {"slot 256", [](Files& f) { f.Open(256, "data.txt", FileMode::kInput); }, kBadFileNumber},
      {"reading a slot never opened", [](Files& f) { f.ReadLine(3); }, kBadFileNumber},
      {"writing a slot never opened", [](Files& f) { f.WriteLine(3, "x"); }, kBadFileNumber},
      {"reading an output slot", [](Files& f) { f.Open(1, "o.txt", FileMode::kOutput), f.ReadLine(1); },
       kBadFileMode},
      {"fields from an append slot", [](Files& f) { f.Open(1, "o.txt", FileMode::kAppend), f.ReadField(1); },
       kBadFileMode},
      {"end test on an output slot", [](Files& f) { f.Open(1, "o.txt", FileMode::kOutput), f.AtEnd(1); },
       kBadFileMode},
      {"writing an input slot",
       [](Files& f) { f.Open(1, "data.txt", FileMode::kInput), f.WriteLine(1, "x"); }, kBadFileMode},
      {"reading past the end",
       [](Files& f) { f.Open(1, "data.txt", FileMode::kInput), f.ReadLine(1), f.ReadLine(1), f.ReadLine(1); },
       kInputPastEnd},
      {"input from a printer port", [](Files& f) { f.Open(4, "LPT1:", FileMode::kInput); }, kBadFileMode},
      {"closing a slot that is not open", [](Files& f) { f.Close(9); }, 0},
      {"deleting a missing file", [](Files&) { DeleteFile("missing.txt"); }, kFileNotFound},
      {"deleting in a missing directory", [](Files&) { DeleteFile("nodir\\x"); }, kPathNotFound},
      {"deleting a directory", [](Files&) { DeleteFile("adir"); }, kPathFileAccessError},
  };
  for (const Case& c : cases) {
    // A fresh table for each case, so slots opened in one case never make another case fail.
    Files files;
    EXPECT_EQ(ErrorOf([&] { c.act(files); }), c.error) << c.name;
  }
}

// Reading a FIFO or a device would block or never end, a directory has no lines: none is a file.
TEST_F(FilesTest, OnlyARegularFileCanBeRead) {
  // Each of these is refused as file not found, both when opened in a slot and when read whole,
  // and the slot stays closed.
  std::filesystem::create_directory("adir");
  ASSERT_EQ(mkfifo("afifo", 0600), 0);
  for (const char* name : {"adir", "afifo", "/dev/null", "/dev/zero"}) {
    EXPECT_EQ(ErrorOf([&] { files_.Open(1, name, FileMode::kInput); }), kFileNotFound) << name;
    EXPECT_FALSE(files_.IsOpen(1)) << name;
    EXPECT_EQ(ErrorOf([&] { ReadFileBytes(name, 100); }), kFileNotFound) << name;
  }
}

// Lines longer than kLongestLine are cut, and the rest of the line is skipped up to its end. The
// 100000 x's give back only their first kLongestLine bytes, and the next read gets "next".
TEST_F(FilesTest, AnOverlongLineKeepsItsFirst32767Bytes) {
  // Lines longer than a read block, a CR LF split between two blocks, and a long quoted field.
  const std::string long_line(100000, 'x');
  const std::string split_end = std::string(65535, 'y') + "\r\n";
  WriteFile("long.txt", long_line + "\r\n" + "next\r\n" + split_end + "after\r\n\"" + long_line + "\",5\r\n");
  files_.Open(1, "long.txt", FileMode::kInput);
  EXPECT_EQ(files_.ReadLine(1), std::string(kLongestLine, 'x'));
  EXPECT_EQ(files_.ReadLine(1), "next");
  // The y line's CR LF is found even though it falls across two blocks; otherwise an empty line
  // would come before "after".
  EXPECT_EQ(files_.ReadLine(1), std::string(kLongestLine, 'y'));
  EXPECT_EQ(files_.ReadLine(1), "after");
  // A quoted field is cut the same way, and the comma after its closing quote still ends it, so
  // "5" follows.
  EXPECT_EQ(files_.ReadField(1), std::string(kLongestLine, 'x'));
  EXPECT_EQ(files_.ReadField(1), "5");
  EXPECT_TRUE(files_.AtEnd(1));
}

// Every line reads "<program>: error N (message): subject". The subject is the name as the program
// wrote it, backslashes included; a printer port adds its device in parentheses, and a slot shows
// as #N.
TEST_F(FilesTest, FailuresNameWhatTheyConcern) {
  WriteFile("data.txt", "one\r\n");
  // With P101_LPT2 unset, LPT2: goes to its default device, which the failure line names.
  unsetenv("P101_LPT2");
  struct Case {
    const char* name;
    std::function<void(Files&)> act;
    std::string line;
  } cases[] = {
      {"missing file, named as written", [](Files& f) { f.Open(1, "form\\p101.frm", FileMode::kInput); },
       "TERVALO: error 76 (Path not found): form\\p101.frm"},
      {"printer port and its device", [](Files& f) { f.Open(4, "LPT2:", FileMode::kOutput); },
       "TERVALO: error 53 (File not found): LPT2: (/dev/lp1)"},
      {"slot not open", [](Files& f) { f.WriteLine(3, "x"); },
       "TERVALO: error 52 (Bad file name or number): #3"},
      {"reading past the end",
       [](Files& f) { f.Open(1, "data.txt", FileMode::kInput), f.ReadLine(1), f.ReadLine(1); },
       "TERVALO: error 62 (Input past end of file): data.txt"},
      {"no pattern match", [](Files&) { ListFiles("*.TXT2"); }, "TERVALO: error 53 (File not found): *.TXT2"},
  };
  for (const Case& c : cases) {
    Files files;
    std::string line;
    try {
      c.act(files);
    } catch (const RuntimeError& failure) {
      line = FailureLine("TERVALO", failure);
    }
    EXPECT_EQ(line, c.line) << c.name;
  }
  // Without a subject the line ends after the message, and a number that has no message of its own
  // gets "Unprintable error".
  EXPECT_EQ(FailureLine("translator", RuntimeError{9}), "translator: error 9 (Subscript out of range)");
  EXPECT_EQ(FailureLine("TERVALO", RuntimeError{99, "x"}), "TERVALO: error 99 (Unprintable error): x");
}

// A failure line is one line of UTF-8 whatever the name holds: control characters (C0 and C1)
// escaped, code page 437 bytes as their glyphs, UTF-8 (a path from the environment, a key's
// glyph) as it is.
TEST(FailureLines, SubjectsAreOneLineOfUtf8) {
  // Only the subject varies between cases; each is placed in a file-not-found failure so the rest
  // of the line stays fixed.
  struct Case {
    std::string subject, written;
  } cases[] = {
      {"p101\ntape.prn", "p101\\x0Atape.prn"},
      {"a\tb\r\x7F", "a\\x09b\\x0D\\x7F"},
      {"form\\p101.frm", "form\\p101.frm"},
      {"\x82t\x82.TXT", "\u00e9t\u00e9.TXT"},
      {"LPT1: (/home/jos\u00e9/fifo)", "LPT1: (/home/jos\u00e9/fifo)"},
      {"step 3, key \u2193", "step 3, key \u2193"},
      {"\x80\xE2\x86", "\u00c7\u0393\u00e5"},         // a stray continuation, a cut sequence
      {"\xC0\xAF", "\u2514\u00bb"},                   // an overlong form is no UTF-8
      {"a\u0085b\u0080\u009F", "a\\x85b\\x80\\x9F"},  // C1 controls
      {"\u00A0\u00FF", "\u00A0\u00FF"},               // the letters and signs after them
      {"\x85\x9F", "\u00e0\u0192"},                   // code page 437 letters, no controls there
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureLine("TERVALO", RuntimeError{kFileNotFound, c.subject}),
              "TERVALO: error 53 (File not found): " + c.written)
        << c.subject;
  }
}

// The same failure again and again (a full disk under a held key) is written once; the next
// different line, or the end of the log, says how many were left out.
TEST(FailureLines, ARepeatedLineIsWrittenOnceAndCounted) {
  // Three reports of `full` give one line plus "2 more times"; the last two give one line plus the
  // singular "1 more time".
  const RuntimeError full{kDiskFull, "p101dbg.prn"};
  const RuntimeError missing{kFileNotFound, "schede\\p101card.007"};
  testing::internal::CaptureStderr();
  {
    // The log writes the count still pending when it ends, so it must go out of scope before
    // stderr is read.
    FailureLog log("TERVALO");
    for (int i = 0; i < 3; ++i) log.Report(full);
    log.Report(missing);
    log.Report(full);
    log.Report(full);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "TERVALO: error 61 (Disk full): p101dbg.prn\n"
            "TERVALO: the failure above came 2 more times (left out)\n"
            "TERVALO: error 53 (File not found): schede\\p101card.007\n"
            "TERVALO: error 61 (Disk full): p101dbg.prn\n"
            "TERVALO: the failure above came 1 more time (left out)\n");
}

// A FIFO (a print script's) as an output: with no reader it fails at once instead of waiting in
// open; with one it takes whole lines; a reader that stops reading times the write out, and one
// that is gone makes it fail without ending the process.
TEST_F(FilesTest, AFifoOutputNeverBlocksNorEndsTheProgram) {
  // P101_LPT1 names the FIFO, so LPT1: and the plain name reach the same pipe, and all three fail
  // while no reader exists.
  ASSERT_EQ(mkfifo("p101tape.prn", 0644), 0);
  ASSERT_EQ(setenv("P101_LPT1", "p101tape.prn", 1), 0);
  EXPECT_EQ(ErrorOf([&] { files_.Open(2, "p101tape.prn", FileMode::kAppend); }), kDeviceUnavailable);
  EXPECT_EQ(ErrorOf([&] { files_.Open(4, "LPT1:", FileMode::kOutput); }), kDeviceUnavailable);
  EXPECT_EQ(ErrorOf([&] { WriteHeldFile("p101tape.prn", "screen"); }), kDeviceUnavailable);

  // O_NONBLOCK lets the reader open without waiting for a writer.
  const int reader = open("p101tape.prn", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  files_.Open(4, "LPT1:", FileMode::kOutput);
  files_.WriteLine(4, "   12.5 +");
  char taken[64] = {};
  // Nine characters plus CR LF make the 11 bytes.
  EXPECT_EQ(read(reader, taken, sizeof taken), 11);
  EXPECT_EQ(std::string(taken, 11), "   12.5 +\r\n");

  // The reader stops reading: the pipe fills up, and the next line waits a while (shortened here),
  // then fails.
  const platform_test::ScopedSetting patience(OutputPatience, std::chrono::milliseconds(100));
  // A second, nonblocking writer fills the pipe in 4096-byte blocks until write fails with EAGAIN,
  // leaving no room for the next line; the setting above shortens the wait to 100 ms for this
  // scope.
  const int filler = open("p101tape.prn", O_WRONLY | O_NONBLOCK);
  ASSERT_GE(filler, 0);
  const std::string block(4096, 'x');
  while (write(filler, block.data(), block.size()) > 0) {
  }
  EXPECT_EQ(errno, EAGAIN);
  close(filler);
  EXPECT_EQ(ErrorOf([&] { files_.WriteLine(4, "   3 x"); }), kDeviceTimeout);

  close(reader);
  EXPECT_EQ(ErrorOf([&] { files_.WriteLine(4, "   3 x"); }), kDeviceIoError);
  unsetenv("P101_LPT1");
}

// A full disk: the line that does not fit leaves no part of itself behind, and once there is
// room again the next line starts on a line of its own.
TEST_F(FilesTest, ALineIsWrittenWholeOrNotAtAll) {
  // Each mode starts with no file, then writes one 30-byte line.
  const std::string line(28, '7');  // 30 bytes with CR LF
  for (FileMode mode : {FileMode::kAppend, FileMode::kOutput}) {
    Files files;
    files.Open(2, "p101tape.prn", mode);
    files.WriteLine(2, line);
    {
      // Within this scope the file may grow to 45 bytes. The second line would end at byte 60, so
      // it fails rather than leave 15 bytes of itself behind.
      test_support::FileSizeLimit limit(45);
      EXPECT_EQ(ErrorOf([&] { files.WriteLine(2, line); }), kDiskFull);
    }
    EXPECT_EQ(ReadFile("p101tape.prn"), line + "\r\n");
    files.WriteLine(2, "next");
    // The line after the failure follows the first line's CR LF directly, with no fragment between
    // them.
    EXPECT_EQ(ReadFile("p101tape.prn"), line + "\r\nnext\r\n");
    files.Close(2);
    // Removed so that the next mode again starts with no file.
    std::filesystem::remove("p101tape.prn");
  }
}

TEST_F(FilesTest, AFailedReplacementLeavesTheOldFileWhole) {
  WriteFile("p101.inf", " 2 \r\nOFF\r\nOFF\r\nUNLOCK\r\n");
  {
    // The 8-byte limit is below the size of the new text, so the replacement fails as a full disk.
    test_support::FileSizeLimit limit(8);
    EXPECT_EQ(ErrorOf([&] { ReplaceFile("p101.inf", " 3 \r\nON\r\nON\r\nLOCK\r\n"); }), kDiskFull);
  }
  EXPECT_EQ(ReadFile("p101.inf"), " 2 \r\nOFF\r\nOFF\r\nUNLOCK\r\n");
  // One entry means the new file was removed after the failure.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1) << "no new file left behind";

  chmod("p101.inf", 0640);
  // Replaced through an upper-case name: the file keeps both its lower-case name and its mode
  // 0640.
  ReplaceFile("P101.INF", " 3 \r\n");
  EXPECT_EQ(ReadFile("p101.inf"), " 3 \r\n");
  EXPECT_EQ(std::filesystem::status("p101.inf").permissions(), std::filesystem::perms::owner_read |
                                                                   std::filesystem::perms::owner_write |
                                                                   std::filesystem::perms::group_read);
  EXPECT_EQ(ErrorOf([] { ReplaceFile("nodir\\p101.inf", ""); }), kPathNotFound);
}

// Names under the directory (recursively) that a replacement was written to.
std::vector<std::string> ReplacementsUnder(const std::filesystem::path& directory) {
  // Collects every path below the directory whose file name contains ".new-", the part a
  // replacement's file name carries, as the inotify test shows.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    if (entry.path().filename().string().find(".new-") != std::string::npos) names.push_back(entry.path());
  }
  return names;
}

// A configuration file kept as a link by a dotfile manager: the link stays, its target (at the end
// of a chain, or still to be made) takes the bytes, and nothing is left beside either.
TEST_F(FilesTest, AReplacedLinkStaysALinkAndItsTargetTakesTheBytes) {
  // The fifth case runs in case4, counted from 0 below, so its absolute link points into that
  // case's own store.
  const std::string absolute = (directory_ / "case4" / "store" / "absolute.inf").string();
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link, the text it holds
    std::string target;                                      // the file that takes the bytes
    bool target_exists;
  } cases[] = {
      {"link into another directory", {{"p101.inf", "dotfiles/p101.inf"}}, "dotfiles/p101.inf", true},
      {"chain of links", {{"p101.inf", "a.inf"}, {"a.inf", "dotfiles/b.inf"}}, "dotfiles/b.inf", true},
      {"relative to the link's own directory",
       {{"p101.inf", "dotfiles/c.inf"}, {"dotfiles/c.inf", "../store/real.inf"}},
       "store/real.inf",
       true},
      {"dangling link", {{"p101.inf", "dotfiles/new.inf"}}, "dotfiles/new.inf", false},
      {"absolute link", {{"p101.inf", absolute}}, "store/absolute.inf", true},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own directory tree, so links and leftovers of one case cannot mix with
    // another's.
    const std::filesystem::path root = "case" + std::to_string(number++);
    std::filesystem::create_directories(root / "dotfiles");
    std::filesystem::create_directories(root / "store");
    if (c.target_exists) WriteFile(root / c.target, " 2 \r\n");
    for (const auto& [link, text] : c.links) std::filesystem::create_symlink(text, root / link);

    // The replacement goes through the first link; afterwards every link must still be a link
    // holding its original text.
    ReplaceFile((root / "p101.inf").string(), " 7 \r\n");
    EXPECT_EQ(ReadFile(root / c.target), " 7 \r\n");
    for (const auto& [link, text] : c.links) {
      ASSERT_TRUE(std::filesystem::is_symlink(root / link)) << link;
      EXPECT_EQ(std::filesystem::read_symlink(root / link), text) << link;
    }
    EXPECT_EQ(ReplacementsUnder(root), std::vector<std::string>{});
  }

  std::filesystem::create_symlink("loop-b.inf", "loop-a.inf");
  std::filesystem::create_symlink("loop-a.inf", "loop-b.inf");
  // Two links that point at each other lead to no file: the replacement is refused, and the links
  // stay as they were.
  EXPECT_EQ(ErrorOf([] { ReplaceFile("loop-a.inf", ""); }), kPathFileAccessError);
  EXPECT_EQ(std::filesystem::read_symlink("loop-a.inf"), "loop-b.inf");
}

TEST_F(FilesTest, AReplacedFileKeepsItsPermissionsAndOwner) {
  using std::filesystem::perms;
  // Each mode must survive the replacement unchanged, including group, other and execute bits.
  for (perms mode : {perms(0600), perms(0640), perms(0664), perms(0604), perms(0755)}) {
    WriteFile("p101.inf", "old");
    std::filesystem::permissions("p101.inf", mode);
    ReplaceFile("p101.inf", "new");
    EXPECT_EQ(ReadFile("p101.inf"), "new");
    EXPECT_EQ(std::filesystem::status("p101.inf").permissions(), mode) << std::oct << static_cast<int>(mode);
  }

  // umask can only be read by setting it, so 022 is set and the old mask put back at once. A new
  // file gets 0644 without the mask's bits: 0644 under 022, 0600 under 077.
  const mode_t mask = umask(022);
  umask(mask);
  ReplaceFile("fresh.inf", "new");
  EXPECT_EQ(std::filesystem::status("fresh.inf").permissions(), perms(0644 & ~mask)) << "a new file";

  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  // 65534 is a user and group other than root; the replacement must give the file back to them.
  ASSERT_EQ(chown("p101.inf", 65534, 65534), 0);
  ReplaceFile("p101.inf", "again");
  struct stat info {};
  ASSERT_EQ(stat("p101.inf", &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
}

// Run as a user whom permissions bind, since root writes read-only files and directories alike.
TEST_F(FilesTest, PermissionsDecideBetweenReplacingWritingInPlaceAndRefusing) {
  using std::filesystem::perms;
  // old_bytes is 23 bytes and new_bytes 40, so the 30-byte limit of the in-place case holds the
  // old text but not the new.
  const std::string old_bytes = " 2 \r\nOFF\r\nOFF\r\nUNLOCK\r\n";
  const std::string new_bytes = " 12 \r\nON\r\nON\r\nLOCK\r\n" + std::string(20, 'x');
  struct Case {
    const char* name;
    std::optional<perms> file;  // none: no file
    perms directory;
    rlim_t size_limit;  // 0: none
    int error;
    bool same_file;  // the file is still the old inode (written in place or untouched)
  } cases[] = {
      {"writable file, writable directory", perms(0644), perms(0755), 0, 0, false},
      {"read-only file", perms(0444), perms(0755), 0, kPathFileAccessError, true},
      {"read-only file in a read-only directory", perms(0444), perms(0555), 0, kPathFileAccessError, true},
      {"writable file in a read-only directory", perms(0640), perms(0555), 0, 0, true},
      {"in place with no room for the new bytes", perms(0644), perms(0555), 30, kDiskFull, true},
      {"no file in a read-only directory", std::nullopt, perms(0555), 0, kPathFileAccessError, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::create_directory("conf");
    if (c.file) WriteFile("conf/p101.inf", old_bytes);
    // The lambda runs as a user without privileges. It returns 1 when any expectation in it failed
    // and 0 otherwise; the expectations are also checked here through the returned code.
    const int result = test_support::RunUnprivileged(directory_, [&] {
      if (c.file) std::filesystem::permissions("conf/p101.inf", *c.file);
      std::filesystem::permissions("conf", c.directory);
      struct stat before {};
      stat("conf/p101.inf", &before);
      int error = 0;
      {
        std::optional<test_support::FileSizeLimit> limit;
        if (c.size_limit != 0) limit.emplace(c.size_limit);
        error = ErrorOf([&] { ReplaceFile("conf\\P101.INF", new_bytes); });
      }
      EXPECT_EQ(error, c.error);
      struct stat after {};
      const bool exists = stat("conf/p101.inf", &after) == 0;
      EXPECT_EQ(exists, c.file.has_value());
      if (exists) {
        EXPECT_EQ(ReadFile("conf/p101.inf"), c.error == 0 ? new_bytes : old_bytes);
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
        EXPECT_EQ(after.st_ino == before.st_ino, c.same_file);
      }
      // A single entry means no replacement file was left beside the file, and no entry means none
      // was created.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator("conf"), {}), exists ? 1 : 0);
      return testing::Test::HasFailure() ? 1 : 0;
    });
    if (result == test_support::kNoUnprivilegedUser) GTEST_SKIP() << "no user without privileges to test as";
    EXPECT_EQ(result, 0);
    // The directory's owner bits are restored so that remove_all can delete it before the next
    // case.
    std::filesystem::permissions("conf", perms::owner_all);
    std::filesystem::remove_all("conf");
  }
}

// The mode decides, for every user (root may write any file, but a file without a write bit is
// kept as it is); a file with a write bit for anyone is replaced as far as the user may.
TEST_F(FilesTest, AFileWithoutAWriteBitIsKeptForEveryUser) {
  using std::filesystem::perms;
  const std::string old_bytes = " 2 \r\nOFF\r\nOFF\r\nUNLOCK\r\n";
  // None of these modes has a write bit for anyone, so the file is refused even to root, and it
  // keeps its inode and bytes with nothing left beside it.
  for (perms mode : {perms(0444), perms(0400), perms(0555)}) {
    WriteFile("p101.inf", old_bytes);
    std::filesystem::permissions("p101.inf", mode);
    struct stat before {};
    ASSERT_EQ(stat("p101.inf", &before), 0);
    EXPECT_EQ(ErrorOf([] { ReplaceFile("p101.inf", " 3 \r\n"); }), kPathFileAccessError)
        << std::oct << static_cast<int>(mode);
    struct stat after {};
    ASSERT_EQ(stat("p101.inf", &after), 0);
    EXPECT_EQ(ReadFile("p101.inf"), old_bytes);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
    std::filesystem::remove("p101.inf");
  }
  if (geteuid() != 0) GTEST_SKIP() << "only root may write a file whose owner may not";
  WriteFile("p101.inf", old_bytes);
  // 0464 has a write bit only for the group; root replaces the file, and the mode stays 0464.
  std::filesystem::permissions("p101.inf", perms(0464));
  ReplaceFile("p101.inf", " 3 \r\n");
  EXPECT_EQ(ReadFile("p101.inf"), " 3 \r\n");
  EXPECT_EQ(std::filesystem::status("p101.inf").permissions(), perms(0464));
}

// A file system with no inode left takes no new file, and one with no block left no new bytes; the
// configuration is then written in place, where its old blocks hold the new text. What needs more
// room fails as a full disk and leaves the old text whole. Real small file systems (tmpfs).
TEST_F(FilesTest, ANewFileWithoutRoomGivesWayToAWriteInPlace) {
  // 64 KiB and 16 inodes are small enough to use up. In each case the file keeps its inode,
  // because only a write in place is left.
  const std::string old_bytes = " 2 \r\nOFF\r\nOFF\r\nUNLOCK\r\n";
  struct Case {
    const char* name;
    bool no_inode, no_block;
    std::string new_bytes;
    int error;
  } cases[] = {
      {"no inode left", true, false, " 3 \r\nON\r\nON\r\nLOCK\r\n", 0},
      {"no block left", false, true, " 12 \r\nOFF\r\nOFF\r\nUNLOCK\r\n", 0},
      {"no inode, no block, a longer text", true, true,
       " 3 \r\nON\r\nON\r\n" + std::string(5000, 'L') + "\r\n", kDiskFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case mounts a fresh file system, so space or inodes used up in one case are back for
    // the next.
    test_support::SmallFileSystem disk(directory_ / "disk", "size=64k,nr_inodes=16");
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    WriteFile("disk/p101.inf", old_bytes);
    struct stat before {};
    ASSERT_EQ(stat("disk/p101.inf", &before), 0);
    if (c.no_block) disk.UseUpSpace();
    if (c.no_inode) {
      ASSERT_GT(disk.UseUpInodes(), 0);
    }
    // A new file must fail here, or the case would not test a full disk.
    ASSERT_NE(ErrorOf([] { WriteHeldFile("disk\\probe", "x"); }), 0) << "the disk is not full";

    EXPECT_EQ(ErrorOf([&] { ReplaceFile("disk\\p101.inf", c.new_bytes); }), c.error);
    EXPECT_EQ(ReadFile("disk/p101.inf"), c.error == 0 ? c.new_bytes : old_bytes);
    struct stat after {};
    ASSERT_EQ(stat("disk/p101.inf", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
    for (const auto& entry : std::filesystem::directory_iterator("disk")) {
      EXPECT_FALSE(entry.path().filename().string().starts_with("p101.inf.new-")) << entry.path();
    }
  }
}

// Syncs and truncations that fail as on a failing disk, a rename without room (injected: no real
// disk fails on demand).
// A write in place that fails puts the whole old text back, however much shorter the new one
// is; where even that fails, the failure says the file is left partly written. Once the new file
// is renamed into place, a directory that cannot be synced is no failure: the settings are there.
TEST_F(FilesTest, AFailedWriteSaysTruthfullyWhatIsOnDisk) {
  using std::filesystem::perms;
  using test_support::FileCall;
  // old_bytes is 23 bytes, shorter 19 and longer 59. When no truncation works, restoring the old
  // text over longer leaves the 23 old bytes followed by bytes 23 to 58 of longer: 59 bytes in
  // all.
  const std::string old_bytes = " 2 \r\nOFF\r\nOFF\r\nUNLOCK\r\n";
  const std::string shorter = " 3 \r\nON\r\nON\r\nLOCK\r\n";
  const std::string longer = " 3 \r\nON\r\nON\r\nLOCK\r\n" + std::string(40, 'x');
  const std::string conf = (directory_ / "conf").string();
  const std::string file = conf + "/p101.inf";
  struct Case {
    const char* name;
    perms directory;  // 0555: takes no new file, so the file is written in place
    std::string new_bytes;
    std::vector<test_support::InjectedFailure> failures;
    int error;
    std::string subject;
    std::string bytes;  // what the file holds afterwards
  } cases[] = {
      {"in place, its sync fails",
       perms(0555),
       shorter,
       {{FileCall::kSync, file, 1}},
       kDeviceIoError,
       "conf\\p101.inf",
       old_bytes},
      {"in place, every sync fails",
       perms(0555),
       shorter,
       {{FileCall::kSync, file}},
       kDeviceIoError,
       "conf\\p101.inf (left partly written)",
       old_bytes},
      {"in place, no truncation works",
       perms(0555),
       longer,
       {{FileCall::kTruncate, file}},
       kDeviceIoError,
       "conf\\p101.inf (left partly written)",
       old_bytes + longer.substr(old_bytes.size())},
      {"the new file's sync fails",
       perms(0755),
       shorter,
       {{FileCall::kSync, file + ".new-", 1000000, true}},
       kDeviceIoError,
       "conf\\p101.inf",
       old_bytes},
      {"the directory's sync fails", perms(0755), shorter, {{FileCall::kSync, conf}}, 0, "", shorter},
      {"the rename finds no room, so the file is written in place",
       perms(0755),
       shorter,
       {{.call = FileCall::kRename, .path = file, .error = ENOSPC}},
       0,
       "",
       shorter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::create_directory("conf");
    WriteFile("conf/p101.inf", old_bytes);
    // The lambda returns 2 when the failing calls cannot be installed, 1 when an expectation
    // failed and 0 otherwise.
    const int result = test_support::RunUnprivileged(directory_, [&] {
      std::filesystem::permissions("conf", c.directory);
      test_support::FailingCalls failing(c.failures);
      if (!failing.Installed()) return 2;
      // Starts as number 0 with no subject, which is what a replacement that throws nothing is
      // compared as.
      RuntimeError failure{0};
      try {
        ReplaceFile("conf\\p101.inf", c.new_bytes);
      } catch (const RuntimeError& caught) {
        failure = caught;
      }
      EXPECT_GT(failing.Failed(), 0) << "the fault was not injected";
      EXPECT_EQ(failure.number, c.error);
      EXPECT_EQ(failure.subject, c.subject);
      EXPECT_EQ(ReadFile("conf/p101.inf"), c.bytes);
      // One entry means that no new file is left beside the configuration after a failure.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator("conf"), {}), 1);
      return testing::Test::HasFailure() ? 1 : 0;
    });
    if (result == test_support::kNoUnprivilegedUser) GTEST_SKIP() << "no user without privileges to test as";
    if (result == 2) GTEST_SKIP() << "the kernel takes no seccomp filter here";
    EXPECT_EQ(result, 0);
    std::filesystem::permissions("conf", perms::owner_all);
    std::filesystem::remove_all("conf");
  }
}

// A run killed while it replaced a file leaves its new file behind; the next start-up removes it,
// and only it: names that merely look alike, and what is no regular file, stay.
TEST_F(FilesTest, LeftoversOfAReplacementAndNothingElseAreRemoved) {
  // Watches the directory for created names in order to learn the name a real replacement writes
  // to, which a later part of the test uses as a leftover.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, ".", IN_CREATE), 0);
  WriteFile("p101.inf", "old");
  ReplaceFile("p101.inf", "new");
  std::vector<std::string> created;
  alignas(inotify_event) char events[4096];
  // The descriptor is nonblocking, so the loop stops when read finds no more events. Each record
  // is an inotify_event header followed by len bytes of name.
  for (ssize_t got; (got = read(watch, events, sizeof events)) > 0;) {
    for (char* at = events; at < events + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (event->len > 0) created.emplace_back(event->name);
      at += sizeof(inotify_event) + event->len;
    }
  }
  close(watch);
  ASSERT_EQ(created.size(), 2u);  // the file itself, then its replacement
  const std::string killed_run = created[1];
  ASSERT_TRUE(killed_run.starts_with("p101.inf.new-")) << killed_run;

  std::filesystem::create_directories("dotfiles");
  std::filesystem::create_directories("store");
  std::filesystem::remove("p101.inf");
  std::filesystem::create_symlink("dotfiles/p101.inf", "p101.inf");
  // p101.inf leads through dotfiles/p101.inf to store/real.inf, so leftovers are looked for beside
  // that final target.
  std::filesystem::create_symlink("../store/real.inf", "dotfiles/p101.inf");
  // Removed: regular files named after the target, then ".new-" and six letters or digits. Kept:
  // five or seven characters, a dot among the six, other suffixes or base names, and names beside
  // a link instead of beside the target.
  const std::vector<std::string> removed = {"store/real.inf.new-Ab3dE9", "store/real.inf.new-000000"};
  const std::vector<std::string> kept = {
      killed_run,  // beside the link, not its target
      "store/real.inf",
      "store/real.inf.new-Ab3dE",
      "store/real.inf.new-Ab3dE9x",
      "store/real.inf.new-Ab3d.9",
      "store/real.inf.backup",
      "store/real.inf.old-Ab3dE9",
      "store/xreal.inf.new-Ab3dE9",
      "dotfiles/p101.inf.new-Ab3dE9",
  };
  for (const std::string& name : removed) WriteFile(name, "");
  for (const std::string& name : kept) WriteFile(name, "");
  std::filesystem::create_directory("store/real.inf.new-Dir123");
  std::filesystem::create_symlink("real.inf", "store/real.inf.new-Lnk123");

  // The upper-case name resolves to p101.inf, as any name does.
  RemoveReplacementLeftovers("P101.INF");
  for (const std::string& name : removed) EXPECT_FALSE(std::filesystem::exists(name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(name)) << name;
  EXPECT_TRUE(std::filesystem::is_directory("store/real.inf.new-Dir123"));
  EXPECT_TRUE(std::filesystem::is_symlink("store/real.inf.new-Lnk123"));

  std::filesystem::remove("p101.inf");
  WriteFile(killed_run, "");
  // Once the name is a plain file again, its own leftover sits beside it and is removed.
  RemoveReplacementLeftovers("p101.inf");
  EXPECT_FALSE(std::filesystem::exists(killed_run)) << "the name a replacement is written under";
}

// Append keeps the old text and puts each line on disk at once. Output empties the file, even when
// nothing is written before it is closed, and append creates a missing file.
TEST_F(FilesTest, OutputEmptiesAppendKeepsAndLinesEndInCrLf) {
  WriteFile("p101tape.prn", "old\r\n");
  files_.Open(2, "p101tape.prn", FileMode::kAppend);
  files_.WriteLine(2, "   12.5 +");
  EXPECT_EQ(ReadFile("p101tape.prn"), "old\r\n   12.5 +\r\n") << "a line is on disk before the file closes";
  files_.Close(2);

  files_.Open(1, "p101.inf", FileMode::kOutput);
  files_.WriteLine(1, "2");
  files_.WriteLine(1, "");
  files_.Close(1);
  EXPECT_EQ(ReadFile("p101.inf"), "2\r\n\r\n");
  files_.Open(1, "p101.inf", FileMode::kOutput);
  files_.Close(1);
  EXPECT_EQ(ReadFile("p101.inf"), "");

  files_.Open(3, "created.prn", FileMode::kAppend);
  files_.WriteLine(3, "Errore: 2 ");
  EXPECT_EQ(ReadFile("created.prn"), "Errore: 2 \r\n");
}

TEST_F(FilesTest, ReadsLinesFieldsAndTheEnd) {
  WriteFile("schede/p101card.001", "A+\r\nB/x\r\n 1\r\n  \"-2.5\" , 3\r\n");
  files_.Open(1, "schede\\p101card.001", FileMode::kInput);
  EXPECT_FALSE(files_.AtEnd(1));
  EXPECT_EQ(files_.ReadLine(1), "A+");
  EXPECT_EQ(files_.ReadLine(1), "B/x");
  // Fields continue where the line reads stopped, and a quoted field keeps its inner text without
  // the blanks around the quotes.
  EXPECT_EQ(files_.ReadField(1), "1");
  EXPECT_EQ(files_.ReadField(1), "-2.5");
  EXPECT_EQ(files_.ReadField(1), "3");
  EXPECT_TRUE(files_.AtEnd(1));
  EXPECT_EQ(ErrorOf([&] { files_.ReadField(1); }), kInputPastEnd);
}

TEST_F(FilesTest, CloseSeveralOrAll) {
  files_.Open(1, "a", FileMode::kOutput);
  files_.Open(2, "b", FileMode::kOutput);
  files_.Open(3, "c", FileMode::kOutput);
  // Slot 7 is not open, and closing it in the list is no failure.
  files_.Close({1, 3, 7});
  EXPECT_FALSE(files_.IsOpen(1));
  EXPECT_TRUE(files_.IsOpen(2));
  EXPECT_FALSE(files_.IsOpen(3));
  files_.Open(1, "a", FileMode::kOutput);
  files_.CloseAll();
  EXPECT_FALSE(files_.IsOpen(1));
  EXPECT_FALSE(files_.IsOpen(2));
  files_.Open(2, "b", FileMode::kOutput);  // the slot is free again
}

// Each component is matched without regard to case. An exact spelling is chosen first; otherwise
// the first name in byte order, so "Data.txt" wins over "data.txt" because 'D' comes before 'd'.
// Components that do not exist keep their spelling from there on, and an empty name stays empty.
TEST_F(FilesTest, NamesMatchCaseInsensitivelyComponentByComponent) {
  WriteFile("schede/p101card.001", "card");
  WriteFile("schede/index", "");
  WriteFile("Data.txt", "");
  WriteFile("data.txt", "");
  std::filesystem::create_directory("form");
  struct Case {
    const char* name;
    const char* path;
  } cases[] = {
      {"schede\\p101card.001", "schede/p101card.001"},
      {"SCHEDE\\P101CARD.001", "schede/p101card.001"},
      {"Schede/Index", "schede/index"},
      {"data.txt", "data.txt"},             // the exact spelling wins
      {"DATA.TXT", "Data.txt"},             // else the first in byte order
      {"FORM\\p101.frm", "form/p101.frm"},  // a missing last component keeps its spelling
      {"NODIR\\X\\y", "NODIR/X/y"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolvePath(c.name), c.path) << c.name;

  files_.Open(1, "SCHEDE\\P101CARD.001", FileMode::kInput);
  EXPECT_EQ(files_.ReadLine(1), "card");
  files_.Open(2, "FORM\\NEW.BAS", FileMode::kOutput);
  files_.WriteLine(2, "x");
  EXPECT_EQ(ReadFile("form/NEW.BAS"), "x\r\n");
  WriteFile("prog.bas", "old");
  files_.Open(3, "PROG.BAS", FileMode::kOutput);
  files_.Close(3);
  // An existing file of another case is written to, and no second file is made.
  EXPECT_EQ(ReadFile("prog.bas"), "") << "an existing file of another case is replaced, not doubled";
  EXPECT_FALSE(std::filesystem::exists("PROG.BAS"));
}

// Patterns match without regard to case and may match directories. Results are sorted in byte
// order, so upper case comes first, and are given without their directory part. A pattern that
// matches nothing fails as file not found, and a missing directory fails as path not found.
TEST_F(FilesTest, ListingByPattern) {
  for (const char* name : {"a.txt", "B.TXT", "c.bas", "notes.txt.bak", "schede/x.txt"}) WriteFile(name, "");
  std::filesystem::create_directory("dir.txt");
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  } cases[] = {
      {"*.TXT", {"B.TXT", "a.txt", "dir.txt"}},
      {"?.bas", {"c.bas"}},
      {"*.t*", {"B.TXT", "a.txt", "dir.txt", "notes.txt.bak"}},
      {"SCHEDE\\*", {"x.txt"}},
      {"*", {"B.TXT", "a.txt", "c.bas", "dir.txt", "notes.txt.bak", "schede"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ListFiles(c.pattern), c.names) << c.pattern;
  EXPECT_EQ(ErrorOf([] { ListFiles("*.xyz"); }), kFileNotFound);
  EXPECT_EQ(ErrorOf([] { ListFiles("nodir\\*.txt"); }), kPathNotFound);
}

TEST_F(FilesTest, DeleteRemovesTheFileFoundByAnyCase) {
  WriteFile("p101.$$$", "x");
  // The file is found by its name in any case, and the $ characters are matched literally.
  DeleteFile("P101.$$$");
  EXPECT_FALSE(std::filesystem::exists("p101.$$$"));
}

class PrinterTest : public FilesTest {
 protected:
  // Unset after each test so that one test's device variable cannot reach the next.
  void TearDown() override {
    unsetenv("P101_LPT2");
    FilesTest::TearDown();
  }
};

TEST_F(PrinterTest, PortWritesToTheFileNamedByItsVariable) {
  std::string target = (directory_ / "printer.out").string();
  setenv("P101_LPT2", target.c_str(), 1);
  // Port names match in any case but need their colon, and LPT4: maps to no device.
  EXPECT_EQ(PrinterDevice("lpt2:"), target);
  EXPECT_EQ(PrinterDevice("LPT4:"), "");
  EXPECT_EQ(PrinterDevice("LPT2"), "");
  files_.Open(4, "lpt2:", FileMode::kOutput);
  files_.WriteLine(4, "        12 +");
  EXPECT_EQ(ReadFile(target), "        12 +\r\n");
}

TEST_F(PrinterTest, DefaultDeviceIsTheParallelPortAndNeverCreated) {
  unsetenv("P101_LPT2");
  EXPECT_EQ(PrinterDevice("LPT2:"), "/dev/lp1");
  // The rest holds only where no parallel port exists; opening the port must then fail without
  // creating the device file.
  if (std::filesystem::exists("/dev/lp1")) GTEST_SKIP() << "a real parallel port is present";
  EXPECT_EQ(ErrorOf([&] { files_.Open(4, "LPT2:", FileMode::kOutput); }), kFileNotFound);
  EXPECT_FALSE(std::filesystem::exists("/dev/lp1"));
}

}  // namespace
}  // namespace platform
