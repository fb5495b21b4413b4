// The mouse as the status reads of a window program see it: each press of a button on the drawn
// page is kept until a status read takes it, in order, so that no click made while the program
// was busy is lost; a press of a second button while the first is held and not yet read joins it
// (both buttons, one status). With no press waiting, a status reports the buttons held now. A
// press beside the page (the bands of a resized window) is no press, and the pointer beside the
// page reads as no button held.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "platform/host.h"

namespace platform {

// Mouse button bits, as the status reports them.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;

// A window position in mouse units (kept inside the page), and whether it lies on the drawn page.
struct MousePoint {
  int x = 0;
  int y = 0;
  bool on_page = false;
};

class MousePresses {
 public:
  // Presses kept for the status reads; later ones are dropped while the queue is full.
  static constexpr std::size_t kKept = 32;

  // A press of the button at the point.
  void Press(int button, MousePoint point);
  void Release(int button);
  // The oldest press not yet read, as a status reports it (the buttons held at that press and
  // its position), taken from the queue; nothing when none is waiting.
  std::optional<MouseStatus> TakePress();
  // The status with no press waiting: the buttons held now, none with the pointer beside the page.
  MouseStatus Held(MousePoint pointer) const;
  // Forgets the presses not yet read; buttons still held stay held.
  void ClearPresses() { presses_.clear(); }
  // Forgets the presses and the buttons held.
  void Drop();

 private:
  std::deque<MouseStatus> presses_;
  int held_ = 0;  // buttons held since a press on the page
};

}  // namespace platform
