#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/input_sink.h"

namespace lansuo::app {

// The tray icon's menu.
inline constexpr const char* kTrayStopItem = "停止";
inline constexpr const char* kTrayShowItem = "显示主窗口";

// The tray icon's pictures, drawn once from the logo: the square around its
// pointer at kTrayPictureSize pixels a side (a 24-bit BMP); `busy` gives the
// red one shown while a task or a recording runs.
inline constexpr int kTrayPictureSize = 32;
std::string TrayPictureBmp(bool busy);

// The desktop as the program's own runs see it: input passes on unchanged,
// and the time of the last mouse button pressed or released is kept. A run
// that clicks wherever the pointer is (the clicker left on the icon, a replay
// whose clicks land there) would otherwise open the icon's menu, which then
// holds the keyboard; a click that comes this soon after one of ours is
// taken for ours.
inline constexpr uint64_t kOwnClickMs = 1000;
class OwnClicks : public InputSink {
 public:
  OwnClicks(InputSink& desktop, Clock& clock) : desktop_(desktop), clock_(clock) {}

  void Send(const InputRecord& record) override;
  uint16_t ScanCode(uint8_t vk) override { return desktop_.ScanCode(vk); }

  // Whether a button went down or up through here within kOwnClickMs.
  bool ClickedLately();

 private:
  void Note();

  InputSink& desktop_;
  Clock& clock_;
  std::atomic<uint64_t> last_click_ms_ = 0;
  std::atomic<bool> clicked_ = false;
};

}  // namespace lansuo::app
