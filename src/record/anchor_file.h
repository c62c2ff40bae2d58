#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/io_result.h"
#include "platform/top_windows.h"

namespace lansuo {

// The anchor of one press of a recording: what the screen showed around the
// pointer when the button went down (or the wheel turned), and the window it
// went to. Anchored replay looks for the picture before the press and presses
// where it is now, so a press lands on the same thing after the window moved.
struct Anchor {
  // Which press of the recording: 1 for the first press line (left or right
  // down, wheel forward or backward), counted through the whole recording.
  uint32_t press = 0;
  int32_t x = 0;  // the press's screen point, as in the recording's lines
  int32_t y = 0;
  // The picture, a 24-bit BMP file, and the pointer's place inside it.
  std::string picture = {};
  int32_t offset_x = 0;
  int32_t offset_y = 0;
  // The top-level window under the pointer; none over the bare desktop.
  std::optional<TopWindow> window = {};
};

// The anchors of a recording live beside it in one file, the recording's
// path + kAnchorsExtension ("take.l" -> "take.l.anchors"), so the recording
// itself stays as every reader knows it. Format (integers little-endian):
//   the line "lansuo anchors 1\n", then per anchor:
//   u32 press, i32 x, i32 y, i32 offset_x, i32 offset_y,
//   u32 picture bytes, the picture (a BMP file),
//   u8 1 when a window follows (else 0 and nothing), then i32 x, y, width,
//   height, u16 class bytes, class (UTF-8), u16 title bytes, title (UTF-8).
// Anchors come in the order of their presses; a press without one (its
// capture failed) replays as recorded.
inline constexpr std::string_view kAnchorsExtension = ".anchors";
std::string AnchorsPathOf(std::string_view recording_path);

// Limits a reader holds a file to, so a damaged one costs nothing.
inline constexpr uint64_t kMaxAnchorsFileBytes = uint64_t{256} << 20;
inline constexpr int32_t kMaxAnchorSide = 256;
inline constexpr size_t kMaxAnchorText = 4096;

std::string EncodeAnchors(const std::vector<Anchor>& anchors);

// The anchors of the bytes, or none when they are not such a file or break
// a limit (the whole file is refused: a half-read file would shift presses).
std::optional<std::vector<Anchor>> DecodeAnchors(std::string_view bytes);

// Reading the sidecar of a recording: kMissing when there is none (the
// recording replays as recorded), kDamaged when it cannot be read or decoded.
struct AnchorsRead {
  enum class Outcome { kRead, kMissing, kDamaged };
  Outcome outcome = Outcome::kMissing;
  std::vector<Anchor> anchors;
  IoResult io;  // why it could not be read
};
AnchorsRead ReadAnchorsOf(const std::string& recording_path);

}  // namespace lansuo
