#include "imagesearch/find_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "imagesearch/any_scale_search.h"
#include "imagesearch/byte_math.h"
#include "imagesearch/search_routines.h"

namespace lansuo {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The per-channel additions of a colour deviation "RRGGBB-...": red, green,
// blue. Only the first six characters are read.
bool ReadDeviation(std::string_view text, int32_t added[3]) {
  if (text.empty()) text = "050505";
  if (text.size() < 6) return false;
  for (int c = 0; c < 3; ++c) {
    const int high = HexDigit(text[2 * c]);
    const int low = HexDigit(text[2 * c + 1]);
    if (high < 0 || low < 0) return false;
    added[c] = high * 16 + low;
  }
  return true;
}

Colour ColourAt(const PixelImage& picture, int32_t x, int32_t y) {
  return Colour{static_cast<uint8_t>(picture.Blue(x, y)), static_cast<uint8_t>(picture.Green(x, y)),
                static_cast<uint8_t>(picture.Red(x, y))};
}

}  // namespace

Tolerances TolerancesFor(float accuracy, std::string_view colour_deviation) {
  double a = accuracy;
  if (!(a > 1e-7) || a - 1.0 > 1e-7) a = 0.95f;
  const auto t = static_cast<int32_t>(std::floor((1.0 - a) * 255.0));
  Tolerances tolerances{t, t, t};
  int32_t added[3] = {0, 0, 0};  // red, green, blue
  if (ReadDeviation(colour_deviation, added)) {
    tolerances.red += added[0];
    tolerances.green += added[1];
    tolerances.blue += added[2];
  }
  return tolerances;
}

std::optional<Colour> BackgroundColour(const PixelImage& picture) {
  const int32_t w = picture.Width();
  const int32_t h = picture.Height();
  if (w < 1 || h < 1) return std::nullopt;
  const Colour corner = ColourAt(picture, 0, 0);
  if (ColourAt(picture, 0, h - 1) != corner || ColourAt(picture, w - 1, h - 1) != corner ||
      ColourAt(picture, w - 1, 0) != corner || picture.IsUniform()) {
    return std::nullopt;
  }
  return corner;
}

PointList BuildPointList(const PixelImage& picture, Colour background, Tolerances tolerances) {
  PointList list;
  BuildPointList(picture, background, tolerances, list);
  return list;
}

void BuildPointList(const PixelImage& picture, Colour background, Tolerances tolerances,
                    PointList& list) {
  list.anchor_x = 0;
  list.anchor_y = 0;
  std::fill(std::begin(list.anchor_bounds), std::end(list.anchor_bounds), 0);
  list.count = 0;
  list.upper.clear();
  list.lower.clear();
  list.dx.clear();
  list.dy.clear();
  const int32_t t[3] = {tolerances.blue, tolerances.green, tolerances.red};
  const uint8_t bg[3] = {background.blue, background.green, background.red};
  const int32_t w = picture.Width();
  const int32_t h = picture.Height();
  const uint8_t* const pixels = picture.Pixels();
  const size_t total = static_cast<size_t>(w) * static_cast<size_t>(h);
  // A pixel as one number: its 3 bytes, read as 4 where a fourth follows.
  const uint32_t bg_value = uint32_t{bg[0]} | uint32_t{bg[1]} << 8 | uint32_t{bg[2]} << 16;
  auto is_background = [&](size_t i) {
    const uint8_t* p = pixels + 3 * i;
    if (i + 1 < total) {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return ((v ^ bg_value) & 0xFFFFFFu) == 0;
    }
    return p[0] == bg[0] && p[1] == bg[1] && p[2] == bg[2];
  };
  size_t first = 0;
  while (first < total && is_background(first)) ++first;
  if (first == total) return;
  list.anchor_x = static_cast<int32_t>(first % static_cast<size_t>(w));
  list.anchor_y = static_cast<int32_t>(first / static_cast<size_t>(w));
  const uint8_t* anchor = pixels + 3 * first;
  for (int c = 0; c < 3; ++c) {
    list.anchor_bounds[c] = ClampByte(anchor[c] + t[c]);
    list.anchor_bounds[3 + c] = ClampByte(anchor[c] - t[c]);
  }
  // Counted first, so that each list is sized once and filled in place.
  size_t count = 0;
  for (size_t i = first + 1; i < total; ++i) count += !is_background(i);
  list.upper.resize(3 * count);
  list.lower.resize(3 * count);
  list.dx.resize(count);
  list.dy.resize(count);
  // The tolerances repeated over a row's bytes (those beyond a byte act as
  // 255; a negative one is rare enough for a slower way).
  const bool plain_tolerances = t[0] >= 0 && t[1] >= 0 && t[2] >= 0;
  std::vector<uint8_t> row_tolerance(3 * static_cast<size_t>(w));
  for (size_t j = 0; j < row_tolerance.size(); ++j) row_tolerance[j] = ClampByte(t[j % 3]);
  uint8_t* upper = list.upper.data();
  uint8_t* lower = list.lower.data();
  int32_t* dx = list.dx.data();
  int32_t* dy = list.dy.data();
  // Run after run of points within a row.
  size_t i = first + 1;
  while (i < total) {
    if (is_background(i)) {
      ++i;
      continue;
    }
    const size_t row = i / static_cast<size_t>(w);
    const size_t row_end = (row + 1) * static_cast<size_t>(w);
    size_t end = i + 1;
    while (end < row_end && !is_background(end)) ++end;
    const uint8_t* p = pixels + 3 * i;
    const size_t bytes = 3 * (end - i);
    if (plain_tolerances) {
      const uint8_t* tolerance = row_tolerance.data();
      for (size_t j = 0; j < bytes; ++j) {
        const int32_t v = p[j];
        const int32_t d = tolerance[j];
        upper[j] = ClampByte(v + d);
        lower[j] = ClampByte(v - d);
      }
    } else {
      for (size_t j = 0; j < bytes; ++j) {
        upper[j] = ClampByte(p[j] + t[j % 3]);
        lower[j] = ClampByte(p[j] - t[j % 3]);
      }
    }
    upper += bytes;
    lower += bytes;
    const auto column = static_cast<int32_t>(i - row * static_cast<size_t>(w)) - list.anchor_x;
    const auto line = static_cast<int32_t>(row) - list.anchor_y;
    for (int32_t j = 0; j < static_cast<int32_t>(end - i); ++j) {
      *dx++ = column + j;
      *dy++ = line;
    }
    i = end;
  }
  list.count = static_cast<int32_t>(count);
}

