#include "imagesearch/any_scale_search.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

namespace lansuo {
namespace {

constexpr int kMaxProbes = 12;
constexpr int kSampleGrid = 8;  // samples: a grid of 8 x 8 over the compared pixels
constexpr int kOffsetsPerAxis = 9;
constexpr int64_t kMiddlePoints = 1024;
constexpr int64_t kCountedCells = 65536;
constexpr size_t kRankedPerGroup = 256;
constexpr size_t kFullChecksPerGroup = 4;
constexpr size_t kClimbsPerGroup = 4;
// A pixel outside its range counts as this much further.
constexpr int kOutsidePenalty = 3 * 255;
constexpr size_t kMaxGroups = 64;
constexpr int64_t kGroupedPlaces = 256;
// A place further than this from the closest so far is not ranked further.
constexpr double kMiddleBoundSlack = 2.0;

int32_t Floor(double v) { return static_cast<int32_t>(std::floor(v)); }
int32_t Ceil(double v) { return static_cast<int32_t>(std::ceil(v)); }

bool SamePixel(const uint8_t* p, Colour c) {
  return p[0] == c.blue && p[1] == c.green && p[2] == c.red;
}

// How far from a scaled pixel's centre the picture's pixels count for its
// range, in the picture's pixels (see the header).
double Reach(double scale) { return 0.5 * std::max(1.0, 1.0 / scale) + 0.5 / scale; }

// The picture's sums from its top-left corner, per channel and of its
// background pixels, so that the mean over any rectangle (of whole or
// fractional pixels) takes a few reads.
class PictureSums {
 public:
  PictureSums(const PixelImage& picture, std::optional<Colour> background)
      : w_(picture.Width()), h_(picture.Height()) {
    const size_t stride = static_cast<size_t>(w_) + 1;
    sums_.assign(stride * (static_cast<size_t>(h_) + 1) * 4, 0);
    const uint8_t* p = picture.Pixels();
    for (int32_t y = 0; y < h_; ++y) {
      int64_t row[4] = {0, 0, 0, 0};
      for (int32_t x = 0; x < w_; ++x, p += 3) {
        for (int c = 0; c < 3; ++c) row[c] += p[c];
        row[3] += background && SamePixel(p, *background);
        for (int c = 0; c < 4; ++c) {
          At(x + 1, y + 1, c) = At(x + 1, y, c) + row[c];
        }
      }
    }
  }

  // The means of the channels and the share of background over u0..u1,
  // v0..v1 (inside the picture, in its pixels from its top-left corner).
  void Mean(double u0, double v0, double u1, double v1, double out[4]) const {
    const double area = (u1 - u0) * (v1 - v0);
    double a[4], b[4], c[4], d[4];
    Sums(u1, v1, a);
    Sums(u0, v1, b);
    Sums(u1, v0, c);
    Sums(u0, v0, d);
    for (int k = 0; k < 4; ++k) out[k] = (a[k] - b[k] - c[k] + d[k]) / area;
  }

 private:
  int64_t& At(int32_t x, int32_t y, int c) {
    return sums_[(static_cast<size_t>(y) * (static_cast<size_t>(w_) + 1) + x) * 4 + c];
  }
  double Get(int32_t x, int32_t y, int c) const {
    return static_cast<double>(sums_[(static_cast<size_t>(y) * (static_cast<size_t>(w_) + 1) + x) * 4 + c]);
  }
  // Exact for pixels of one value each: the sum is bilinear within a pixel.
  void Sums(double u, double v, double out[4]) const {
    u = std::clamp(u, 0.0, static_cast<double>(w_));
    v = std::clamp(v, 0.0, static_cast<double>(h_));
    const int32_t x = std::min(Floor(u), w_ - 1), y = std::min(Floor(v), h_ - 1);
    const double fx = u - x, fy = v - y;
    for (int c = 0; c < 4; ++c) {
      const double top = Get(x, y, c) * (1 - fx) + Get(x + 1, y, c) * fx;
      const double bottom = Get(x, y + 1, c) * (1 - fx) + Get(x + 1, y + 1, c) * fx;
      out[c] = top * (1 - fy) + bottom * fy;
    }
  }

  int32_t w_, h_;
  std::vector<int64_t> sums_;
};

// The screen as cells of f x f pixels, the mean of each channel in a plane
// of its own (the cells of the last column and row hold what is left), and
// how many cells lie below each value, per channel.
struct Cells {
  int32_t f = 1;
  int32_t w = 0;
  int32_t h = 0;
  std::vector<uint8_t> plane[3];
  // Cells counted by colour in steps of 16 per channel, summed from the
  // lowest: sums[b][g][r] cells have blue < 16 b, green < 16 g, red < 16 r.
  std::vector<uint32_t> sums = std::vector<uint32_t>(17 * 17 * 17, 0);
  // Counted are the cells of every step-th row and column, `counted` of them
  // (enough to tell a rare colour from a common one).
  int32_t step = 1;
  int64_t counted = 0;

