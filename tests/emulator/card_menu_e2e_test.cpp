// The real TERVALO in a window under Xvfb, worked with xdotool: a program written to card 7 and read
// back after a general reset through the keypad, the memory view and its colours, the help pages,
// the menu actions that open the text editor, and the window closed while the editor runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "emulator/key_codes.h"
#include "platform/text/text_page.h"
#include "support/fake_programs.h"
#include "support/files.h"
#include "tervalo_window.h"

namespace {

using namespace window_test;
using platform::EgaRgb;
using platform::Rgb;
using test_support::ReadFile;
using test_support::WriteFile;

// The files the stand-in editor was run on, one line each.
std::vector<std::string> EditedFiles(const std::filesystem::path& record) {
  std::vector<std::string> files;
  std::istringstream lines(ReadFile(record));
  for (std::string line; std::getline(lines, line);) files.push_back(line);
  return files;
}

class CardMenuWindowTest : public TervaloWindowTest {
 protected:
  void Configure(const std::string& record) {
    WriteFile(directory.Path() / "p101.inf", " 2 \r\n" + record + "\r\nOFF\r\nUNLOCK\r\n");
  }

  // Starts TERVALO and waits for the keyboard with its red lamp, then presses the first reset key.
  void Start(const std::map<std::string, std::string>& environment = {}) {
    Launch(environment);
    Press(Map::kCalculator, 't');
  }

  void PowerOff() {
    ClickCell(Cell(Map::kCalculator, 'O'));
    EXPECT_EQ(tervalo->Wait(), std::optional<int>(0)) << tervalo->Transcript();
  }

  // How many pixels of a cell are within a small distance of the colour.
  static int PixelsNear(const Image& image, int row, int column, const Rgb& colour) {
    int count = 0;
    const double width = image.width / 80.0;
    const double height = image.height / 25.0;
    for (int y = static_cast<int>((row - 1) * height); y < static_cast<int>(row * height); ++y) {
      for (int x = static_cast<int>((column - 1) * width); x < static_cast<int>(column * width); ++x) {
        const Rgb& p = image.At(x, y);
        if (std::abs(p.red - colour.red) + std::abs(p.green - colour.green) + std::abs(p.blue - colour.blue) <
            48) {
          ++count;
        }
      }
    }
    return count;
  }

  // Clicks the cell and waits until the window shows a change and then keeps still: the key has
  // been taken and carried out before the next click comes.
  void Press(std::pair<int, int> cell) {
    const Image before = Screenshot(window);
    ClickCell(cell);
    ASSERT_TRUE(Eventually([&] { return !SameImage(Screenshot(window), before); }))
        << "no change at " << cell.first << "," << cell.second;
    Still();
  }
  void Press(Map map, char code) { Press(Cell(map, code)); }

