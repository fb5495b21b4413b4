// The real TERVALO ended where it leaves files behind: its window destroyed while a dialog holds
// the screen copies, and killed during power-off, over and over (the configuration is always whole).
// What a run left is gone once the next start-up has drawn the keyboard.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <iostream>
#include <random>

#include "support/files.h"
#include "tervalo_window.h"

namespace {

using namespace window_test;

constexpr int kRuns = 8;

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
  void Press(char code) {
    const Image before = Screenshot(window);
    ClickCell(Cell(Map::kCalculator, code));
    ASSERT_TRUE(Eventually([&] { return !SameImage(Screenshot(window), before); })) << code;
    Still();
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
  Press('t');
  ClickCell(Cell(Map::kCalculator, ';'));  // the card slot: the card picture and its keypad
  ASSERT_TRUE(Eventually([&] { return Exists("p101.$$$") && Exists("p101-1.$$$"); }));
  Still();
  DestroyWindow(window);
  EXPECT_EQ(tervalo->Wait(), std::optional<int>(0)) << tervalo->Transcript();
  EXPECT_TRUE(Exists("p101.$$$"));
  EXPECT_TRUE(Exists("p101-1.$$$"));

  Launch();
  EXPECT_FALSE(Exists("p101.$$$"));
  EXPECT_FALSE(Exists("p101-1.$$$"));
  RequestClose(window);
  EXPECT_EQ(tervalo->Wait(), std::optional<int>(0));
}

TEST_F(LeftoversWindowTest, AKillDuringPowerOffLeavesNothingAfterTheNextStartUp) {
  const std::string unlocked = test_support::ReadFile(directory.Path() / "p101.inf");
  ASSERT_EQ(unlocked, " 2 \r\nOFF\r\nOFF\r\nUNLOCK\r\n");
  const std::string locked = " 2 \r\nOFF\r\nOFF\r\nLOCK\r\n";
  std::mt19937 random(20240518);
  int left = 0;
  for (int run = 0; run <= kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    Launch();
    EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << "after start-up";
    if (run == kRuns) break;
    Press('t');
    Press('k');  // the lock changes, so that every power-off writes other contents

    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, directory.Path().c_str(), IN_CREATE), 0);
    // xdotool runs on beside the test, which watches the directory meanwhile.
    const auto [x, y] = CellPoint(Cell(Map::kCalculator, 'O'));
    Process click({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
                   std::to_string(y), "click", "1"},
                  directory.Path());
    // Half the runs are killed as the new file appears, the others at a moment after the click.
    if (run % 2 == 0) {
      ReplacementCreated(watch);
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
    }
    tervalo.reset();
    click.Wait();
    close(watch);

    left += static_cast<int>(Leftovers().size());
    const std::string configuration = test_support::ReadFile(directory.Path() / "p101.inf");
    EXPECT_TRUE(configuration == locked || configuration == unlocked) << configuration;
  }
  std::cout << left << " of " << kRuns << " kills left a new file beside p101.inf\n";
  RequestClose(window);
  EXPECT_EQ(tervalo->Wait(), std::optional<int>(0));
}

}  // namespace