  // Cells that may lie within lo..hi (all those in the steps it touches).
  uint32_t Within(const uint8_t lo[3], const uint8_t hi[3]) const {
    const int a[3] = {lo[0] >> 4, lo[1] >> 4, lo[2] >> 4};
    const int b[3] = {(hi[0] >> 4) + 1, (hi[1] >> 4) + 1, (hi[2] >> 4) + 1};
    auto at = [&](int x, int y, int z) { return int64_t{sums[(x * 17 + y) * 17 + z]}; };
    const int64_t n = at(b[0], b[1], b[2]) - at(a[0], b[1], b[2]) - at(b[0], a[1], b[2]) -
                      at(b[0], b[1], a[2]) + at(a[0], a[1], b[2]) + at(a[0], b[1], a[2]) +
                      at(b[0], a[1], a[2]) - at(a[0], a[1], a[2]);
    return static_cast<uint32_t>(n);
  }
};

// The means of `count` whole cells of F x F pixels from their columns' sums.
template <int F>
void WholeCells(const uint16_t* sums, int32_t count, uint8_t* const planes[3]) {
  constexpr int kShift = F == 1 ? 0 : F == 2 ? 2 : F == 4 ? 4 : 6;
  constexpr uint32_t kHalf = F * F / 2;
  for (int32_t cx = 0; cx < count; ++cx) {
    const uint16_t* p = sums + 3 * static_cast<size_t>(cx) * F;
    uint32_t b = 0, g = 0, r = 0;
    for (int k = 0; k < F; ++k) {
      b += p[3 * k];
      g += p[3 * k + 1];
      r += p[3 * k + 2];
    }
    planes[0][cx] = static_cast<uint8_t>((b + kHalf) >> kShift);
    planes[1][cx] = static_cast<uint8_t>((g + kHalf) >> kShift);
    planes[2][cx] = static_cast<uint8_t>((r + kHalf) >> kShift);
  }
}

bool BuildCells(const PixelImage& screen, int32_t f, Cells& cells, const std::stop_token& stop) {
  const int32_t W = screen.Width();
  const int32_t H = screen.Height();
  cells.f = f;
  cells.w = (W + f - 1) / f;
  cells.h = (H + f - 1) / f;
  for (auto& plane : cells.plane) plane.assign(static_cast<size_t>(cells.w) * cells.h, 0);
  const size_t row_bytes = 3 * static_cast<size_t>(W);
  std::vector<uint16_t> sums(row_bytes);
  std::fill(cells.sums.begin(), cells.sums.end(), 0u);
  cells.step = 1;
  cells.counted = 0;
  while (int64_t{cells.w / cells.step} * (cells.h / cells.step) > kCountedCells) cells.step *= 2;
  auto sum_at = [&](int x, int y, int z) -> uint32_t& { return cells.sums[(x * 17 + y) * 17 + z]; };
  for (int32_t cy = 0; cy < cells.h; ++cy) {
    if (stop.stop_requested()) return false;
    const int32_t y0 = cy * f;
    const int32_t rows = std::min(f, H - y0);
    std::fill(sums.begin(), sums.end(), uint16_t{0});
    uint16_t* const s = sums.data();
    for (int32_t r = 0; r < rows; ++r) {
      const uint8_t* row = screen.Pixels() + static_cast<size_t>(y0 + r) * row_bytes;
      for (size_t i = 0; i < row_bytes; ++i) s[i] = static_cast<uint16_t>(s[i] + row[i]);
    }
    const size_t out = static_cast<size_t>(cy) * cells.w;
    uint8_t* const planes[3] = {cells.plane[0].data() + out, cells.plane[1].data() + out,
                                cells.plane[2].data() + out};
    // Whole cells: f x f pixels, so the mean is a shift away.
    const int32_t whole = rows == f ? W / f : 0;
    switch (f) {
      case 1: WholeCells<1>(s, whole, planes); break;
      case 2: WholeCells<2>(s, whole, planes); break;
      case 4: WholeCells<4>(s, whole, planes); break;
      default: WholeCells<8>(s, whole, planes); break;
    }
    for (int32_t cx = whole; cx < cells.w; ++cx) {
      const int32_t x0 = cx * f;
      const int32_t cols = std::min(f, W - x0);
      uint32_t sum[3] = {0, 0, 0};
      for (int32_t x = x0; x < x0 + cols; ++x) {
        for (int c = 0; c < 3; ++c) sum[c] += s[3 * static_cast<size_t>(x) + c];
      }
      const uint32_t n = static_cast<uint32_t>(cols * rows);
      for (int c = 0; c < 3; ++c) planes[c][cx] = static_cast<uint8_t>((sum[c] + n / 2) / n);
    }
    if (cy % cells.step != 0) continue;
    for (int32_t cx = 0; cx < cells.w; cx += cells.step) {
      ++sum_at((planes[0][cx] >> 4) + 1, (planes[1][cx] >> 4) + 1, (planes[2][cx] >> 4) + 1);
      ++cells.counted;
    }
  }
  for (int axis = 0; axis < 3; ++axis) {
    for (int x = 1; x <= 16; ++x) {
      for (int y = 0; y <= 16; ++y) {
        for (int z = 0; z <= 16; ++z) {
          if (axis == 0) sum_at(x, y, z) += sum_at(x - 1, y, z);
          if (axis == 1) sum_at(y, x, z) += sum_at(y, x - 1, z);
          if (axis == 2) sum_at(y, z, x) += sum_at(y, z, x - 1);
        }
      }
    }
  }
  return true;
}

// A cell tested at an offset from the cell that holds the picture's centre.
struct Probe {
  int32_t di = 0;
  int32_t dj = 0;
  uint8_t lo[3] = {0, 0, 0};
  uint8_t hi[3] = {255, 255, 255};
  double passing = 0;  // the share of the screen's cells likely within lo..hi
};

// Sizes whose longer side is first..last long, tested with the same probes.
struct Band {
  int32_t first = 0;
  int32_t last = 0;
  int32_t f = 1;  // the cells it is tested on
  std::vector<Probe> probes;
};

// The range of the mean colour that the screen cell (di, dj) from the cell
// of the picture's centre shows when the picture is shown at a scale from
// lo to hi, wherever in its cell the centre lies: the means of the picture
// under the cell at both scales and at several places of the centre, and how
// much of it is background at most. False when the cell may reach past the
// picture (or as far as resampling carries what lies beyond it).
bool CellRange(const PictureSums& sums, int32_t pw, int32_t ph, int32_t f, double lo, double hi,
               int32_t di, int32_t dj, double range_lo[3], double range_hi[3], double& background) {
  const int phases = std::min(f, 3);
  for (int c = 0; c < 3; ++c) {
    range_lo[c] = 255;
    range_hi[c] = 0;
  }
  background = 0;
  for (double s : {lo, hi}) {
    const double reach = 0.5 * std::max(1.0, 1.0 / s);
    for (int py = 0; py < phases; ++py) {
      for (int px = 0; px < phases; ++px) {
        const double phase_x = f * (px + 0.5) / phases, phase_y = f * (py + 0.5) / phases;
        const double u0 = pw / 2.0 + (di * f - phase_x) / s, u1 = u0 + f / s;
        const double v0 = ph / 2.0 + (dj * f - phase_y) / s, v1 = v0 + f / s;
        if (u0 < reach || v0 < reach || u1 > pw - reach || v1 > ph - reach) return false;
        double mean[4];
        sums.Mean(u0, v0, u1, v1, mean);
        for (int c = 0; c < 3; ++c) {
          range_lo[c] = std::min(range_lo[c], mean[c]);
          range_hi[c] = std::max(range_hi[c], mean[c]);
        }
        background = std::max(background, mean[3]);
      }
    }
  }
  return true;
}

// Up to kOffsetsPerAxis offsets spread over -reach..reach.
std::vector<int32_t> Offsets(int32_t reach) {
  std::vector<int32_t> out;
  const int32_t n = std::min(2 * reach + 1, kOffsetsPerAxis);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t v = n == 1 ? 0 : -reach + static_cast<int32_t>(std::lround(2.0 * reach * k / (n - 1)));
    if (out.empty() || out.back() != v) out.push_back(v);
  }
  return out;
}

std::vector<Probe> ProbesOf(const PictureSums& sums, int32_t pw, int32_t ph, int32_t f,
                            int32_t longer, const Band& band, const int tolerance[3],
                            const Cells* cells) {
  const double lo = static_cast<double>(band.first) / longer;
  const double hi = static_cast<double>(band.last) / longer;
  const int32_t reach_x = Ceil(pw * hi / (2.0 * f)) + 1;
  const int32_t reach_y = Ceil(ph * hi / (2.0 * f)) + 1;
  std::vector<Probe> subject, mixed;
  for (int32_t dj : Offsets(reach_y)) {
    for (int32_t di : Offsets(reach_x)) {
      double range_lo[3], range_hi[3], background = 0;
      if (!CellRange(sums, pw, ph, f, lo, hi, di, dj, range_lo, range_hi, background)) continue;
      if (background > 0.99) continue;  // the picture's frame, whatever is shown there
      Probe p;
      p.di = di;
      p.dj = dj;
      for (int c = 0; c < 3; ++c) {
        // The centre's places between those measured, and the resampling.
        const double slack = (range_hi[c] - range_lo[c]) / 2 + tolerance[c];
        p.lo[c] = static_cast<uint8_t>(std::clamp(std::floor(range_lo[c] - slack), 0.0, 255.0));
        p.hi[c] = static_cast<uint8_t>(std::clamp(std::ceil(range_hi[c] + slack), 0.0, 255.0));
      }
      if (cells) p.passing = cells->Within(p.lo, p.hi) / static_cast<double>(std::max<int64_t>(1, cells->counted));
      (background > 0 ? mixed : subject).push_back(p);
    }
  }
  // Cells of the subject alone where there are enough, since the picture's
  // background colour need not show on the screen; the rarest first.
  auto rarest = [](const Probe& x, const Probe& y) { return x.passing < y.passing; };
  std::stable_sort(subject.begin(), subject.end(), rarest);
  std::stable_sort(mixed.begin(), mixed.end(), rarest);
  std::vector<Probe> probes = subject;
  if (probes.size() < 4) probes.insert(probes.end(), mixed.begin(), mixed.end());
  std::stable_sort(probes.begin(), probes.end(), rarest);
  if (probes.size() > kMaxProbes) probes.resize(kMaxProbes);
  return probes;
}

struct CoarsePlace {
  int32_t band = 0;
  int32_t ci = 0;
  int32_t cj = 0;
};

// The cells of `band` whose probes all pass, as places of the picture's
// centre; false when stopped.
bool ScanBand(const Cells& cells, const Band& band, int32_t band_index,
              std::vector<CoarsePlace>& places, const std::stop_token& stop) {
  int32_t di_min = 0, di_max = 0, dj_min = 0, dj_max = 0;
  for (const Probe& p : band.probes) {
    di_min = std::min(di_min, p.di);
    di_max = std::max(di_max, p.di);
    dj_min = std::min(dj_min, p.dj);
    dj_max = std::max(dj_max, p.dj);
  }
  const int32_t ci_first = -di_min;
  const int32_t ci_last = cells.w - 1 - di_max;
  const int32_t cj_first = -dj_min;
  const int32_t cj_last = cells.h - 1 - dj_max;
  constexpr int32_t kChunk = 64;
  uint8_t mask[kChunk];
  for (int32_t cj = cj_first; cj <= cj_last; ++cj) {
    if (stop.stop_requested()) return false;
    for (int32_t ci0 = ci_first; ci0 <= ci_last; ci0 += kChunk) {
      const int32_t n = std::min(kChunk, ci_last - ci0 + 1);
      bool any = true;
      std::fill(mask, mask + n, uint8_t{1});
      for (size_t k = 0; k < band.probes.size() && any; ++k) {
        const Probe& p = band.probes[k];
        const ptrdiff_t at = static_cast<ptrdiff_t>(cj + p.dj) * cells.w + ci0 + p.di;
        const uint8_t* b = cells.plane[0].data() + at;
        const uint8_t* g = cells.plane[1].data() + at;
        const uint8_t* r = cells.plane[2].data() + at;
        const uint8_t bl = p.lo[0], bh = p.hi[0], gl = p.lo[1], gh = p.hi[1], rl = p.lo[2],
                      rh = p.hi[2];
        uint8_t seen = 0;
        for (int32_t i = 0; i < n; ++i) {
          mask[i] = static_cast<uint8_t>(mask[i] & (b[i] >= bl) & (b[i] <= bh) & (g[i] >= gl) &
                                         (g[i] <= gh) & (r[i] >= rl) & (r[i] <= rh));
          seen |= mask[i];
        }
        any = seen != 0;
      }
      if (!any) continue;
      for (int32_t i = 0; i < n; ++i) {
        if (!mask[i]) continue;
        if (static_cast<int64_t>(places.size()) >= kMaxCoarsePlaces) return true;
        places.push_back({band_index, ci0 + i, cj});
      }
    }
  }
  return true;
}

// One size of the picture: its compared pixels' ranges (widened by the
// tolerance) and the closest value resampling gives, for a few spread
// samples at once and for all of them when a place comes that far.
class ScaledModel {
 public:
  ScaledModel(const PixelImage& picture, std::optional<Colour> background,
              const std::vector<int32_t>* bg_prefix, int32_t length, int32_t longer,
              const Tolerances& t)
      : picture_(picture), background_(background), bg_prefix_(bg_prefix) {
    scale = static_cast<double>(length) / longer;
    w = ScaledLength(picture.Width(), scale);
    h = ScaledLength(picture.Height(), scale);
    tolerance_[0] = std::clamp(t.blue + kResamplingAllowance, 0, 255);
    tolerance_[1] = std::clamp(t.green + kResamplingAllowance, 0, 255);
    tolerance_[2] = std::clamp(t.red + kResamplingAllowance, 0, 255);
    Axis(picture.Width(), w, cols_);
    Axis(picture.Height(), h, rows_);
    auto first_last = [](const std::vector<Span>& spans, int32_t& first, int32_t& last) {
      first = -1;
      last = -1;
      for (int32_t i = 0; i < static_cast<int32_t>(spans.size()); ++i) {
        if (!spans[i].inside) continue;
        if (first < 0) first = i;
        last = i;
      }
    };
    int32_t i0, i1, j0, j1;
    first_last(cols_, i0, i1);
    first_last(rows_, j0, j1);
    if (i0 < 0 || j0 < 0) return;
    if (!background_ && int64_t{i1 - i0 + 1} * (j1 - j0 + 1) < kMinComparedPixels) return;
    // Samples: a grid over the compared pixels, then from a finer grid the
    // pixels where the picture changes most (its edges, which tell one size
    // and place from the next).
    Points fine;
    for (int gy = 0; gy < 2 * kSampleGrid; ++gy) {
      for (int gx = 0; gx < 2 * kSampleGrid; ++gx) {
        const int32_t i = i0 + static_cast<int32_t>((gx + 0.5) * (i1 - i0 + 1) / (2 * kSampleGrid));
        const int32_t j = j0 + static_cast<int32_t>((gy + 0.5) * (j1 - j0 + 1) / (2 * kSampleGrid));
        if (!Compared(i, j)) continue;
        Add(i, j, fine);
        if (gx % 2 == 0 && gy % 2 == 0) Add(i, j, samples_);
      }
    }
    std::vector<std::pair<int, size_t>> contrast;
    for (size_t k = 0; k < fine.Count(); ++k) {
      int spread = 0;
      for (int c = 0; c < 3; ++c) spread += fine.hi[3 * k + c] - fine.lo[3 * k + c];
      contrast.emplace_back(-spread, k);
    }
    const size_t edges = std::min(contrast.size(), static_cast<size_t>(kSampleGrid * kSampleGrid / 2));
    std::partial_sort(contrast.begin(), contrast.begin() + static_cast<ptrdiff_t>(edges), contrast.end());
    // An edge, then two of the grid, and so on: a wrong place fails within
    // the first few of them, whichever part of the picture tells it.
    Points grid;
    std::swap(grid, samples_);
    for (size_t e = 0, g = 0; e < edges || g < grid.Count();) {
      if (e < edges) samples_.Append(fine, contrast[e++].second);
      for (int k = 0; k < 2 && g < grid.Count(); ++k) samples_.Append(grid, g++);
    }
    usable = samples_.Count() >= 8;
  }

