#include "imagesearch/find_all.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "imagesearch/find_explanation.h"
#include "imagesearch/search_routines.h"

namespace lansuo {
namespace {

// One of the two search routines over a window of rows of the screen, as
// FindLoadedPicture chooses it: the top-left corner of the first match.
class Searcher {
 public:
  Searcher(const PixelImage& picture, Tolerances t, std::stop_token stop)
      : picture_(picture), t_(t), stop_(std::move(stop)) {
    if (const std::optional<Colour> background = BackgroundColour(picture)) {
      points_ = true;
      BuildPointList(picture, *background, t, list_);
    }
  }

  // `screen` is `width` x `height` pixels, rows `width` pixels apart.
  bool Find(const uint8_t* screen, int32_t width, int32_t height, int32_t& x, int32_t& y) {
    const int32_t pw = picture_.Width();
    const int32_t ph = picture_.Height();
    if (width < pw || height < ph) return false;
    if (!points_) {
      return SearchPicture(screen, picture_.Pixels(), width, height, pw, ph, t_.blue, t_.green,
                           t_.red, 0, &x, &y, stop_) == 1;
    }
    const int32_t* b = list_.anchor_bounds;
    if (SearchPoints(screen, width, height, pw, ph, list_.anchor_x, list_.anchor_y, b[0], b[1],
                     b[2], b[3], b[4], b[5], list_.count, list_.upper.data(), list_.lower.data(),
                     list_.dx.data(), list_.dy.data(), &x, &y, 0, stop_) != 1) {
      return false;
    }
    x -= list_.anchor_x;
    y -= list_.anchor_y;
    return true;
  }

 private:
  const PixelImage& picture_;
  Tolerances t_;
  std::stop_token stop_;
  bool points_ = false;
  PointList list_;
};

}  // namespace

AllMatches FindAllLoaded(const PixelImage& picture, const PixelImage& screen,
                         Tolerances tolerances, size_t limit, std::stop_token stop) {
  AllMatches all;
  const int32_t sw = screen.Width();
  const int32_t sh = screen.Height();
  const int32_t pw = picture.Width();
  const int32_t ph = picture.Height();
  if (pw < 1 || ph < 1 || sw < pw || sh < ph) return all;
  Searcher searcher(picture, tolerances, stop);
  const auto stride = 3 * static_cast<size_t>(sw);
  std::vector<uint8_t> strip;
  auto note = [&](int32_t x, int32_t y) {
    if (all.matches.size() == limit) {
      all.more = true;
      return false;
    }
    PictureMatch match;
    match.found = true;
    match.x = x;
    match.y = y;
    all.matches.push_back(match);
    return true;
  };
  // The next place to look from: the row `row`, from the column `column`.
  int32_t row = 0;
  int32_t column = 0;
  while (row <= sh - ph && !stop.stop_requested()) {
    int32_t x = 0;
    int32_t y = 0;
    if (column > 0) {
      // The rest of the row, as a strip of its own: the columns from
      // `column` of the picture's height of rows.
      const int32_t width = sw - column;
      if (width >= pw) {
        const size_t row_bytes = 3 * static_cast<size_t>(width);
        strip.resize(row_bytes * static_cast<size_t>(ph));
        for (int32_t r = 0; r < ph; ++r) {
          std::memcpy(strip.data() + static_cast<size_t>(r) * row_bytes,
                      screen.Pixels() + static_cast<size_t>(row + r) * stride +
                          3 * static_cast<size_t>(column),
                      row_bytes);
        }
        if (searcher.Find(strip.data(), width, ph, x, y)) {
          if (!note(column + x, row)) break;
          column += x + 1;
          continue;
        }
      }
      ++row;
      column = 0;
      continue;
    }
    // The rows from `row` down, as they lie in the screen.
    if (!searcher.Find(screen.Pixels() + static_cast<size_t>(row) * stride, sw, sh - row, x, y)) {
      break;
    }
    if (!note(x, row + y)) break;
    row += y;
    column = x + 1;
  }
  return all;
}

std::optional<SoleMatchBand> SoleMatchAccuracies(const PixelImage& picture,
                                                 const PixelImage& screen,
                                                 std::string_view colour_deviation,
                                                 const PictureMatch& match,
                                                 std::stop_token stop) {
  if (!match.found) return std::nullopt;
  // The tolerances are a base that the accuracy sets, the same in each
  // channel, plus the deviation's own.
  auto base_at = [](double percent) {
    return TolerancesFor(static_cast<float>(percent / 100.0), "000000").blue;
  };
  const Tolerances deviation = TolerancesFor(1.0f, colour_deviation);
  auto at = [&](int32_t base) {
    return Tolerances{base + deviation.blue, base + deviation.green, base + deviation.red};
  };
  // Whether a place other than the match matches with the base `base`: none
  // at a base means none at any smaller one.
  bool stopped = false;
  auto others = [&](int32_t base) {
    const AllMatches all = FindAllLoaded(picture, screen, at(base), 2, stop);
    stopped = stopped || stop.stop_requested();
    for (const PictureMatch& m : all.matches) {
      if (m.x != match.x || m.y != match.y) return true;
    }
    return false;
  };
  auto matches_there = [&](int32_t base) {
    const FindExplanation e = ExplainLoadedFind(picture, screen, at(base), match);
    return e.outcome == FindExplanation::Outcome::kPlace && e.within == e.significant;
  };
  const int32_t largest_base = base_at(0.1);
  if (others(0) || stopped) return std::nullopt;
  // The largest base with no other match.
  int32_t alone = 0;
  for (int32_t high = largest_base; alone < high;) {
    const int32_t mid = alone + (high - alone + 1) / 2;
    if (others(mid)) {
      high = mid - 1;
    } else {
      alone = mid;
    }
    if (stopped) return std::nullopt;
  }
  if (!matches_there(alone)) return std::nullopt;
  // The smallest base at which the match still matches.
  int32_t needed = alone;
  for (int32_t low = 0; low < needed;) {
    const int32_t mid = low + (needed - low) / 2;
    if (matches_there(mid)) {
      needed = mid;
    } else {
      low = mid + 1;
    }
  }
  SoleMatchBand band;
  band.lowest = 100;
  band.highest = 0.1;
  for (int tenths = 1; tenths <= 1000; ++tenths) {
    const double percent = tenths / 10.0;
    const int32_t base = base_at(percent);
    if (base <= alone && base >= needed) {
      band.lowest = std::min(band.lowest, percent);
      band.highest = std::max(band.highest, percent);
    }
  }
  if (band.lowest > band.highest) return std::nullopt;
  return band;
}

}  // namespace lansuo
