#include "imagesearch/find_explanation.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "imagesearch/byte_math.h"
#include "imagesearch/search_routines.h"

namespace lansuo {
namespace {

// A pixel the search compares: where it lies in the picture, and the range
// of each screen channel within the tolerance of it, as the lowest value and
// how far above it the range reaches (so that "within" is one unsigned
// subtraction and one comparison a channel).
struct Significant {
  int32_t dx = 0;
  int32_t dy = 0;
  uint8_t colour[3] = {0, 0, 0};
  uint8_t lo[3] = {0, 0, 0};
  uint8_t span[3] = {0, 0, 0};
};

// `n` of the pixels, evenly spread over them, with their offsets.
void EvenSample(const std::vector<Significant>& pixels, const std::vector<size_t>& offsets,
                size_t n, std::vector<Significant>& sample, std::vector<size_t>& sample_offsets) {
  sample.resize(n);
  sample_offsets.resize(n);
  for (size_t j = 0; j < n; ++j) {
    const size_t k = j * pixels.size() / n;
    sample[j] = pixels[k];
    sample_offsets[j] = offsets[k];
  }
}

// The places that reach the highest count noted so far: the first kSize of
// them in scan order, to be counted in full.
struct Shortlist {
  static constexpr size_t kSize = 64;
  int64_t best = -1;
  std::vector<std::pair<int32_t, int32_t>> places;