  // Whether the samples pass at (x, y) on the screen, and their distance
  // from the closest values there.
  bool QuickCheck(const PixelImage& screen, int32_t x, int32_t y, double& error) const {
    const int32_t W = screen.Width();
    if (x < 0 || y < 0 || x + w > W || y + h > screen.Height()) return false;
    const size_t n = samples_.Count();
    const size_t allowed = n / 4;
    size_t fails = 0;
    int64_t sum = 0;
    for (size_t k = 0; k < n; ++k) {
      const uint8_t* p =
          screen.Pixels() + (static_cast<size_t>(y + samples_.j[k]) * W + x + samples_.i[k]) * 3;
      // Besides a quarter of them in all, no more than 3 and a quarter of
      // those seen so far: most places are told wrong by their first few.
      if (!samples_.Within(k, p) && (++fails > allowed || fails > 3 + k / 4)) return false;
      sum += samples_.Distance(k, p);
    }
    error = static_cast<double>(sum) / static_cast<double>(n);
    return true;
  }

  // The distance of the screen at (x, y) from the closest values on about
  // kMiddlePoints compared pixels spread evenly over the picture, per pixel;
  // the largest double when past `bound`, or when fewer than kMinWithinShare
  // of those pixels lie within their ranges.
  double MiddleError(const PixelImage& screen, int32_t x, int32_t y, double bound) {
    if (x < 0 || y < 0 || x + w > screen.Width() || y + h > screen.Height()) {
      return std::numeric_limits<double>::max();
    }
    if (!middle_built_) {
      middle_built_ = true;
      int64_t n = 0;
      for (int32_t j = 0; j < h; ++j) {
        for (int32_t i = 0; i < w; ++i) n += Compared(i, j);
      }
      const int32_t step = std::max<int32_t>(
          1, static_cast<int32_t>(std::sqrt(static_cast<double>(n) / kMiddlePoints)));
      for (int32_t j = step / 2; j < h; j += step) {
        for (int32_t i = step / 2; i < w; i += step) {
          if (Compared(i, j)) Add(i, j, middle_);
        }
      }
      const int64_t telling = std::count(middle_.telling.begin(), middle_.telling.end(), uint8_t{1});
      middle_telling_allowed_ = Allowance(static_cast<size_t>(telling));
    }
    const size_t n = middle_.Count();
    if (n == 0) return std::numeric_limits<double>::max();
    const double limit = bound * static_cast<double>(n);
    const size_t allowed = Allowance(n);
    const int32_t W = screen.Width();
    int64_t sum = 0;
    size_t fails = 0, telling_fails = 0;
    for (size_t k = 0; k < n; ++k) {
      const uint8_t* p =
          screen.Pixels() + (static_cast<size_t>(y + middle_.j[k]) * W + x + middle_.i[k]) * 3;
      const bool out = !middle_.Within(k, p);
      sum += middle_.Distance(k, p) + (out ? kOutsidePenalty : 0);
      fails += out;
      telling_fails += out & middle_.telling[k];
      if ((k & 63) == 63 && (static_cast<double>(sum) > limit || fails > allowed)) {
        return std::numeric_limits<double>::max();
      }
    }
    if (fails > allowed || telling_fails > middle_telling_allowed_) {
      return std::numeric_limits<double>::max();
    }
    return static_cast<double>(sum) / static_cast<double>(n);
  }

