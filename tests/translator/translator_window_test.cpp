// The real translator in a window under Xvfb, worked with the keyboard as a person does: a listing
// name typed in lower case, and in further runs "*", a missing name and an empty answer. Each run
// keeps a screenshot of its screens in TRANSLATOR_SCREENS.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/text/text_page.h"
#include "support/files.h"
#include "window_test_support.h"

namespace {

using namespace window_test;
using platform::Rgb;
using test_support::ReadFile;
using test_support::WriteFile;

constexpr char kTitle[] = "P101 TO QBASIC TRANSLATOR for KUMBRA";

Rgb Colour(int number) {
  return platform::EgaRgb(platform::DefaultPalette()[static_cast<std::size_t>(number)]);
}

class TranslatorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::CopyTranslatorData(dir_.Path());
    WriteFile(dir_.Path() / "PROG.TXT", "A/\x18\r\nR+\r\nR/x\r\nD\x18\r\nB\x18\r\n#INPUT\r\nQ\r\nB\x04\r\n");
    std::filesystem::create_directories(TRANSLATOR_SCREENS);
  }

  // Starts the translator, through the command words of the wrapper (such as prlimit's) when
  // given, its standard error to errors_; returns once its window is there.
  void Launch(std::vector<std::string> wrapper = {}) {
    wrapper.push_back(TRANSLATOR_BINARY);
    process_ = std::make_unique<Process>(
        wrapper, dir_.Path(), std::map<std::string, std::string>{{"ALSOFT_DRIVERS", "null"}}, errors_);
    // The window can be screenshot once it is mapped.
    window_ = std::stoul(
        RunCommand({"xdotool", "search", "--sync", "--onlyvisible", "--limit", "1", "--name", kTitle}));
    // Without a window manager the window stands at (-1, -1), partly off the screen, where it
    // cannot be screenshot; a window manager would have placed it.
    RunCommand({"xdotool", "windowmove", "--sync", std::to_string(window_), "0", "0"});
    RunCommand({"xdotool", "windowfocus", "--sync", std::to_string(window_)});
  }

  // Launch, then waits until the dialogue is up.
  void Start(std::vector<std::string> wrapper = {}) {
    Launch(std::move(wrapper));
    ASSERT_TRUE(DialogueShown()) << process_->Transcript();
  }

  // Whether the frame's blue fills the middle of the page, soon.
  bool DialogueShown() {
    return Eventually([&] { return CellIs(12, 40, Colour(1)); });
  }

  void TypeLine(const std::string& text) {
    if (!text.empty()) RunCommand({"xdotool", "type", "--delay", "30", text});
    RunCommand({"xdotool", "key", "Return"});
  }

  void Key() { RunCommand({"xdotool", "key", "space"}); }

  // Whether a pixel near the top-left corner of a cell (row and column from 1; 25 rows filling
  // the window) has the colour, within a small tolerance.
  bool CellIs(int row, int column, const Rgb& colour) {
    const Image image = Screenshot(window_);
    const int x = static_cast<int>((column - 1) * image.width / 80.0) + 1;
    const int y = static_cast<int>((row - 1) * image.height / 25.0) + 1;
    const Rgb& pixel = image.At(x, y);
    return std::abs(pixel.red - colour.red) + std::abs(pixel.green - colour.green) +
               std::abs(pixel.blue - colour.blue) <
           24;
  }

  void Shoot(const std::string& name) {
    SavePng(Screenshot(window_), std::filesystem::path(TRANSLATOR_SCREENS) / name);
  }

  // Answers the closing prompt (a key typed before it shows is discarded, so the key is typed
  // again until the program has ended) and returns the exit code.
  std::optional<int> Finish(const std::string& screenshot) {
    std::this_thread::sleep_for(500ms);
    Shoot(screenshot);
    for (int attempt = 0; attempt < 60; ++attempt) {
      if (std::optional<int> code = process_->Wait(0ms)) return code;
      try {
        Key();
      } catch (const std::runtime_error&) {
        // The window went away between the test and the key.
      }
      if (std::optional<int> code = process_->Wait(500ms)) return code;
    }
    return std::nullopt;
  }

  TempDirectory dir_;
  TempDirectory error_dir_{"p101-errors"};
  std::filesystem::path errors_ = error_dir_.Path() / "stderr.txt";
  std::unique_ptr<Process> process_;
  unsigned long window_ = 0;
};