  void Note(int64_t count, int32_t x, int32_t y) {
    if (count > best) {
      best = count;
      places.clear();
    }
    if (count == best && places.size() < kSize) places.emplace_back(x, y);
  }
};

std::vector<Significant> SignificantPixels(const PixelImage& picture, const int32_t t[3]) {
  const std::optional<Colour> background = BackgroundColour(picture);
  std::vector<Significant> pixels;
  const uint8_t* p = picture.Pixels();
  for (int32_t y = 0; y < picture.Height(); ++y) {
    for (int32_t x = 0; x < picture.Width(); ++x, p += 3) {
      if (background && p[0] == background->blue && p[1] == background->green &&
          p[2] == background->red) {
        continue;
      }
      Significant s;
      s.dx = x;
      s.dy = y;
      for (int c = 0; c < 3; ++c) {
        s.colour[c] = p[c];
        s.lo[c] = ClampByte(p[c] - t[c]);
        s.span[c] = static_cast<uint8_t>(ClampByte(p[c] + t[c]) - s.lo[c]);
      }
      pixels.push_back(s);
    }
  }
  return pixels;
}

// The figures of one place.
void FiguresAt(const PixelImage& screen, const std::vector<Significant>& pixels,
               const int32_t t[3], int32_t x, int32_t y, FindExplanation& out) {
  const uint8_t* base = screen.Pixels();
  const auto stride = 3 * static_cast<size_t>(screen.Width());
  int64_t within = 0;
  int32_t largest = 0;
  for (const Significant& s : pixels) {
    const uint8_t* q = base + static_cast<size_t>(y + s.dy) * stride +
                       3 * static_cast<size_t>(x + s.dx);
    bool in = true;
    for (int c = 0; c < 3; ++c) {
      const int32_t d = std::abs(int32_t{q[c]} - int32_t{s.colour[c]});
      largest = std::max(largest, d);
      in = in && d <= t[c];
    }
    within += in;
  }
  out.x = x;
  out.y = y;
  out.within = within;
  out.largest_difference = largest;
}

// The places are taken a row at a time in groups of kGroup neighbours, and
// the pixels in runs of at most kRun, each run counted into bytes (one per
// place) that cannot overflow, in vector code over the screen's channels
// laid out one plane each.
constexpr int32_t kGroup = 512;
constexpr size_t kRun = 255;

struct Planes {
  std::vector<uint8_t> bytes;  // blue, then green, then red
  size_t area = 0;
  size_t width = 0;
};

// Counts, for each of `width` neighbouring places from `row` (the index of
// the first one's top-left pixel in a plane), how many of the pixels
// `first` to `last` are within the tolerance there. Written for the
// compiler's vector code: one lane a place.
struct RunJob {
  const Planes* planes = nullptr;
  const Significant* pixels = nullptr;
  const size_t* offsets = nullptr;  // each pixel's index in a plane, from the place's
  size_t first = 0;
  size_t last = 0;
  size_t row = 0;
  int32_t width = 0;
  uint8_t* counts = nullptr;
};

__attribute__((always_inline)) inline void CountRunBody(const RunJob& job) {
  uint8_t* const counts = job.counts;
  const int32_t width = job.width;
  const size_t area = job.planes->area;
  std::fill(counts, counts + width, uint8_t{0});
  for (size_t k = job.first; k < job.last; ++k) {
    const Significant& s = job.pixels[k];
    const uint8_t* const b = job.planes->bytes.data() + job.row + job.offsets[k];
    const uint8_t* const g = b + area;
    const uint8_t* const r = g + area;
    const uint8_t lo0 = s.lo[0], lo1 = s.lo[1], lo2 = s.lo[2];
    const uint8_t sp0 = s.span[0], sp1 = s.span[1], sp2 = s.span[2];
    for (int32_t i = 0; i < width; ++i) {
      const bool in = (static_cast<uint8_t>(b[i] - lo0) <= sp0) &
                      (static_cast<uint8_t>(g[i] - lo1) <= sp1) &
                      (static_cast<uint8_t>(r[i] - lo2) <= sp2);
      counts[i] = static_cast<uint8_t>(counts[i] + in);
    }
  }
}

void CountRunPlain(const RunJob& job) { CountRunBody(job); }
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void CountRunAvx2(const RunJob& job) { CountRunBody(job); }
#endif

using CountRun = void (*)(const RunJob&);
CountRun ChooseCountRun() {
#if defined(__x86_64__) || defined(__i386__)
  const SearchVector v = ActiveSearchVector();
  if (v == SearchVector::kAvx2 || v == SearchVector::kAvx512) return CountRunAvx2;
#endif
  return CountRunPlain;
}

// How many of `pixels` are within the tolerance at the place whose top-left
// pixel has the index `at` in a plane.
int64_t WithinAt(const Planes& planes, const std::vector<Significant>& pixels,
                 const std::vector<size_t>& offsets, size_t at) {
  int64_t within = 0;
  for (size_t k = 0; k < pixels.size(); ++k) {
    const size_t i = at + offsets[k];
    const Significant& s = pixels[k];
    bool in = true;
    for (int c = 0; c < 3; ++c) {
      in = in && static_cast<uint8_t>(planes.bytes[c * planes.area + i] - s.lo[c]) <= s.span[c];
    }
    within += in;
  }
  return within;
}

// The places already listed among the nearest, which the next one may not
// overlap by more than half the picture's area.
struct Taken {
  std::vector<std::pair<int32_t, int32_t>> places;
  int32_t width = 0;
  int32_t height = 0;

  bool Excludes(int32_t x, int32_t y) const {
    for (const auto& [px, py] : places) {
      const int64_t w = width - std::abs(x - px);
      const int64_t h = height - std::abs(y - py);
      if (w > 0 && h > 0 && 2 * w * h > int64_t{width} * height) return true;
    }
    return false;
  }
  // Marks the `n` places from (x0, y) in `out`; false when none is taken.
  bool Mark(int32_t x0, int32_t y, int32_t n, bool* out) const {
    bool any = false;
    for (int32_t i = 0; i < n; ++i) any |= out[i] = Excludes(x0 + i, y);
    return any;
  }
};

// The comparisons a search has made, against the limits: `stopped` once a
// stop is requested or max_compares is passed, `over_budget` once the budget
// is passed (while `use_budget`).
struct CompareCount {
  const ExplainLimits& limits;
  bool use_budget = true;
  uint64_t compares = 0;
  bool stopped = false;
  bool over_budget = false;
  bool none_left = false;  // every place is taken