  // Every compared pixel at (x, y): how many of how many lie within their
  // ranges; with `count_all` false it stops once the share can no longer be
  // reached. False when stopped while the ranges were being built.
  bool FullCheck(const PixelImage& screen, int32_t x, int32_t y, bool count_all,
                 int64_t& compared, int64_t& within, const std::stop_token& stop) {
    compared = 0;
    within = 0;
    telling_ = 0;
    telling_within_ = 0;
    if (!full_built_ && !BuildFull(stop)) return false;
    const int64_t n = full_compared_;
    compared = n;
    if (n < kMinComparedPixels) return true;
    const int64_t allowed = n - RequiredWithin(n);
    const int32_t W = screen.Width();
    const size_t fw = static_cast<size_t>(full_i1_ - full_i0_ + 1);
    int64_t fails = 0;
    for (int32_t j = full_j0_; j <= full_j1_; ++j) {
      const size_t row = static_cast<size_t>(j - full_j0_) * fw;
      const uint8_t* lo = &full_lo_[3 * row];
      const uint8_t* hi = &full_hi_[3 * row];
      const uint8_t* flag = &full_flag_[row];
      const uint8_t* p = screen.Pixels() + (static_cast<size_t>(y + j) * W + x + full_i0_) * 3;
      int64_t in_row = 0, telling_row = 0, telling_in_row = 0, compared_row = 0;
      for (size_t i = 0; i < fw; ++i) {
        const int in = (p[3 * i] >= lo[3 * i]) & (p[3 * i] <= hi[3 * i]) &
                       (p[3 * i + 1] >= lo[3 * i + 1]) & (p[3 * i + 1] <= hi[3 * i + 1]) &
                       (p[3 * i + 2] >= lo[3 * i + 2]) & (p[3 * i + 2] <= hi[3 * i + 2]);
        const int f = flag[i];
        compared_row += f & 1;
        in_row += in & f;
        telling_row += f >> 1;
        telling_in_row += in & (f >> 1);
      }
      within += in_row;
      telling_ += telling_row;
      telling_within_ += telling_in_row;
      fails += compared_row - in_row;
      if (fails > allowed && !count_all) return true;
    }
    return true;
  }

