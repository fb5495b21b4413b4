/*
 * Tests MousePresses, which keeps the button presses the window reports until the program takes
 * them, and tracks which buttons are held. Play replays a list of window events and returns the
 * presses taken in order, followed by what Held reports at (1, 1). A press carries a point that
 * says whether it fell on the page. Presses off the page, a full queue, ClearPresses and Drop each
 * have their own rule.
 */
#include "platform/window/mouse_presses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

constexpr int kLeft = kLeftButton;
constexpr int kRight = kRightButton;
// Both buttons together read as the bitwise OR of the two button values.
constexpr int kBoth = kLeftButton | kRightButton;

// Shows a status as {buttons, x, y} in failure messages.
std::string Show(const MouseStatus& status) {
  return "{" + std::to_string(status.buttons) + ", " + std::to_string(status.x) + ", " +
         std::to_string(status.y) + "}";
}

// What the window reports, in order.
struct Event {
  // The cases also build bare {Event::kClearPresses} and {Event::kDrop} events, with no button and
  // no point.
  enum Kind { kPress, kRelease, kRead, kClearPresses, kDrop } kind;
  int button = 0;
  MousePoint point{};
};

// on_page false stands for a press outside the page.
Event Press(int button, int x, int y, bool on_page = true) {
  return {Event::kPress, button, {x, y, on_page}};
}
Event Release(int button) { return {Event::kRelease, button}; }
Event Read() { return {Event::kRead}; }

// Plays the events; every read takes a press, or says there was none. Returns the statuses read,
// then what a read with the pointer at (1, 1) on the page reports once the presses are taken.
std::vector<MouseStatus> Play(const std::vector<Event>& events, MousePresses& mouse) {
  std::vector<MouseStatus> read;
  for (const Event& event : events) {
    switch (event.kind) {
      case Event::kPress:
        mouse.Press(event.button, event.point);
        break;
      case Event::kRelease:
        mouse.Release(event.button);
        break;
      case Event::kRead:
        // A read with no press waiting adds nothing, so the result holds only the presses actually
        // taken.
        if (std::optional<MouseStatus> press = mouse.TakePress()) read.push_back(*press);
        break;
      case Event::kClearPresses:
        mouse.ClearPresses();
        break;
      case Event::kDrop:
        mouse.Drop();
        break;
    }
  }
  while (std::optional<MouseStatus> press = mouse.TakePress()) read.push_back(*press);
  // The held buttons are reported at whatever point is passed in, here (1, 1) on the page.
  read.push_back(mouse.Held({1, 1, true}));
  return read;
}

// A second press made while the first is still held and unread joins it at the first point. Made
// after the first was read, it becomes a new press of both buttons at its own point. Presses off
// the page are ignored entirely. ClearPresses keeps the held buttons, while Drop forgets them as
// well.
TEST(MousePresses, EachPressIsReadOnceInOrderThenTheButtonsHeld) {
  struct Case {
    std::string name;
    std::vector<Event> events;
    std::vector<MouseStatus> statuses;  // the presses read, then the buttons held
  };
  const Case cases[] = {
      {"nothing pressed", {}, {{0, 1, 1}}},
      {"clicks made while the program was busy, in order",
       {Press(kLeft, 10, 20), Release(kLeft), Press(kRight, 30, 40), Release(kRight), Press(kLeft, 50, 60),
        Release(kLeft)},
       {{kLeft, 10, 20}, {kRight, 30, 40}, {kLeft, 50, 60}, {0, 1, 1}}},
      {"a held button reads as held once its press was taken",
       {Press(kLeft, 10, 20), Read()},
       {{kLeft, 10, 20}, {kLeft, 1, 1}}},
      {"a second button pressed while the first is held and unread joins it",
       {Press(kLeft, 10, 20), Press(kRight, 30, 40)},
       {{kBoth, 10, 20}, {kBoth, 1, 1}}},
      {"a second button pressed after the first was read is a press of both",
       {Press(kLeft, 10, 20), Read(), Press(kRight, 30, 40)},
       {{kLeft, 10, 20}, {kBoth, 30, 40}, {kBoth, 1, 1}}},
      {"a second button pressed after the first was let go is a press of its own",
       {Press(kLeft, 10, 20), Release(kLeft), Press(kRight, 30, 40), Release(kRight)},
       {{kLeft, 10, 20}, {kRight, 30, 40}, {0, 1, 1}}},
      {"a press beside the page is no press and holds no button",
       {Press(kLeft, 0, 0, false), Press(kRight, 30, 40), Release(kRight)},
       {{kRight, 30, 40}, {0, 1, 1}}},
      {"a press beside the page does not join one on it",
       {Press(kLeft, 10, 20), Press(kRight, 0, 0, false)},
       {{kLeft, 10, 20}, {kLeft, 1, 1}}},
      {"clearing the presses keeps the buttons held",
       {Press(kLeft, 10, 20), {Event::kClearPresses}},
       {{kLeft, 1, 1}}},
      {"dropping forgets the presses and the buttons held",
       {Press(kLeft, 10, 20), Press(kRight, 30, 40), {Event::kDrop}},
       {{0, 1, 1}}},
      {"after a drop, a press counts again",
       {Press(kLeft, 10, 20), {Event::kDrop}, Press(kRight, 30, 40)},
       {{kRight, 30, 40}, {kRight, 1, 1}}},
  };
  for (const Case& c : cases) {
    MousePresses mouse;
    std::vector<MouseStatus> statuses = Play(c.events, mouse);
    ASSERT_EQ(statuses.size(), c.statuses.size()) << c.name;
    for (std::size_t k = 0; k < statuses.size(); ++k) {
      EXPECT_EQ(statuses[k], c.statuses[k]) << c.name << ", status " << k << ": " << Show(statuses[k]);
    }
  }
}

TEST(MousePresses, KeepsTheFirstPressesWhileFull) {
  MousePresses mouse;
  // Eight presses more than the queue can hold, each with its own point, so the test can tell
  // which ones were kept.
  const int made = static_cast<int>(MousePresses::kKept) + 8;
  for (int k = 0; k < made; ++k) {
    mouse.Press(kLeft, {k, 2 * k, true});
    mouse.Release(kLeft);
  }
  for (int k = 0; k < static_cast<int>(MousePresses::kKept); ++k) {
    std::optional<MouseStatus> press = mouse.TakePress();
    ASSERT_TRUE(press) << k;
    EXPECT_EQ(*press, (MouseStatus{kLeft, k, 2 * k})) << k;
  }
  // The eight extra presses were dropped, not the first ones.
  EXPECT_FALSE(mouse.TakePress());
  // Room again: the next press is kept.
  mouse.Press(kRight, {5, 6, true});
  EXPECT_EQ(mouse.TakePress(), (MouseStatus{kRight, 5, 6}));
}

TEST(MousePresses, ThePointerBesideThePageReadsAsNoButtonHeld) {
  MousePresses mouse;
  mouse.Press(kLeft, {10, 20, true});
  mouse.TakePress();
  // Off the page, Held reports no buttons at the point passed in, even with the left button held.
  EXPECT_EQ(mouse.Held({0, 0, false}), (MouseStatus{0, 0, 0}));
  EXPECT_EQ(mouse.Held({639, 199, true}), (MouseStatus{kLeft, 639, 199}));
}

}  // namespace
}  // namespace platform
