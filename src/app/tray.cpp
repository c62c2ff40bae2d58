/*
 * Draws the tray picture from the logo, reddened when busy, and passes input on to the desktop,
 * stamping the uptime whenever a mouse-button record goes through, so that ClickedLately can tell
 * a click that comes within kOwnClickMs of one of ours.
 */
#include "app/tray.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/logo.h"
#include "imagesearch/bmp.h"

namespace lansuo::app {
namespace {

// Blue becomes red; white stays white and black stays dark.
void Redden(uint8_t* bgr) {
  const int level = (bgr[0] + bgr[1] + bgr[2]) / 3;
  // Squaring the level over 255 darkens blue and green faster than red. Level 128 gives 64 for
  // them and 255 for red (140 + 128, capped), and level 0 gives 0 and 140.
  const int other = level * level / 255;
  bgr[0] = static_cast<uint8_t>(other);
  bgr[1] = static_cast<uint8_t>(other);
  bgr[2] = static_cast<uint8_t>(std::min(255, 140 + level));
}

}  // namespace

std::string TrayPictureBmp(bool busy) {
  constexpr int kSize = kTrayPictureSize;
  std::vector<uint8_t> pixels = LogoSquare(kSize);
  if (busy) {
    for (size_t at = 0; at + 3 <= pixels.size(); at += 3) Redden(&pixels[at]);
  }
  return EncodeBmp24(kSize, kSize, pixels.data());
}

void OwnClicks::Send(const InputRecord& record) {
  constexpr uint32_t kButtons = kMouseLeftDown | kMouseLeftUp | kMouseRightDown | kMouseRightUp |
                                kMouseMiddleDown | kMouseMiddleUp | kMouseXDown | kMouseXUp;
  const bool click = record.type == kInputMouse && (record.mouse.flags & kButtons) != 0;
  // Noted before and after: the click counts from the moment it may arrive.
  if (click) Note();
  desktop_.Send(record);
  if (click) Note();
}

void OwnClicks::Note() {
  last_click_ms_ = clock_.UptimeMs();
  clicked_ = true;
}

bool OwnClicks::ClickedLately() {
  // Until the first click, clicked_ stays false, so an uptime near zero at start is not taken for
  // one of our clicks.
  if (!clicked_) return false;
  const uint64_t now = clock_.UptimeMs();
  return now < last_click_ms_ + kOwnClickMs;
}

}  // namespace lansuo::app