  // Whether the last FullCheck's place counts as a match.
  bool Matched(int64_t compared, int64_t within) const {
    return compared >= kMinComparedPixels && within >= RequiredWithin(compared) &&
           telling_ >= kMinTellingPixels && telling_within_ >= RequiredWithin(telling_);
  }

  // How many of n spread pixels may lie outside their ranges where the
  // whole picture passes: the rule's share, and three standard deviations
  // of a sample's share, plus one.
  static size_t Allowance(size_t n) {
    const double share = 1 - kMinWithinShare;
    const double v = static_cast<double>(n);
    return static_cast<size_t>(share * v + 3 * std::sqrt(v * share * (1 - share)) + 1);
  }

  static int64_t RequiredWithin(int64_t compared) {
    return static_cast<int64_t>(std::ceil(kMinWithinShare * static_cast<double>(compared) - 1e-9));
  }

  bool usable = false;
  double scale = 1;
  int32_t w = 0;
  int32_t h = 0;

 private:
  struct Span {
    int32_t a = 0;  // the picture's pixels a..b count for this scaled pixel
    int32_t b = 0;
    bool inside = false;
    double centre = 0;  // in the picture's pixels
  };
  struct Points {
    std::vector<int32_t> i, j;
    std::vector<uint8_t> lo, hi, mid;  // 3 a point
    std::vector<uint8_t> telling;      // the range holds few colours
    size_t Count() const { return i.size(); }
    void Append(const Points& from, size_t k) {
      i.push_back(from.i[k]);
      j.push_back(from.j[k]);
      lo.insert(lo.end(), &from.lo[3 * k], &from.lo[3 * k] + 3);
      hi.insert(hi.end(), &from.hi[3 * k], &from.hi[3 * k] + 3);
      mid.insert(mid.end(), &from.mid[3 * k], &from.mid[3 * k] + 3);
      telling.push_back(from.telling[k]);
    }
    bool Within(size_t k, const uint8_t* p) const {
      const uint8_t* l = &lo[3 * k];
      const uint8_t* u = &hi[3 * k];
      return p[0] >= l[0] && p[0] <= u[0] && p[1] >= l[1] && p[1] <= u[1] && p[2] >= l[2] &&
             p[2] <= u[2];
    }
    int Distance(size_t k, const uint8_t* p) const {
      const uint8_t* m = &mid[3 * k];
      return std::abs(p[0] - m[0]) + std::abs(p[1] - m[1]) + std::abs(p[2] - m[2]);
    }
  };

  // The ranges of all compared pixels, row by row over the compared part:
  // the smallest and largest of the picture's pixels first along each of its
  // rows under each scaled column, then down those under each scaled row.
  bool BuildFull(const std::stop_token& stop) {
    full_built_ = true;
    full_compared_ = 0;
    int32_t i0 = -1, i1 = -1, j0 = -1, j1 = -1;
    for (int32_t i = 0; i < w; ++i) {
      if (!cols_[i].inside) continue;
      if (i0 < 0) i0 = i;
      i1 = i;
    }
    for (int32_t j = 0; j < h; ++j) {
      if (!rows_[j].inside) continue;
      if (j0 < 0) j0 = j;
      j1 = j;
    }
    if (i0 < 0 || j0 < 0) return true;
    full_i0_ = i0;
    full_i1_ = i1;
    full_j0_ = j0;
    full_j1_ = j1;
    const size_t fw = static_cast<size_t>(i1 - i0 + 1);
    const size_t fh = static_cast<size_t>(j1 - j0 + 1);
    const int32_t pw = picture_.Width();
    const int32_t y_first = rows_[j0].a, y_last = rows_[j1].b;
    // Per picture row, per scaled column.
    std::vector<uint8_t> row_lo(static_cast<size_t>(y_last - y_first + 1) * fw * 3);
    std::vector<uint8_t> row_hi(row_lo.size());
    for (int32_t y = y_first; y <= y_last; ++y) {
      const uint8_t* px = picture_.Pixels() + static_cast<size_t>(y) * pw * 3;
      uint8_t* lo = &row_lo[static_cast<size_t>(y - y_first) * fw * 3];
      uint8_t* hi = &row_hi[static_cast<size_t>(y - y_first) * fw * 3];
      for (size_t k = 0; k < fw; ++k) {
        const Span& c = cols_[i0 + k];
        uint8_t l[3] = {255, 255, 255}, u[3] = {0, 0, 0};
        for (int32_t x = c.a; x <= c.b; ++x) {
          for (int ch = 0; ch < 3; ++ch) {
            l[ch] = std::min(l[ch], px[3 * x + ch]);
            u[ch] = std::max(u[ch], px[3 * x + ch]);
          }
        }
        for (int ch = 0; ch < 3; ++ch) {
          lo[3 * k + ch] = l[ch];
          hi[3 * k + ch] = u[ch];
        }
      }
    }
    full_lo_.assign(fw * fh * 3, 0);
    full_hi_.assign(fw * fh * 3, 0);
    full_flag_.assign(fw * fh, 0);
    for (int32_t j = j0; j <= j1; ++j) {
      if (stop.stop_requested()) {
        full_built_ = false;
        return false;
      }
      const Span& r = rows_[j];
      uint8_t* lo = &full_lo_[static_cast<size_t>(j - j0) * fw * 3];
      uint8_t* hi = &full_hi_[static_cast<size_t>(j - j0) * fw * 3];
      uint8_t* flag = &full_flag_[static_cast<size_t>(j - j0) * fw];
      std::fill(lo, lo + 3 * fw, uint8_t{255});
      if (!r.inside) continue;
      for (int32_t y = r.a; y <= r.b; ++y) {
        const uint8_t* l = &row_lo[static_cast<size_t>(y - y_first) * fw * 3];
        const uint8_t* u = &row_hi[static_cast<size_t>(y - y_first) * fw * 3];
        for (size_t k = 0; k < 3 * fw; ++k) {
          lo[k] = std::min(lo[k], l[k]);
          hi[k] = std::max(hi[k], u[k]);
        }
      }
      for (size_t k = 0; k < fw; ++k) {
        if (!Compared(i0 + static_cast<int32_t>(k), j)) continue;
        int64_t colours = 1;
        for (int ch = 0; ch < 3; ++ch) {
          const int low = std::max(0, lo[3 * k + ch] - tolerance_[ch]);
          const int high = std::min(255, hi[3 * k + ch] + tolerance_[ch]);
          lo[3 * k + ch] = static_cast<uint8_t>(low);
          hi[3 * k + ch] = static_cast<uint8_t>(high);
          colours *= high - low + 1;
        }
        // At most kMaxTellingShare of the 256^3 colours.
        const bool telling =
            static_cast<double>(colours) <= kMaxTellingShare * 256.0 * 256.0 * 256.0;
        flag[k] = static_cast<uint8_t>(1 | (telling ? 2 : 0));
        ++full_compared_;
      }
    }
    return true;
  }

