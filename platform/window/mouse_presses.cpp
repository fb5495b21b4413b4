/*
 * Queues presses made on the page and keeps the held buttons as bits. A press joins the newest
 * queued press while all of that press's buttons are still held, and status reads take the queue
 * oldest first.
 */
#include "platform/window/mouse_presses.h"

namespace platform {

void MousePresses::Press(int button, MousePoint point) {
  if (!point.on_page) return;
  // Example: left pressed (queued as 1), then right before left is released: the queued status
  // becomes 3.
  if (!presses_.empty() && (presses_.back().buttons & ~held_) == 0) {
    // Its buttons are all still held: a status read now would see both.
    presses_.back().buttons |= button;
  } else if (presses_.size() < kKept) {
    presses_.push_back({held_ | button, point.x, point.y});
  }
  held_ |= button;
}

void MousePresses::Release(int button) { held_ &= ~button; }

std::optional<MouseStatus> MousePresses::TakePress() {
  if (presses_.empty()) return std::nullopt;
  MouseStatus press = presses_.front();
  presses_.pop_front();
  return press;
}

MouseStatus MousePresses::Held(MousePoint pointer) const {
  return {pointer.on_page ? held_ : 0, pointer.x, pointer.y};
}

void MousePresses::Drop() {
  presses_.clear();
  held_ = 0;
}

}  // namespace platform