PictureMatch FindLoadedPicture(const PixelImage& picture, const PixelImage& screen,
                               std::string_view colour_deviation, float accuracy, int32_t option,
                               std::stop_token stop) {
  PictureMatch match;
  const Tolerances t = TolerancesFor(accuracy, colour_deviation);
  const bool whole = (option & kFindWholePicture) != 0;
  const std::optional<Colour> background =
      whole ? std::nullopt : BackgroundColour(picture);
  int32_t x = -1;
  int32_t y = -1;
  if (!background) {
    match.found = SearchPicture(screen.Pixels(), picture.Pixels(), screen.Width(), screen.Height(),
                                picture.Width(), picture.Height(), t.blue, t.green, t.red, option,
                                &x, &y, stop) == 1;
  } else {
    // Matched on its subject alone: the background colour is left out
    // wherever it occurs.
    // The list's buffers (14 bytes a point) are kept for this thread's next
    // search instead of being freed and allocated again: a heap that gives
    // blocks of this size back to the system (Wine's does) returns them as
    // fresh pages, and faulting those in costs 30 times as much as building
    // the list itself (2 ms for a 200 x 150 picture). The buffers of a very
    // large picture are not kept.
    constexpr size_t kMaxKeptBytes = size_t{4} << 20;
    thread_local PointList list;
    BuildPointList(picture, *background, t, list);
    const int32_t* b = list.anchor_bounds;
    match.found = SearchPoints(screen.Pixels(), screen.Width(), screen.Height(), picture.Width(),
                               picture.Height(), list.anchor_x, list.anchor_y, b[0], b[1], b[2],
                               b[3], b[4], b[5], list.count, list.upper.data(), list.lower.data(),
                               list.dx.data(), list.dy.data(), &x, &y, option, stop) == 1;
    x -= list.anchor_x;
    y -= list.anchor_y;
    const size_t kept = list.upper.capacity() + list.lower.capacity() +
                        sizeof(int32_t) * (list.dx.capacity() + list.dy.capacity());
    if (kept > kMaxKeptBytes) list = PointList{};
  }
  if (match.found) {
    match.x = x;
    match.y = y;
  } else if ((option & kFindAnyScale) != 0 && !stop.stop_requested()) {
    match = FindAnyScale(picture, screen, t, stop, nullptr, whole);
  }
  return match;
}

PictureMatch FindPicture(std::string_view picture, std::string_view screen,
                         std::string_view colour_deviation, float accuracy, int32_t option,
                         PixelImage& screen_picture, bool release_after_find,
                         std::stop_token stop) {
  if (!screen_picture.LoadFromBytes(screen)) return {};
  PixelImage image;
  if (!image.LoadFromBytes(picture)) return {};
  const PictureMatch match =
      FindLoadedPicture(image, screen_picture, colour_deviation, accuracy, option, stop);
  if (match.found && release_after_find) screen_picture.Release();
  return match;
}

}  // namespace lansuo