  void Axis(int32_t source, int32_t scaled, std::vector<Span>& spans) const {
    spans.resize(static_cast<size_t>(scaled));
    const double reach = Reach(scale);
    for (int32_t i = 0; i < scaled; ++i) {
      Span& s = spans[i];
      s.centre = (i + 0.5) / scale;
      const double from = s.centre - reach;
      const double to = s.centre + reach;
      s.inside = from >= 0 && to <= source;
      s.a = std::max(0, Floor(from));
      s.b = std::min(source - 1, Ceil(to) - 1);
    }
  }

  int64_t BackgroundIn(int32_t a0, int32_t b0, int32_t a1, int32_t b1) const {
    const std::vector<int32_t>& s = *bg_prefix_;
    const size_t stride = static_cast<size_t>(picture_.Width()) + 1;
    return s[(b1 + 1) * stride + a1 + 1] - s[b0 * stride + a1 + 1] - s[(b1 + 1) * stride + a0] +
           s[b0 * stride + a0];
  }

  bool Compared(int32_t i, int32_t j) const {
    const Span& c = cols_[i];
    const Span& r = rows_[j];
    if (!c.inside || !r.inside) return false;
    return !background_ ||
           BackgroundIn(c.a, r.a, c.b, r.b) < int64_t{c.b - c.a + 1} * (r.b - r.a + 1);
  }

  void Add(int32_t i, int32_t j, Points& points) const {
    const Span& c = cols_[i];
    const Span& r = rows_[j];
    const int32_t pw = picture_.Width();
    const uint8_t* px = picture_.Pixels();
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (int32_t y = r.a; y <= r.b; ++y) {
      const uint8_t* p = px + (static_cast<size_t>(y) * pw + c.a) * 3;
      for (int32_t x = c.a; x <= c.b; ++x, p += 3) {
        for (int ch = 0; ch < 3; ++ch) {
          lo[ch] = std::min<int>(lo[ch], p[ch]);
          hi[ch] = std::max<int>(hi[ch], p[ch]);
        }
      }
    }
    points.i.push_back(i);
    points.j.push_back(j);
    uint8_t mid[3];
    Closest(c.centre, r.centre, mid);
    double colours = 1;  // the share of all colours within the range
    for (int ch = 0; ch < 3; ++ch) {
      const int low = std::max(0, lo[ch] - tolerance_[ch]);
      const int high = std::min(255, hi[ch] + tolerance_[ch]);
      points.lo.push_back(static_cast<uint8_t>(low));
      points.hi.push_back(static_cast<uint8_t>(high));
      points.mid.push_back(mid[ch]);
      colours *= (high - low + 1) / 256.0;
    }
    points.telling.push_back(colours <= kMaxTellingShare ? 1 : 0);
  }

  // The value resampling most likely gives at (u, v) of the picture: the
  // mean of the pixels under it when shrunk, bilinear when grown.
  void Closest(double u, double v, uint8_t out[3]) const {
    const int32_t pw = picture_.Width();
    const int32_t ph = picture_.Height();
    const uint8_t* px = picture_.Pixels();
    if (scale < 1) {
      const double half = 0.5 / scale;
      const int32_t x0 = std::max(0, Floor(u - half)), x1 = std::min(pw - 1, Ceil(u + half) - 1);
      const int32_t y0 = std::max(0, Floor(v - half)), y1 = std::min(ph - 1, Ceil(v + half) - 1);
      int sum[3] = {0, 0, 0};
      for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
          const uint8_t* p = px + (static_cast<size_t>(y) * pw + x) * 3;
          for (int ch = 0; ch < 3; ++ch) sum[ch] += p[ch];
        }
      }
      const int n = (x1 - x0 + 1) * (y1 - y0 + 1);
      for (int ch = 0; ch < 3; ++ch) out[ch] = static_cast<uint8_t>((sum[ch] + n / 2) / n);
      return;
    }
    const double fx = std::clamp(u - 0.5, 0.0, pw - 1.0);
    const double fy = std::clamp(v - 0.5, 0.0, ph - 1.0);
    const int32_t x0 = Floor(fx), y0 = Floor(fy);
    const int32_t x1 = std::min(x0 + 1, pw - 1), y1 = std::min(y0 + 1, ph - 1);
    const double ax = fx - x0, ay = fy - y0;
    auto at = [&](int32_t x, int32_t y, int ch) {
      return static_cast<double>(px[(static_cast<size_t>(y) * pw + x) * 3 + ch]);
    };
    for (int ch = 0; ch < 3; ++ch) {
      const double top = at(x0, y0, ch) * (1 - ax) + at(x1, y0, ch) * ax;
      const double bottom = at(x0, y1, ch) * (1 - ax) + at(x1, y1, ch) * ax;
      out[ch] = static_cast<uint8_t>(std::lround(top * (1 - ay) + bottom * ay));
    }
  }

  const PixelImage& picture_;
  std::optional<Colour> background_;
  const std::vector<int32_t>* bg_prefix_;
  int tolerance_[3] = {0, 0, 0};
  std::vector<Span> cols_, rows_;
  Points samples_;
  Points middle_;
  bool middle_built_ = false;
  size_t middle_telling_allowed_ = 0;
  // Every compared pixel's range over columns full_i0_..full_i1_ and rows
  // full_j0_..full_j1_; flag: 1 compared, 2 telling.
  bool full_built_ = false;
  int64_t full_compared_ = 0;
  int32_t full_i0_ = 0, full_i1_ = -1, full_j0_ = 0, full_j1_ = -1;
  std::vector<uint8_t> full_lo_, full_hi_, full_flag_;
  int64_t telling_ = 0;         // of the last FullCheck: the telling pixels
  int64_t telling_within_ = 0;  // and those within their ranges
};