  // The card slot, the digits of the card number and OK; waits until the screen is back.
  void UseCard(const std::string& digits) {
    const Image before = Screenshot(window);
    Press(Map::kCalculator, ';');
    for (char digit : digits) Press(Map::kKeypad, digit);
    ClickCell(Cell(Map::kKeypad, 'R'));
    ASSERT_TRUE(Eventually([&] { return SameImage(Screenshot(window), before); })) << "card " << digits;
  }
};

TEST_F(CardMenuWindowTest, AProgramWrittenToCardSevenComesBackAfterAGeneralReset) {
  Configure("ON");
  Start();
  for (char code : std::string("+-x")) Press(Map::kCalculator, code);
  UseCard("7");
  EXPECT_EQ(ReadFile(directory.Path() / "schede" / "p101card.007"),
            "+\r\n-\r\nx\r\n#0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");

  Press(Map::kCalculator, 't');  // general reset: empty memory, Record Program off
  Press(Map::kCalculator, '=');
  Press(Map::kMenu, '@');
  const Image empty = Screenshot(window);
  Press({1, 79});
  Press(Map::kMenu, '&');

  UseCard("7");
  Press(Map::kCalculator, '=');
  Press(Map::kMenu, '@');
  const Image loaded = Screenshot(window);
  const Rgb red = EgaRgb(4);
  for (int step = 1; step <= 3; ++step) {
    EXPECT_EQ(PixelsNear(empty, step + 1, 41, red), 0) << step;
    EXPECT_GT(PixelsNear(loaded, step + 1, 41, red), 0) << step;
  }
  EXPECT_EQ(PixelsNear(loaded, 5, 41, red), 0);
  Press({1, 79});
  Press(Map::kMenu, '&');
  PowerOff();
}

TEST_F(CardMenuWindowTest, MemoryViewColoursConstantsAndReferenceSteps) {
  WriteFile(directory.Path() / "schede" / "p101card.009",
            std::string("A/") + kArrowUp + "\r\nR" + kArrowUp +
                "\r\nD+\r\nAV\r\n+\r\n#0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
  Configure("OFF");
  Start();
  UseCard("9");
  Press(Map::kCalculator, '=');
  Press(Map::kMenu, '@');
  const Image view = Screenshot(window);

  const Rgb light_red = EgaRgb(60);
  const Rgb light_blue = EgaRgb(57);
  const Rgb red = EgaRgb(4);
  for (int step = 1; step <= 3; ++step) {
    EXPECT_GT(PixelsNear(view, step + 1, 41, light_red), 0) << step;
    EXPECT_EQ(PixelsNear(view, step + 1, 41, red), 0) << step;
  }
  EXPECT_GT(PixelsNear(view, 5, 41, light_blue), 0);
  EXPECT_GT(PixelsNear(view, 6, 41, red), 0);
  EXPECT_EQ(Centre(view, 12, 39), EgaRgb(7));         // the light grey around the marks of step 59...
  EXPECT_GT(PixelsNear(view, 12, 57, EgaRgb(0)), 0);  // ...whose "___" is black
  EXPECT_EQ(Centre(view, 1, 20), EgaRgb(3));          // colour 3 shows as cyan while the view is open

  Press({1, 79});
  Press(Map::kMenu, '&');
  PowerOff();
}

TEST_F(CardMenuWindowTest, HelpPagesTurnWithTheirArrowsAndClose) {
  Configure("OFF");
  Start();
  Press(Map::kCalculator, '=');
  const Image menu = Screenshot(window);
  Press(Map::kMenu, '\\');
  const Image first = Screenshot(window);
  Press({25, 80});
  const Image second = Screenshot(window);
  EXPECT_FALSE(SameImage(first, second));
  Press({2, 80});
  EXPECT_TRUE(SameImage(Screenshot(window), first));
  Press({1, 79});
  EXPECT_TRUE(SameImage(Screenshot(window), menu));
  Press(Map::kMenu, '&');
  PowerOff();
}

TEST_F(CardMenuWindowTest, MenuActionsOpenTheCardIndexAndTheTapeFilesInTheEditor) {
  const std::filesystem::path editor = directory.Path() / "editor.sh";
  const std::filesystem::path record = directory.Path() / "edited.txt";
  std::ofstream(editor) << "#!/bin/sh\necho \"$1\" >> '" << record.string() << "'\n";
  std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
  Configure("OFF");
  Start({{"P101_EDITOR", editor.string()}});
  Press(Map::kCalculator, '=');
  const Image menu = Screenshot(window);
  // Each action shows the screen again once the editor has ended.
  ClickCell(Cell(Map::kMenu, '#'));
  ASSERT_TRUE(Eventually([&] { return EditedFiles(record).size() == 1; }));
  Still();
  ClickCell(Cell(Map::kMenu, '$'));
  ASSERT_TRUE(Eventually([&] { return EditedFiles(record).size() == 3; }));
  Still();
  EXPECT_TRUE(SameImage(Screenshot(window), menu));
  PowerOff();

  const std::vector<std::string> edited = EditedFiles(record);
  ASSERT_EQ(edited.size(), 3u);
  EXPECT_TRUE(edited[0].ends_with("schede/index")) << edited[0];
  EXPECT_TRUE(edited[1].ends_with("p101tape.prn")) << edited[1];
  EXPECT_TRUE(edited[2].ends_with("p101dbg.prn")) << edited[2];
}

// No editor chosen, and an xdg-open that finds no program for a text file: the card index says why;
// once an editor is there, the tape files open in it.
TEST_F(CardMenuWindowTest, TheDefaultEditorFallsBackToAnEditorThatIsThereOrSaysWhy) {
  const std::filesystem::path bin = directory.Path() / "bin";
  const std::filesystem::path record = directory.Path() / "ran.txt";
  test_support::WriteFakeProgram(bin, "xdg-open", 3, record);
  Configure("OFF");
  Start({{"P101_EDITOR", ""}, {"PATH", bin.string()}});
  Press(Map::kCalculator, '=');
  const Image menu = Screenshot(window);
  ClickCell(Cell(Map::kMenu, '#'));
  const std::string failure =
      "TERVALO: error 75 (Path/File access error): notepad schede\\index (xdg-open: exit status 3)\n";
  EXPECT_TRUE(Eventually([&] { return Errors() == failure; })) << Errors();
  Still();
  EXPECT_TRUE(SameImage(Screenshot(window), menu));

  test_support::WriteFakeProgram(bin, "l3afpad", 0, record);
  ClickCell(Cell(Map::kMenu, '$'));
  ASSERT_TRUE(Eventually([&] { return test_support::RecordedRuns(record).size() == 5; }));
  Still();
  EXPECT_TRUE(SameImage(Screenshot(window), menu));
  PowerOff();
  EXPECT_EQ(
      test_support::RecordedRuns(record),
      (std::vector<std::string>{"xdg-open schede/index", "xdg-open p101tape.prn", "l3afpad p101tape.prn",
                                "xdg-open p101dbg.prn", "l3afpad p101dbg.prn"}));
  EXPECT_EQ(Errors(), failure) << "no failure line but the first";
}

TEST_F(CardMenuWindowTest, KeysTypedBeforeTheMemoryViewOrTheHelpOpensDoNotCloseIt) {
  Configure("OFF");
  Start();
  Press(Map::kCalculator, '=');
  const Image menu = Screenshot(window);
  const std::string id = std::to_string(window);
  for (char code : {'@', '\\'}) {
    SCOPED_TRACE(std::string(1, code));
    RunCommand({"xdotool", "windowfocus", "--sync", id, "key", "1", "2", "3"});
    Press(Map::kMenu, code);
    EXPECT_FALSE(SameImage(Screenshot(window), menu)) << "the window closed by itself";
    RunCommand({"xdotool", "windowfocus", "--sync", id, "key", "x"});
    EXPECT_TRUE(Eventually([&] { return SameImage(Screenshot(window), menu); })) << "a key did not close it";
  }
  PowerOff();
}

TEST_F(CardMenuWindowTest, ClosingTheWindowWhileTheEditorRunsEndsTheProgram) {
  Configure("OFF");
  Start({{"P101_EDITOR", WriteWaitingEditor(directory.Path()).string()}});
  Press(Map::kCalculator, '=');
  ClickCell(Cell(Map::kMenu, '#'));
  ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(directory.Path() / "started"); }));
  RequestClose(window);
  EXPECT_EQ(tervalo->Wait(10s), std::optional<int>(0)) << tervalo->Transcript();
  std::ofstream(directory.Path() / "done");
}

}  // namespace