  // Counts `more` comparisons; true when the search must end here.
  bool Over(uint64_t more) {
    compares += more;
    stopped = limits.stop.stop_requested() || (limits.max_compares && compares > limits.max_compares);
    over_budget = use_budget && limits.budget && compares > limits.budget;
    return stopped || over_budget;
  }
};

// The screen's channels laid out one plane each, and each pixel's index in a
// plane from its place's.
Planes MakePlanes(const PixelImage& screen) {
  Planes planes;
  planes.area = static_cast<size_t>(screen.Width()) * static_cast<size_t>(screen.Height());
  planes.width = static_cast<size_t>(screen.Width());
  planes.bytes.resize(3 * planes.area);
  const uint8_t* p = screen.Pixels();
  uint8_t* const b = planes.bytes.data();
  for (size_t i = 0; i < planes.area; ++i, p += 3) {
    b[i] = p[0];
    b[planes.area + i] = p[1];
    b[2 * planes.area + i] = p[2];
  }
  return planes;
}

std::vector<size_t> PlaneOffsets(const Planes& planes, const std::vector<Significant>& pixels) {
  std::vector<size_t> offsets(pixels.size());
  for (size_t k = 0; k < pixels.size(); ++k) {
    offsets[k] = static_cast<size_t>(pixels[k].dy) * planes.width + static_cast<size_t>(pixels[k].dx);
  }
  return offsets;
}

// The nearest place: the first in scan order with the most pixels within
// the tolerance. nullopt when stopped or over the limits (see `count`).
//
// A quick look first: a few pixels spread over the picture are counted at
// every place, and the places that do best on them are counted in full.
// The best of those is a count the nearest place reaches at least, so the
// full pass leaves a group of places as soon as none of them can reach it
// any more (or can no longer beat, or tie earlier, the best of the places
// before them). Neither changes which place is the answer.
std::optional<std::pair<int32_t, int32_t>> NearestPlace(const Planes& planes,
                                                        const PixelImage& picture,
                                                        const std::vector<Significant>& pixels,
                                                        const std::vector<size_t>& offsets,
                                                        CompareCount& count,
                                                        const Taken* taken = nullptr) {
  const auto sw = static_cast<int32_t>(planes.width);
  const auto sh = static_cast<int32_t>(planes.area / planes.width);
  const int32_t places_x = sw - picture.Width() + 1;
  const int32_t places_y = sh - picture.Height() + 1;
  const CountRun count_run = ChooseCountRun();
  const auto n = static_cast<int64_t>(pixels.size());
  auto over_limit = [&](uint64_t more) { return count.Over(more); };
  auto place_index = [&](int32_t x, int32_t y) {
    return static_cast<size_t>(y) * planes.width + static_cast<size_t>(x);
  };
  uint8_t counts[kGroup];
  bool excluded[kGroup] = {};
  bool any_excluded = false;

  // The quick look.
  constexpr size_t kSample = 16;
  int64_t reach = 0;  // a count the nearest place reaches at least
  if (pixels.size() > 2 * kSample) {
    std::vector<Significant> sample;
    std::vector<size_t> sample_offsets;
    EvenSample(pixels, offsets, kSample, sample, sample_offsets);
    Shortlist candidates;
    for (int32_t y = 0; y < places_y; ++y) {
      for (int32_t x0 = 0; x0 < places_x; x0 += kGroup) {
        const int32_t width = std::min(kGroup, places_x - x0);
        if (over_limit(static_cast<uint64_t>(width) * kSample)) return std::nullopt;
        count_run({&planes, sample.data(), sample_offsets.data(), 0, kSample, place_index(x0, y),
                   width, counts});
        any_excluded = taken && taken->Mark(x0, y, width, excluded);
        for (int32_t i = 0; i < width; ++i) {
          if (!(any_excluded && excluded[i])) candidates.Note(counts[i], x0 + i, y);
        }
      }
    }
    for (const auto& [x, y] : candidates.places) {
      if (over_limit(pixels.size())) return std::nullopt;
      reach = std::max(reach, WithinAt(planes, pixels, offsets, place_index(x, y)));
    }
  }

  int64_t best = -1;
  std::pair<int32_t, int32_t> best_place{0, 0};
  int64_t totals[kGroup];
  for (int32_t y = 0; y < places_y; ++y) {
    for (int32_t x0 = 0; x0 < places_x; x0 += kGroup) {
      const int32_t width = std::min(kGroup, places_x - x0);
      std::fill(totals, totals + width, 0);
      any_excluded = taken && taken->Mark(x0, y, width, excluded);
      if (any_excluded && std::count(excluded, excluded + width, false) == 0) continue;
      bool hopeless = false;
      for (size_t first = 0; first < pixels.size() && !hopeless; first += kRun) {
        const size_t last = std::min(pixels.size(), first + kRun);
        if (over_limit(static_cast<uint64_t>(width) * (last - first))) return std::nullopt;
        count_run({&planes, pixels.data(), offsets.data(), first, last, place_index(x0, y), width,
                   counts});
        int64_t most = 0;
        for (int32_t i = 0; i < width; ++i) {
          totals[i] += counts[i];
          if (!(any_excluded && excluded[i])) most = std::max(most, totals[i]);
        }
        // Even with every pixel left within, none of these places would
        // reach the nearest place's count, or beat (or come before, on a
        // tie) the best so far.
        const int64_t can_reach = most + (n - static_cast<int64_t>(last));
        hopeless = can_reach < reach || can_reach <= best;
      }
      if (hopeless) continue;
      for (int32_t i = 0; i < width; ++i) {
        if (totals[i] > best && !(any_excluded && excluded[i])) {
          best = totals[i];
          best_place = {x0 + i, y};
        }
      }
      if (best == n) return best_place;  // nothing comes nearer than all
    }
  }
  if (best < 0) {
    count.none_left = true;
    return std::nullopt;
  }
  return best_place;
}

// The nearest place looked for within about `budget` comparisons: up to
// kApproxPixels pixels spread over the picture are counted at every place
// of evenly spaced rows, as many rows as the budget pays for; the
// Shortlist::kSize places that do best on them are counted in full, and the best
// of those (the first in scan order on a tie) is the answer. nullopt when
// stopped.
std::optional<std::pair<int32_t, int32_t>> ApproximateNearestPlace(
    const Planes& planes, const PixelImage& picture, const std::vector<Significant>& pixels,
    const std::vector<size_t>& offsets, uint64_t budget, CompareCount& count,
    const Taken* taken = nullptr) {
  constexpr size_t kApproxPixels = 1024;
  const auto sw = static_cast<int32_t>(planes.width);
  const auto sh = static_cast<int32_t>(planes.area / planes.width);
  const int32_t places_x = sw - picture.Width() + 1;
  const int32_t places_y = sh - picture.Height() + 1;
  const uint64_t row_places = static_cast<uint64_t>(places_x);
  size_t m = std::min(pixels.size(), kApproxPixels);
  uint64_t rows = budget / (row_places * m);
  if (rows == 0) {  // a small budget: fewer pixels, one row at least
    m = static_cast<size_t>(std::clamp<uint64_t>(budget / row_places, 1, m));
    rows = 1;
  }
  rows = std::min<uint64_t>(rows, static_cast<uint64_t>(places_y));
  std::vector<Significant> sample;
  std::vector<size_t> sample_offsets;
  EvenSample(pixels, offsets, m, sample, sample_offsets);
  const CountRun count_run = ChooseCountRun();
  uint8_t counts[kGroup];
  int64_t totals[kGroup];
  Shortlist candidates;
  for (uint64_t r = 0; r < rows; ++r) {
    const auto y = static_cast<int32_t>(r * static_cast<uint64_t>(places_y) / rows);
    for (int32_t x0 = 0; x0 < places_x; x0 += kGroup) {
      const int32_t width = std::min(kGroup, places_x - x0);
      std::fill(totals, totals + width, 0);
      for (size_t first = 0; first < m; first += kRun) {
        const size_t last = std::min(m, first + kRun);
        if (count.Over(static_cast<uint64_t>(width) * (last - first))) return std::nullopt;
        count_run({&planes, sample.data(), sample_offsets.data(), first, last,
                   static_cast<size_t>(y) * planes.width + static_cast<size_t>(x0), width,
                   counts});
        for (int32_t i = 0; i < width; ++i) totals[i] += counts[i];
      }
      for (int32_t i = 0; i < width; ++i) {
        if (!(taken && taken->Excludes(x0 + i, y))) candidates.Note(totals[i], x0 + i, y);
      }
    }
  }
  int64_t best = -1;
  std::pair<int32_t, int32_t> best_place{0, 0};
  for (const auto& [x, y] : candidates.places) {
    if (count.Over(pixels.size())) return std::nullopt;
    const int64_t within = WithinAt(
        planes, pixels, offsets, static_cast<size_t>(y) * planes.width + static_cast<size_t>(x));
    if (within > best) {
      best = within;
      best_place = {x, y};
    }
  }
  if (best < 0) {
    count.none_left = true;
    return std::nullopt;
  }
  return best_place;
}

}  // namespace

FindExplanation ExplainLoadedFind(const PixelImage& picture, const PixelImage& screen,
                                  Tolerances tolerances, const PictureMatch& match,
                                  const ExplainLimits& limits) {
  FindExplanation out;
  out.picture_width = picture.Width();
  out.picture_height = picture.Height();
  out.screen_width = screen.Width();
  out.screen_height = screen.Height();
  if (picture.Width() < 1 || picture.Height() < 1) return out;
  if (screen.Width() < 1 || screen.Height() < 1) {
    out.outcome = FindExplanation::Outcome::kNoScreen;
    return out;
  }
  if (picture.Width() > screen.Width() || picture.Height() > screen.Height()) {
    out.outcome = FindExplanation::Outcome::kPictureTooLarge;
    return out;
  }
  // A negative tolerance (none comes from an accuracy) lets no pixel be within.
  const bool none_within = tolerances.blue < 0 || tolerances.green < 0 || tolerances.red < 0;
  const int32_t t[3] = {std::min(tolerances.blue, 255), std::min(tolerances.green, 255),
                        std::min(tolerances.red, 255)};
  const std::vector<Significant> pixels = SignificantPixels(picture, t);
  out.significant = static_cast<int64_t>(pixels.size());
  const bool found_inside = match.found && match.x >= 0 && match.y >= 0 &&
                            match.x <= screen.Width() - picture.Width() &&
                            match.y <= screen.Height() - picture.Height();
  std::pair<int32_t, int32_t> place{0, 0};
  if (found_inside) {
    place = {match.x, match.y};
    out.found = true;
  } else if (!none_within) {
    const Planes planes = MakePlanes(screen);
    const std::vector<size_t> offsets = PlaneOffsets(planes, pixels);
    CompareCount count{limits};
    auto nearest = NearestPlace(planes, picture, pixels, offsets, count);
    if (!nearest && !count.stopped && count.over_budget) {
      count.use_budget = false;
      out.approximate = true;
      nearest = ApproximateNearestPlace(planes, picture, pixels, offsets, limits.budget, count);
    }
    if (!nearest) {
      out.outcome = FindExplanation::Outcome::kStopped;
      out.approximate = false;
      return out;
    }
    place = *nearest;
  }
  FiguresAt(screen, pixels, t, place.first, place.second, out);
  if (none_within) out.within = 0;
  out.outcome = FindExplanation::Outcome::kPlace;
  return out;
}

std::vector<FindExplanation> NearestPlaces(const PixelImage& picture, const PixelImage& screen,
                                           Tolerances tolerances, const FindExplanation& first,
                                           size_t count, const ExplainLimits& limits) {
  std::vector<FindExplanation> places;
  if (first.outcome != FindExplanation::Outcome::kPlace || count == 0) return places;
  places.push_back(first);
  if (tolerances.blue < 0 || tolerances.green < 0 || tolerances.red < 0) return places;
  const int32_t t[3] = {std::min(tolerances.blue, 255), std::min(tolerances.green, 255),
                        std::min(tolerances.red, 255)};
  const std::vector<Significant> pixels = SignificantPixels(picture, t);
  const Planes planes = MakePlanes(screen);
  const std::vector<size_t> offsets = PlaneOffsets(planes, pixels);
  Taken taken;
  taken.width = picture.Width();
  taken.height = picture.Height();
  taken.places.emplace_back(first.x, first.y);
  ExplainLimits each = limits;
  each.budget = limits.budget / 4;
  while (places.size() < count) {
    CompareCount compares{each};
    bool approximate = false;
    auto nearest = NearestPlace(planes, picture, pixels, offsets, compares, &taken);
    if (!nearest && !compares.stopped && compares.over_budget) {
      compares.use_budget = false;
      approximate = true;
      nearest = ApproximateNearestPlace(planes, picture, pixels, offsets, each.budget, compares,
                                        &taken);
    }
    if (!nearest) break;  // stopped, or no room left
    FindExplanation e = first;
    e.found = false;
    e.approximate = approximate;
    FiguresAt(screen, pixels, t, nearest->first, nearest->second, e);
    places.push_back(e);
    taken.places.push_back(*nearest);
  }
  return places;
}

FindExplanation ExplainFind(std::string_view picture, std::string_view screen,
                            std::string_view colour_deviation, float accuracy,
                            const PictureMatch& match, const ExplainLimits& limits) {
  PixelImage screen_image;
  PixelImage picture_image;
  FindExplanation out;
  if (!picture_image.LoadFromBytes(picture)) return out;
  if (!screen_image.LoadFromBytes(screen)) {
    out.outcome = FindExplanation::Outcome::kNoScreen;
    return out;
  }
  return ExplainLoadedFind(picture_image, screen_image, TolerancesFor(accuracy, colour_deviation),
                           match, limits);
}

std::string SharePercent(int64_t within, int64_t significant) {
  if (significant <= 0) return "0";
  const int64_t tenths = within * 1000 / significant;  // rounded down
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10) {
    text += '.';
    text += static_cast<char>('0' + tenths % 10);
  }
  return text;
}

