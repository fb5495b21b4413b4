// Drives a page through the scripted host the way the emulator does: start-up display, click map,
// screen image, panel prints through masks, clicks, the pause after a key across midnight, the
// tape file and power-off.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/scripted_host.h"
#include "support.h"

namespace platform {
namespace {

using test_support::ReadFile;
using test_support::WriteFile;
using ::testing::ElementsAre;

// The emulator's wait: polls the timer until more than `seconds` have passed, across midnight.
void BusyWait(Host& host, float seconds) {
  float start = host.Timer();
  for (;;) {
    float now = host.Timer();
    if (now < start) now += 86400.0f;
    if (now - start > seconds) return;
  }
}

std::string Cells(const TextPage& page, int row, int column, int count) {
  std::string text;
  for (int k = 0; k < count; ++k) text += static_cast<char>(page.CharacterAt(row, column + k));
  return text;
}

class ScriptedSessionTest : public platform_test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    WriteFile("intro.jpg", "\xFF\xD8 picture");
    std::string click_map;
    for (int row = 1; row <= 25; ++row) {
      click_map += row == 10 ? std::string(39, ' ') + "+" + std::string(10, ' ') + "S" : "";
      click_map += "\r\n";
    }
    WriteFile("form/p101.frm", click_map);
    TextPage picture;
    picture.Locate(10, 40);
    picture.Print("+");
    std::filesystem::create_directory("schermi");
    picture.Save("schermi/p101.bld");
  }

  // One manual pass: the key code under the pointer when the left button alone is down.
  std::string ManualPass() {
    MouseStatus status = host_.MouseGetStatus();
    if (status.buttons != 1) return "";
    int row = status.y / 8 + 1;
    int column = status.x / 8 + 1;
    const std::string& line = click_map_[static_cast<std::size_t>(row - 1)];
    return column <= static_cast<int>(line.size()) ? line.substr(static_cast<std::size_t>(column - 1), 1)
                                                   : "";
  }

  ScriptedHost host_;
  TextPage& page_ = host_.Page();
  Files files_;
  std::vector<std::string> click_map_;
};

TEST_F(ScriptedSessionTest, StartUpClicksPauseAndPowerOff) {
  // Start-up display: the 5 s picture costs no real time.
  host_.SetTitle("P101 EMULATOR for KUMBRA");
  host_.LoadFont(host_.Environment("SYSTEMROOT") + "\\Fonts\\cour.ttf", 20, "monospace,bold");
  host_.ShowGraphicsPage(800, 600);
  host_.ShowPicture("intro.jpg");
  host_.MoveWindow(0, 0);
  double before = host_.Clock();
  host_.Delay(5);
  host_.ShowTextPage();
  EXPECT_NEAR(host_.Clock() - before, 5, 1e-9);
  EXPECT_THAT(host_.Events(),
              ElementsAre("title P101 EMULATOR for KUMBRA", "font \\Fonts\\cour.ttf 20 monospace,bold",
                          "graphics 800x600", "picture intro.jpg", "move 0 0", "text-page"));

  // Files for the whole run, and the click map read line by line.
  files_.Open(2, "p101tape.prn", FileMode::kAppend);
  files_.Open(1, "FORM\\P101.FRM", FileMode::kInput);
  for (int row = 1; row <= 25; ++row) click_map_.push_back(files_.ReadLine(1));
  files_.Close(1);

  // Screen, mouse, palette, keyboard picture, panel.
  page_.Clear();
  host_.MouseReset();
  host_.MouseHide();
  page_.SetPalette(6, 55);
  page_.SetPalette(5, 56);
  page_.SetPalette(3, 63);
  page_.Load("schermi\\p101.bld");
  page_.WriteByte(CellOffset(1, 77), 0x19);
  page_.SetColours(9, 5);
  page_.Locate(19, 59);
  page_.PrintNumberMask("##", 3, LineEnd::kEnd);
  page_.SetColours(15, 0);
  page_.Locate(14, 51);
  page_.PrintTextMask("\\    \\", "LOCK", LineEnd::kEnd);
  page_.SetColours(15, 4);
  page_.Locate(25, 60);
  page_.Print("Timer ");
  page_.PrintNumberMask("#,###,###.### ", 1234.5678);
  page_.SetColours(7, 0);
  EXPECT_FALSE(host_.PointerVisible());
  host_.MouseShow();
  host_.MouseShow();
  EXPECT_TRUE(host_.PointerVisible());

  EXPECT_EQ(page_.CharacterAt(10, 40), '+');
  EXPECT_EQ(page_.CharacterAt(1, 77), 0x19);
  EXPECT_EQ(Cells(page_, 19, 59, 2), " 3");
  EXPECT_EQ(page_.ReadByte(CellOffset(19, 60) + 1), 0x59);
  EXPECT_EQ(Cells(page_, 14, 51, 6), "LOCK  ");
  EXPECT_EQ(Cells(page_, 25, 60, 20), "Timer     1,234.568 ");
  EXPECT_EQ(page_.Palette()[6], 55);
  EXPECT_EQ(page_.Rows(), 25) << "a program that showed a graphics page keeps 25 rows";

  // A click on "+" just before midnight: the key acts, prints to the tape, and the pause ends on
  // time in the new day.
  host_.SetClock(86399.8);
  host_.PushMouse(10, 40, 1);
  ASSERT_EQ(ManualPass(), "+");
  files_.WriteLine(2, std::string(26, ' ') + "0+");
  BusyWait(host_, 0.4f);
  EXPECT_GT(host_.Clock(), 0.2);
  EXPECT_LT(host_.Clock(), 0.4);
  EXPECT_EQ(ReadFile("p101tape.prn"), std::string(26, ' ') + "0+\r\n");

  // The right button, and no button, yield no key; a cell past its click-map line is the empty
  // key, which the executor refuses with a beep.
  host_.PushMouse(10, 51, 2);
  host_.PushMouse(10, 51, 0);
  host_.PushMouse(3, 80, 1);
  EXPECT_EQ(ManualPass(), "");
  EXPECT_EQ(ManualPass(), "");
  EXPECT_EQ(ManualPass(), "");
  host_.Beep();
  EXPECT_EQ(host_.CountEvents("beep"), 1u);

  // Power-off.
  files_.Close({2, 3, 4});
  host_.MouseHide();
  host_.MouseReset();
  page_.Clear();
  EXPECT_FALSE(host_.PointerVisible());
  EXPECT_EQ(page_.CharacterAt(10, 40), ' ');

  // Closing the window ends the program at its next poll.
  host_.CloseWindow();
  EXPECT_THROW(host_.MouseGetStatus(), WindowClosed);
}

}  // namespace
}  // namespace platform
