// The real TERVALO ended where it leaves files behind: its window destroyed while a dialog holds
// the screen copies, and killed during power-off (the configuration is always whole). What a run
// left is gone once the next start-up has drawn the keyboard; what a running program holds, a
// second instance in the same directory leaves alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "support/files.h"
#include "tervalo_window.h"

namespace {

using namespace window_test;
using test_support::ReadFile;
using test_support::WriteFile;

class LeftoversWindowTest : public TervaloWindowTest {
 protected:
  bool Exists(const char* name) const { return std::filesystem::exists(directory.Path() / name); }

  // Names beside the configuration that a replacement is written under.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory.Path())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("p101.inf.new-")) names.push_back(name);
    }
    return names;
  }

  // Clicks the cell and waits until the window has taken the key and keeps still again.
  void Press(std::pair<int, int> cell) {
    const Image before = Screenshot(window);
    ClickCell(cell);
    ASSERT_TRUE(Eventually([&] { return !SameImage(Screenshot(window), before); }))
        << "no change at " << cell.first << "," << cell.second;
    Still();
  }
  void Press(Map map, char code) { Press(Cell(map, code)); }

  bool ErrorsSay(const std::string& line) {
    return Eventually([&] { return Errors().find(line + "\n") != std::string::npos; });
  }
};

// Waits until a replacement of the configuration is created in the watched directory.
bool ReplacementCreated(int watch) {
  alignas(inotify_event) char events[4096];
  pollfd request{watch, POLLIN, 0};
  while (poll(&request, 1, 5000) > 0) {
    const ssize_t got = read(watch, events, sizeof events);
    for (char* at = events; got > 0 && at < events + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (event->len > 0 && std::string_view(event->name).starts_with("p101.inf.new-")) return true;
      at += sizeof(inotify_event) + event->len;
    }
  }
  return false;
}

TEST_F(LeftoversWindowTest, TheScreenCopiesOfADestroyedDialogAreRemovedAtTheNextStartUp) {
  Launch();
  Press(Map::kCalculator, 't');
  ClickCell(Cell(Map::kCalculator, ';'));  // the card slot: the card picture and its keypad
  ASSERT_TRUE(Eventually([&] { return Exists("p101.$$$") && Exists("p101-1.$$$"); }));
  Still();
  DestroyWindow(window);
  EXPECT_EQ(tervalo->Wait(), std::optional<int>(0)) << tervalo->Transcript();
  ASSERT_TRUE(Exists("p101.$$$"));
  ASSERT_TRUE(Exists("p101-1.$$$"));

  Launch();
  EXPECT_FALSE(Exists("p101.$$$"));
  EXPECT_FALSE(Exists("p101-1.$$$"));
  RequestClose(window);
  EXPECT_EQ(tervalo->Wait(), std::optional<int>(0));
}

// Killed as power-off creates the new configuration: p101.inf is the old or the new one, whole.
// The kill may come before or after the rename, so the leftovers that the next start-up must remove
// are planted as a killed run leaves them; a new file that a running program is still writing
// (held by this test) stays.
TEST_F(LeftoversWindowTest, AKillDuringPowerOffLeavesAWholeConfigurationAndTheNextStartUpItsLeftoversGone) {
  const std::string unlocked = ReadFile(directory.Path() / "p101.inf");
  ASSERT_EQ(unlocked, " 2 \r\nOFF\r\nOFF\r\nUNLOCK\r\n");
  Launch();
  Press(Map::kCalculator, 't');
  Press(Map::kCalculator, 'k');  // the lock changes, so that power-off writes other contents
  const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, directory.Path().c_str(), IN_CREATE), 0);
  // xdotool runs on beside the test, which watches the directory meanwhile.
  const auto [x, y] = CellPoint(Cell(Map::kCalculator, 'O'));
  Process click({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
                 std::to_string(y), "click", "1"},
                directory.Path());
  EXPECT_TRUE(ReplacementCreated(watch));
  tervalo.reset();
  click.Wait();
  close(watch);
  const std::string configuration = ReadFile(directory.Path() / "p101.inf");
  EXPECT_TRUE(configuration == unlocked || configuration == " 2 \r\nOFF\r\nOFF\r\nLOCK\r\n") << configuration;

  for (const char* name : {"p101.inf.new-Ab3dE9", "p101.$$$", "p101-1.$$$"})
    WriteFile(directory.Path() / name, "");
  const std::filesystem::path held = directory.Path() / "p101.inf.new-Held01";
  WriteFile(held, " 3 \r\n");
  const int holder = open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  ASSERT_TRUE(Exists("p101.inf.new-Ab3dE9") && Exists("p101.$$$") && Exists("p101-1.$$$"));

  Launch();
  EXPECT_EQ(Leftovers(), std::vector<std::string>{"p101.inf.new-Held01"});
  EXPECT_EQ(ReadFile(held), " 3 \r\n");
  EXPECT_FALSE(Exists("p101.$$$"));
  EXPECT_FALSE(Exists("p101-1.$$$"));
  close(holder);
  RequestClose(window);
  EXPECT_EQ(tervalo->Wait(), std::optional<int>(0));
}

// Two TERVALO in one directory (scripts/run started twice): the second starts while the first
// shows its memory view, whose screen copy it must leave alone; its own memory view cannot take
// the copy over and fails instead; the first then gets its page back.
TEST_F(LeftoversWindowTest, ASecondInstanceLeavesTheFirstOnesScreenCopyAlone) {
  Launch();
  Press(Map::kCalculator, 't');
  Press(Map::kCalculator, '=');  // the menu
  const Image menu = Screenshot(window);
  Press(Map::kMenu, '@');  // the memory view, over a copy of the page
  ASSERT_TRUE(Exists("p101.$$$"));
  const std::string copy = ReadFile(directory.Path() / "p101.$$$");

  std::unique_ptr<Process> first = std::move(tervalo);
  const unsigned long first_window = window;
  const std::filesystem::path first_errors = errors;
  const std::pair<int, int> first_page_size = page_size;
  other_window = first_window;
  errors = error_directory.Path() / "second.txt";
  Launch();
  EXPECT_TRUE(Exists("p101.$$$")) << "the second start-up removed the first one's copy";
  Press(Map::kCalculator, 't');
  Press(Map::kCalculator, '5');  // a page of its own: 5 on the entry line
  Press(Map::kCalculator, '=');
  ClickCell(Cell(Map::kMenu, '@'));
  EXPECT_TRUE(ErrorsSay("TERVALO: error 75 (Path/File access error): p101.$$$ (in use by another program)"))
      << Errors();
  EXPECT_EQ(ReadFile(directory.Path() / "p101.$$$"), copy);
  RequestClose(window);
  EXPECT_EQ(tervalo->Wait(), std::optional<int>(0));

  tervalo = std::move(first);
  window = first_window;
  errors = first_errors;
  page_size = first_page_size;
  other_window = 0;
  Press({1, 79});  // the X of the memory view
  EXPECT_TRUE(SameImage(Still(), menu)) << Errors();
  EXPECT_FALSE(Exists("p101.$$$"));
  EXPECT_EQ(Errors(), "");
  RequestClose(window);
  EXPECT_EQ(tervalo->Wait(), std::optional<int>(0));
}

}  // namespace