struct Place {
  int32_t length = 0;
  int32_t x = 0;
  int32_t y = 0;
  double error = 0;
  int64_t order = 0;
};

}  // namespace

int32_t ScaledLength(int32_t length, double scale) {
  if (length <= 0 || !(scale > 0)) return 0;
  const double v = std::floor(static_cast<double>(length) * scale + 0.5);
  if (v < 1) return 1;
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(v);
}

PictureMatch FindAnyScale(const PixelImage& picture, const PixelImage& screen,
                          Tolerances tolerances, std::stop_token stop, ScaledNearest* nearest,
                          bool whole) {
  PictureMatch none;
  if (nearest) *nearest = ScaledNearest{};
  const int32_t pw = picture.Width(), ph = picture.Height();
  const int32_t W = screen.Width(), H = screen.Height();
  if (pw < 1 || ph < 1 || W < 1 || H < 1) return none;
  const int32_t longer = std::max(pw, ph);
  const int32_t shorter = std::min(pw, ph);
  // The lengths of the longer side, as far as the screen holds the picture.
  const int32_t first = ScaledLength(longer, kMinFindScale);
  int32_t last = ScaledLength(longer, kMaxFindScale);
  while (last >= first) {
    const double s = static_cast<double>(last) / longer;
    if (ScaledLength(pw, s) <= W && ScaledLength(ph, s) <= H) break;
    --last;
  }
  if (last < first) return none;

  const std::optional<Colour> background =
      whole ? std::nullopt : BackgroundColour(picture);
  const PictureSums sums(picture, background);
  std::vector<int32_t> bg_prefix;
  if (background) {
    const size_t stride = static_cast<size_t>(pw) + 1;
    bg_prefix.assign(stride * (static_cast<size_t>(ph) + 1), 0);
    for (int32_t y = 0; y < ph; ++y) {
      int32_t row = 0;
      for (int32_t x = 0; x < pw; ++x) {
        row += SamePixel(picture.Pixels() + (static_cast<size_t>(y) * pw + x) * 3, *background);
        bg_prefix[(y + 1) * stride + x + 1] = bg_prefix[y * stride + x + 1] + row;
      }
    }
  }
  const int grey_tolerance[3] = {std::max(tolerances.blue, 0) + kResamplingAllowance / 2 + 1,
                                 std::max(tolerances.green, 0) + kResamplingAllowance / 2 + 1,
                                 std::max(tolerances.red, 0) + kResamplingAllowance / 2 + 1};

  // The cell size: the smallest picture at least 4 cells across, and every
  // band with a probe where a smaller size gives that.
  auto bands_of = [&](int32_t f) {
    std::vector<Band> bands;
    for (int32_t a = first; a <= last; a += f) bands.push_back({a, std::min(last, a + f - 1), 1, {}});
    // Nearest 100 % first.
    std::stable_sort(bands.begin(), bands.end(), [&](const Band& x, const Band& y) {
      auto distance = [&](const Band& b) {
        if (longer < b.first) return b.first - longer;
        if (longer > b.last) return longer - b.last;
        return 0;
      };
      return distance(x) < distance(y);
    });
    return bands;
  };
  int32_t f = 8;
  while (f > 1 && ScaledLength(shorter, kMinFindScale) < 4 * f) f /= 2;
  // Each band on the largest cells that leave it a probe.
  std::vector<Band> bands = bands_of(f);
  Cells cells_of[4];  // f = 1, 2, 4, 8
  auto cells_for = [&](int32_t size) -> Cells* {
    Cells& c = cells_of[size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3];
    if (c.w == 0 && !BuildCells(screen, size, c, stop)) return nullptr;
    return &c;
  };
  std::vector<CoarsePlace> coarse;
  for (size_t b = 0; b < bands.size(); ++b) {
    Band& band = bands[b];
    for (band.f = f; band.f >= 1; band.f /= 2) {
      const Cells* cells = cells_for(band.f);
      if (!cells) return none;
      band.probes = ProbesOf(sums, pw, ph, band.f, longer, band, grey_tolerance, cells);
      if (!band.probes.empty()) break;
    }
    if (band.f < 1) continue;  // too small to tell at these sizes
    const Cells* cells = cells_for(band.f);
    if (!ScanBand(*cells, band, static_cast<int32_t>(b), coarse, stop)) return none;
    if (static_cast<int64_t>(coarse.size()) >= kMaxCoarsePlaces) break;
  }

  // Each cell that passed, at every size of its band and every place that
  // puts the picture's centre in or next to the cell, on the samples.
  std::vector<std::optional<ScaledModel>> models(static_cast<size_t>(last - first + 1));
  auto model = [&](int32_t length) -> ScaledModel& {
    std::optional<ScaledModel>& m = models[static_cast<size_t>(length - first)];
    if (!m) m.emplace(picture, background, background ? &bg_prefix : nullptr, length, longer, tolerances);
    return *m;
  };
  // On cells of 4 pixels or more the picture is at least 16 pixels across at
  // every size: every other size and place is sampled (one a pixel or a size
  // off still passes), and the closest of them are refined below.
  // The kGroupedPlaces closest on the samples (the first found of equals).
  std::vector<Place> passed;
  int64_t order = 0;
  auto worse = [](const Place& a, const Place& b) {
    return a.error < b.error || (a.error == b.error && a.order < b.order);
  };
  auto keep = [&](const Place& p) {
    if (static_cast<int64_t>(passed.size()) < kGroupedPlaces) {
      passed.push_back(p);
      std::push_heap(passed.begin(), passed.end(), worse);
    } else if (worse(p, passed.front())) {
      std::pop_heap(passed.begin(), passed.end(), worse);
      passed.back() = p;
      std::push_heap(passed.begin(), passed.end(), worse);
    }
  };
  for (const CoarsePlace& c : coarse) {
    if (stop.stop_requested()) return none;
    const Band& band = bands[static_cast<size_t>(c.band)];
    const int32_t cell = band.f;
    const int32_t step = cell >= 4 ? 2 : 1;
    for (int32_t length = band.first; length <= band.last; ++length) {
      if ((length - first) % step != 0) continue;
      const ScaledModel& m = model(length);
      if (!m.usable) continue;
      const int32_t x_from = c.ci * cell - (m.w + 1) / 2 - 1, x_to = c.ci * cell + cell - m.w / 2 + 1;
      const int32_t y_from = c.cj * cell - (m.h + 1) / 2 - 1, y_to = c.cj * cell + cell - m.h / 2 + 1;
      for (int32_t y = y_from; y <= y_to; ++y) {
        if (y % step != 0) continue;
        for (int32_t x = x_from; x <= x_to; ++x) {
          if (x % step != 0) continue;
          double error = 0;
          if (m.QuickCheck(screen, x, y, error)) keep({length, x, y, error, order++});
        }
      }
    }
  }
  // From a place, to the closest on the wider spread of pixels among its
  // neighbours (a pixel and a size either way) while that gets closer.
  auto refine = [&](Place p) {
    for (int moves = 0; moves < 16; ++moves) {
      Place best = p;
      for (int32_t dl = -1; dl <= 1; ++dl) {
        const int32_t length = p.length + dl;
        if (length < first || length > last) continue;
        ScaledModel& m = model(length);
        if (!m.usable) continue;
        for (int32_t dy = -1; dy <= 1; ++dy) {
          for (int32_t dx = -1; dx <= 1; ++dx) {
            if (dl == 0 && dx == 0 && dy == 0) continue;
            const double error = m.MiddleError(screen, p.x + dx, p.y + dy, best.error);
            if (error < best.error) best = {length, p.x + dx, p.y + dy, error};
          }
        }
      }
      if (best.length == p.length && best.x == p.x && best.y == p.y) break;
      p = best;
    }
    return p;
  };
  // Places that lie near each other (one holds the other's centre) show one
  // occurrence: they are grouped, the closest on the samples leading. In
  // each group the places closest on the samples are ranked on a wider spread
  // of pixels, and compared in full in that order until one passes the rule.
  auto near = [&](const Place& p, const Place& q) {
    const ScaledModel& m = model(p.length);
    const ScaledModel& n = model(q.length);
    auto holds = [](int32_t x, int32_t y, int32_t w, int32_t h, double cx, double cy) {
      return cx >= x && cx < x + w && cy >= y && cy < y + h;
    };
    return holds(p.x, p.y, m.w, m.h, q.x + n.w / 2.0, q.y + n.h / 2.0) ||
           holds(q.x, q.y, n.w, n.h, p.x + m.w / 2.0, p.y + m.h / 2.0);
  };
  std::sort_heap(passed.begin(), passed.end(), worse);
  if (stop.stop_requested()) return none;
  std::vector<std::vector<Place>> groups;
  for (const Place& p : passed) {
    if (stop.stop_requested()) return none;
    auto g = std::find_if(groups.begin(), groups.end(),
                          [&](const std::vector<Place>& group) { return near(group.front(), p); });
    if (g != groups.end()) {
      if (g->size() < kRankedPerGroup) g->push_back(p);
    } else if (groups.size() < kMaxGroups) {
      groups.push_back({p});
    }
  }
  std::vector<Place> matches;
  int32_t full_checks = 0;
  for (std::vector<Place>& group : groups) {
    if (full_checks >= kMaxFullChecks) break;
    if (stop.stop_requested()) return none;
    double bound = std::numeric_limits<double>::max();
    for (Place& p : group) {
      if (stop.stop_requested()) return none;
      p.error = model(p.length).MiddleError(screen, p.x, p.y, bound);
      if (p.error < std::numeric_limits<double>::max() / kMiddleBoundSlack) {
        bound = std::min(bound, p.error * kMiddleBoundSlack);
      }
    }
    std::stable_sort(group.begin(), group.end(),
                     [](const Place& a, const Place& b) { return a.error < b.error; });
    if (group.front().error == std::numeric_limits<double>::max()) continue;
    // Each of the closest few climbs to the closest place near it; the
    // closest of where they end leads.
    std::vector<Place> climbed;
    std::vector<int32_t> lengths;
    for (size_t k = 0; k < group.size() && climbed.size() < kClimbsPerGroup; ++k) {
      if (group[k].error == std::numeric_limits<double>::max()) break;
      if (std::find(lengths.begin(), lengths.end(), group[k].length) != lengths.end()) continue;
      lengths.push_back(group[k].length);
      climbed.push_back(refine(group[k]));
    }
    std::stable_sort(climbed.begin(), climbed.end(),
                     [](const Place& a, const Place& b) { return a.error < b.error; });
    group.insert(group.begin(), climbed.begin(), climbed.end());
    const size_t tries = std::min(group.size(), kFullChecksPerGroup);
    for (size_t k = 0; k < tries && full_checks < kMaxFullChecks; ++k) {
      if (stop.stop_requested()) return none;
      const Place& p = group[k];
      if (p.error == std::numeric_limits<double>::max()) break;
      ScaledModel& m = model(p.length);
      int64_t compared = 0, within = 0;
      ++full_checks;
      if (!m.FullCheck(screen, p.x, p.y, nearest != nullptr, compared, within, stop)) return none;
      if (nearest && compared > 0 &&
          (!nearest->any || within * nearest->compared > nearest->within * compared)) {
        *nearest = {true, p.x, p.y, m.scale, compared, within};
      }
      if (m.Matched(compared, within)) {
        matches.push_back(p);
        break;
      }
    }
  }
  // Groups led by places of one occurrence at neighbouring sizes: the
  // closest stands for them.
  std::stable_sort(matches.begin(), matches.end(),
                   [](const Place& a, const Place& b) { return a.error < b.error; });
  for (size_t k = 0; k < matches.size(); ++k) {
    const bool near_a_match =
        std::any_of(matches.begin(), matches.begin() + static_cast<ptrdiff_t>(k),
                    [&](const Place& q) { return near(matches[k], q); });
    if (near_a_match) {
      matches.erase(matches.begin() + static_cast<ptrdiff_t>(k));
      --k;
    }
  }
  if (stop.stop_requested() || matches.empty()) return none;
  const auto best = std::min_element(matches.begin(), matches.end(), [&](const Place& a, const Place& b) {
    const int32_t da = std::abs(a.length - longer), db = std::abs(b.length - longer);
    if (da != db) return da < db;
    if (a.y != b.y) return a.y < b.y;
    return a.x < b.x;
  });
  PictureMatch match;
  match.found = true;
  match.x = best->x;
  match.y = best->y;
  match.scale = model(best->length).scale;
  if (nearest) {
    int64_t compared = 0, within = 0;
    if (!model(best->length).FullCheck(screen, best->x, best->y, true, compared, within, stop)) {
      return none;
    }
    *nearest = {true, best->x, best->y, match.scale, compared, within};
  }
  return match;
}

}  // namespace lansuo