std::string NearPlaceLine(const FindExplanation& e) {
  return "near " + std::to_string(e.x) + " " + std::to_string(e.y) +
         (e.approximate ? " (approximate)" : "") + ": " + SharePercent(e.within, e.significant) +
         "%, largest difference " + std::to_string(e.largest_difference);
}

std::string ExplanationLine(const FindExplanation& e) {
  using Outcome = FindExplanation::Outcome;
  auto size = [](int32_t w, int32_t h) { return std::to_string(w) + "x" + std::to_string(h); };
  switch (e.outcome) {
    case Outcome::kPlace:
      return std::string(e.found ? "match " : "nearest ") + std::to_string(e.x) + " " +
             std::to_string(e.y) + (e.approximate ? " (approximate)" : "") + ": " + SharePercent(e.within, e.significant) + "% of " +
             std::to_string(e.significant) + (e.significant == 1 ? " pixel" : " pixels") +
             " within tolerance, largest difference " + std::to_string(e.largest_difference);
    case Outcome::kNoPicture:
      return "nearest: none, the picture does not decode";
    case Outcome::kNoScreen:
      return "nearest: none, the screen capture does not decode";
    case Outcome::kPictureTooLarge:
      return "nearest: none, the picture (" + size(e.picture_width, e.picture_height) +
             ") is larger than the screen (" + size(e.screen_width, e.screen_height) + ")";
    case Outcome::kStopped:
      break;
  }
  return "nearest: not worked out, stopped";
}

}  // namespace lansuo
