#include "record/anchor_taker.h"

#include <algorithm>

#include "imagesearch/bmp.h"

namespace lansuo {

bool IsOneColour(std::string_view bmp) {
  DecodedPicture picture;
  if (!ReadBmp(bmp, picture) || picture.pixels.size() < 3) return true;
  const uint8_t* p = picture.pixels.data();
  for (size_t i = 3; i + 2 < picture.pixels.size(); i += 3) {
    if (p[i] != p[0] || p[i + 1] != p[1] || p[i + 2] != p[2]) return false;
  }
  return true;
}

AnchorTaker::~AnchorTaker() { Finish(); }

void AnchorTaker::Start() {
  Finish();
  std::lock_guard lock(mutex_);
  waiting_.clear();
  waiting_.reserve(kMaxWaiting);
  anchors_.clear();
  presses_ = 0;
  open_ = true;
  worker_ = std::jthread([this](std::stop_token stop) { Work(stop); });
}

void AnchorTaker::OnPress(int32_t x, int32_t y) {
  {
    std::lock_guard lock(mutex_);
    if (!open_) return;
    const uint32_t number = ++presses_;
    if (waiting_.size() >= kMaxWaiting) return;
    waiting_.push_back({number, x, y});
  }
  wake_.notify_one();
}

std::vector<Anchor> AnchorTaker::Finish() {
  {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  if (worker_.joinable()) {
    worker_.request_stop();
    worker_.join();
  }
  std::lock_guard lock(mutex_);
  std::vector<Anchor> anchors = std::move(anchors_);
  anchors_.clear();
  return anchors;
}

// Takes the waiting presses in order until stopped with none left.
void AnchorTaker::Work(std::stop_token stop) {
  std::vector<Press> batch;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, stop, [this] { return !waiting_.empty(); });
      if (waiting_.empty()) return;  // stopped, all taken
      batch.assign(waiting_.begin(), waiting_.end());
      waiting_.clear();
    }
    for (const Press& press : batch) {
      std::optional<Anchor> anchor = Take(press);
      if (!anchor) continue;
      std::lock_guard lock(mutex_);
      anchors_.push_back(std::move(*anchor));
    }
  }
}

std::optional<Anchor> AnchorTaker::Take(const Press& press) {
  const ScreenRect desktop = screen_.GetVirtualDesktop();  // every monitor
  for (const int32_t side : {kAnchorSide, kWideAnchorSide}) {
    // Centred on the point, and moved inside the desktop at its edges.
    int32_t left = press.x - side / 2;
    int32_t top = press.y - side / 2;
    if (desktop.width >= side) {
      left = std::clamp(left, desktop.left, desktop.left + desktop.width - side);
    }
    if (desktop.height >= side) {
      top = std::clamp(top, desktop.top, desktop.top + desktop.height - side);
    }
    if (press.x < left || press.y < top || press.x >= left + side || press.y >= top + side) {
      return std::nullopt;  // off the screen
    }
    std::string picture = screen_.CaptureRectangle(left, top, side, side);
    if (picture.empty()) return std::nullopt;
    if (IsOneColour(picture)) continue;
    Anchor anchor;
    anchor.press = press.number;
    anchor.x = press.x;
    anchor.y = press.y;
    anchor.picture = std::move(picture);
    anchor.offset_x = press.x - left;
    anchor.offset_y = press.y - top;
    if (windows_) anchor.window = windows_->At(press.x, press.y);
    return anchor;
  }
  return std::nullopt;
}

}  // namespace lansuo