TEST_F(TranslatorWindow, ListingNameTypedInLowerCaseIsTranslated) {
  Start();
  Shoot("1-dialogue.png");
  TypeLine("prog");
  const std::filesystem::path output = dir_.Path() / "PROG.BAS";
  const std::string second = ReadFile(dir_.Path() / "p101lib.002");
  ASSERT_TRUE(Eventually([&] { return ReadFile(output).ends_with(second); }));
  EXPECT_EQ(Finish("2-translated.png"), 0);

  const std::string first = ReadFile(dir_.Path() / "p101lib.001");
  const std::string text = ReadFile(output);
  ASSERT_TRUE(text.starts_with(first));
  const std::string body = text.substr(first.size(), text.find("\r\n\r\n", first.size()) + 4 - first.size());
  EXPECT_EQ(
      body,
      "\r\n:\r\n:\r\n:\r\n:M# = 26.4#\r\nCALL StoreWhole(B#, B$, B2#)\r\n:INPUT M#\r\nVoce non trovata!\r\n"
      "CALL PrintMasked(B$, \" B\")\r\n\r\n");
}

// `ulimit -f` before starting: the output that reaches the limit fails as a full disk (its signal
// would end the program mid-line); the translator beeps, clears and ends, the output in whole lines.
TEST_F(TranslatorWindow, AFileSizeLimitEndsTheTranslationWithWholeLines) {
  Start({"prlimit", "--fsize=1000", "--"});
  TypeLine("prog");
  EXPECT_EQ(Finish("2-size-limit.png"), 0);
  EXPECT_EQ(ReadFile(errors_), "translator: error 61 (Disk full): PROG.BAS\n");
  const std::string output = ReadFile(dir_.Path() / "PROG.BAS");
  EXPECT_LE(output.size(), 1000u);
  EXPECT_TRUE(output.ends_with("\r\n"));
  EXPECT_TRUE(ReadFile(dir_.Path() / "p101lib.001").starts_with(output));
}

TEST_F(TranslatorWindow, StarListsTheListingsAndAnEmptyAnswerEnds) {
  Start();
  TypeLine("*");
  // The listing window is yellow on black.
  ASSERT_TRUE(Eventually([&] { return CellIs(12, 40, Colour(0)); }));
  Shoot("3-listing.png");
  Key();
  ASSERT_TRUE(Eventually([&] { return CellIs(12, 40, Colour(1)); }));
  Shoot("4-asked-again.png");
  TypeLine("");
  EXPECT_EQ(Finish("4-closing.png"), 0);
}

// A missing listing: the bar, a key, the question again; wherever standard error goes. Closed
// (`2>&-`), its number must not go to the X connection, or the failure line would freeze the
// window. A pipe whose reader is gone, in a directory without p101.tbl: each failure line fails
// to be written instead of ending the program with SIGPIPE, and the table's bar comes first.
TEST_F(TranslatorWindow, MissingListingShowsTheMessageBarWhereverStandardErrorGoes) {
  const std::filesystem::path no_reader = error_dir_.Path() / "no-reader";
  ASSERT_EQ(mkfifo(no_reader.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::vector<std::string> wrapper;
    bool table;
  };
  const Case cases[] = {
      {"to a file", {}, true},
      {"closed", {"/bin/sh", "-c", "exec \"$@\" 2>&-", "sh"}, true},
      // The shell opens the FIFO as standard error while it holds a reader itself, then lets that go.
      {"a pipe without reader, no table",
       {"/bin/sh", "-c", "exec 3<>\"$0\" 2>\"$0\" 3<&-; exec \"$@\"", no_reader.string()},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.table) std::filesystem::remove(dir_.Path() / "p101.tbl");
    Launch(c.wrapper);
    if (!c.table) {
      ASSERT_TRUE(Eventually([&] { return CellIs(23, 60, Colour(7)); })) << "no bar for the table";
      Key();
    }
    ASSERT_TRUE(DialogueShown());
    TypeLine("nothere");
    ASSERT_TRUE(Eventually([&] { return CellIs(23, 60, Colour(7)); }));
    if (c.wrapper.empty()) Shoot("5-file-not-found.png");
    Key();
    ASSERT_TRUE(Eventually([&] { return CellIs(23, 60, Colour(1)); }));
    TypeLine("");
    EXPECT_EQ(Finish("5-closing.png"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "NOTHERE.BAS"));
  }
  EXPECT_EQ(ReadFile(errors_), "translator: error 53 (File not found): NOTHERE.TXT\n")
      << "the line of the first case only";
}

TEST_F(TranslatorWindow, EmptyAnswerEndsAfterTheClosingPrompt) {
  Start();
  TypeLine("");
  EXPECT_EQ(Finish("6-closing.png"), 0);
}

TEST_F(TranslatorWindow, ClosingOrDestroyingTheWindowEndsTheDialogueAtOnce) {
  for (bool destroyed : {false, true}) {
    SCOPED_TRACE(destroyed ? "destroyed" : "closed");
    Start();
    if (destroyed) {
      DestroyWindow(window_);
    } else {
      RequestClose(window_);
    }
    EXPECT_EQ(process_->Wait(10s), 0) << process_->Transcript();
  }
}

}  // namespace
