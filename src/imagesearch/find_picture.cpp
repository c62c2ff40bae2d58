#include "imagesearch/find_picture.h"

#include <algorithm>
#include <cmath>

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

uint8_t ClampByte(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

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
  const int32_t t[3] = {tolerances.blue, tolerances.green, tolerances.red};
  const uint8_t bg[3] = {background.blue, background.green, background.red};
  const int32_t w = picture.Width();
  const int32_t h = picture.Height();
  const uint8_t* pixel = picture.Pixels();
  const size_t most = static_cast<size_t>(w) * static_cast<size_t>(h);
  list.upper.reserve(3 * most);
  list.lower.reserve(3 * most);
  list.dx.reserve(most);
  list.dy.reserve(most);
  bool have_anchor = false;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x, pixel += 3) {
      if (pixel[0] == bg[0] && pixel[1] == bg[1] && pixel[2] == bg[2]) continue;
      if (!have_anchor) {
        have_anchor = true;
        list.anchor_x = x;
        list.anchor_y = y;
        for (int c = 0; c < 3; ++c) {
          list.anchor_bounds[c] = std::clamp(pixel[c] + t[c], 0, 255);
          list.anchor_bounds[3 + c] = std::clamp(pixel[c] - t[c], 0, 255);
        }
        continue;
      }
      for (int c = 0; c < 3; ++c) {
        list.upper.push_back(ClampByte(pixel[c] + t[c]));
        list.lower.push_back(ClampByte(pixel[c] - t[c]));
      }
      list.dx.push_back(x - list.anchor_x);
      list.dy.push_back(y - list.anchor_y);
    }
  }
  list.count = static_cast<int32_t>(list.dx.size());
  return list;
}

PictureMatch FindLoadedPicture(const PixelImage& picture, const PixelImage& screen,
                               std::string_view colour_deviation, float accuracy, int32_t option,
                               std::stop_token stop) {
  PictureMatch match;
  const Tolerances t = TolerancesFor(accuracy, colour_deviation);
  const std::optional<Colour> background = BackgroundColour(picture);
  int32_t x = -1;
  int32_t y = -1;
  if (!background) {
    match.found = SearchPicture(screen.Pixels(), picture.Pixels(), screen.Width(), screen.Height(),
                                picture.Width(), picture.Height(), t.blue, t.green, t.red, option,
                                &x, &y, stop) == 1;
  } else {
    // Matched on its subject alone: the background colour is left out
    // wherever it occurs.
    const PointList list = BuildPointList(picture, *background, t);
    const int32_t* b = list.anchor_bounds;
    match.found = SearchPoints(screen.Pixels(), screen.Width(), screen.Height(), picture.Width(),
                               picture.Height(), list.anchor_x, list.anchor_y, b[0], b[1], b[2],
                               b[3], b[4], b[5], list.count, list.upper.data(), list.lower.data(),
                               list.dx.data(), list.dy.data(), &x, &y, option, stop) == 1;
    x -= list.anchor_x;
    y -= list.anchor_y;
  }
  if (match.found) {
    match.x = x;
    match.y = y;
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
