// Point-list search: SearchPoints.

#include <algorithm>
#include <cstring>
#include <vector>

#include "imagesearch/byte_math.h"
#include "imagesearch/search_bands.h"
#include "imagesearch/search_plan.h"
#include "imagesearch/search_routines.h"
#include "imagesearch/search_scan.h"

namespace lansuo {
namespace {

using scan::Candidate;
using scan::CheckBase;
using scan::ExtrasMatch;
using scan::MakePlan;
using scan::Plan;
using scan::Probe;
using scan::ProbeMatches;
using scan::RunPlan;
using scan::ScanJob;
using scan::ToProbes;

// The state VerifyPoints reads through its untyped context; upper, lower, dx and dy point into the
// caller's arrays of count entries and are read, not copied, so they must outlive the search.
struct PointCheck : CheckBase {
  const uint8_t* screen = nullptr;
  ptrdiff_t stride = 0;
  Probe anchor;
  int32_t count = 0;
  const uint8_t* upper = nullptr;
  const uint8_t* lower = nullptr;
  const int32_t* dx = nullptr;
  const int32_t* dy = nullptr;
  std::vector<Probe> extras;
};

// Called for each position that passed the probes; it rejects cheaply first (learned points,
// extras, the anchor's own range), then tests every listed point, and records the first that fails
// so that RunPlan can later make it a probe.
bool VerifyPoints(const void* context, ptrdiff_t anchor, int32_t /*x*/, int32_t /*y*/) {
  const auto& check = *static_cast<const PointCheck*>(context);
  if (check.stop->stop_requested()) return false;
  const uint8_t* at = check.screen + anchor;
  if (check.learned.Rejects(at) || !ExtrasMatch(check.extras, at) ||
      !ProbeMatches(check.anchor, at)) {
    return false;
  }
  ++check.learned.full_compares;
  // Counted before the loop, so every full compare counts, whether or not it fails.
  for (int32_t k = 0; k < check.count; ++k) {
    const ptrdiff_t offset =
        static_cast<ptrdiff_t>(check.dy[k]) * check.stride + 3 * static_cast<ptrdiff_t>(check.dx[k]);
    const uint8_t* p = at + offset;
    const uint8_t* hi = check.upper + 3 * static_cast<size_t>(k);
    const uint8_t* lo = check.lower + 3 * static_cast<size_t>(k);
    check.compared_bytes += 3;
    if (p[0] < lo[0] || p[0] > hi[0] || p[1] < lo[1] || p[1] > hi[1] || p[2] < lo[2] ||
        p[2] > hi[2]) {
      Probe point;
      point.offset = offset;
      std::memcpy(point.lo, lo, 3);
      std::memcpy(point.hi, hi, 3);
      check.learned.Add(point);
      return false;
    }
  }
  return true;
}

}  // namespace

int32_t SearchPoints(const uint8_t* screen, int32_t screen_width, int32_t screen_height,
                     int32_t picture_width, int32_t picture_height, int32_t anchor_x,
                     int32_t anchor_y, int32_t upper_blue, int32_t upper_green, int32_t upper_red,
                     int32_t lower_blue, int32_t lower_green, int32_t lower_red, int32_t count,
                     const uint8_t* upper, const uint8_t* lower, const int32_t* dx,
                     const int32_t* dy, int32_t* x, int32_t* y, int32_t /*option*/,
                     std::stop_token stop) {
  // Missing outputs, a negative count or a stop already requested give 0 with x and y untouched.
  if (!screen || !x || !y || count < 0 || stop.stop_requested()) return 0;
  // With count 0 the lists may be null: only the anchor's range is tested.
  if (count > 0 && (!upper || !lower || !dx || !dy)) return 0;
  if (screen_width < 1 || screen_height < 1 || picture_width < 1 || picture_height < 1) return 0;

  PointCheck check;
  const int32_t anchor_upper[3] = {upper_blue, upper_green, upper_red};
  const int32_t anchor_lower[3] = {lower_blue, lower_green, lower_red};
  for (int c = 0; c < 3; ++c) {
    // A range that is empty or wholly outside 0..255 matches nothing; any other is clamped, so
    // lower -5 and upper 300 become 0..255.
    if (anchor_upper[c] < anchor_lower[c] || anchor_upper[c] < 0 || anchor_lower[c] > 255) return 0;
    check.anchor.lo[c] = ClampByte(anchor_lower[c]);
    check.anchor.hi[c] = ClampByte(anchor_upper[c]);
  }
  // The places tried keep the whole picture, and every listed point, inside
  // the screen, whatever the lists hold.
  // (Each a loop of its own, which the compiler turns into vector code.)
  const size_t entries = static_cast<size_t>(count);
  // max(lower, upper) ^ upper is 0 exactly when lower <= upper; lower 200 with upper 100 gives 200
  // ^ 100, which is not 0.
  uint8_t empty = 0;  // non-zero where a lower bound exceeds its upper one
  for (size_t j = 0; j < 3 * entries; ++j) {
    empty |= static_cast<uint8_t>(std::max(lower[j], upper[j]) ^ upper[j]);
  }
  if (empty) return 0;  // a point that matches nothing
  int32_t min_dx = 0, max_dx = 0, min_dy = 0, max_dy = 0;
  for (size_t k = 0; k < entries; ++k) {
    min_dx = std::min(min_dx, dx[k]);
    max_dx = std::max(max_dx, dx[k]);
  }
  for (size_t k = 0; k < entries; ++k) {
    min_dy = std::min(min_dy, dy[k]);
    max_dy = std::max(max_dy, dy[k]);
  }
  // With screen width 100, picture width 20, anchor_x 5 and dx in -3..10: x0 = max(5, 3) = 5 and
  // x1 = min(85, 89) = 85. The 64-bit sums keep extreme offsets from overflowing.
  const int64_t x0 = std::max<int64_t>(anchor_x, -int64_t{min_dx});
  const int64_t x1 = std::min<int64_t>(int64_t{screen_width} - picture_width + anchor_x,
                                       int64_t{screen_width} - 1 - max_dx);
  const int64_t y0 = std::max<int64_t>(anchor_y, -int64_t{min_dy});
  const int64_t y1 = std::min<int64_t>(int64_t{screen_height} - picture_height + anchor_y,
                                       int64_t{screen_height} - 1 - max_dy);
  if (x0 > x1 || y0 > y1) return 0;

  // dx and dy stay 0, so the anchor's own pixel joins the ranking as one more point, keyed by its
  // lower bound.
  Candidate anchor;
  std::memcpy(anchor.lo, check.anchor.lo, 3);
  std::memcpy(anchor.hi, check.anchor.hi, 3);
  auto candidate = [&](size_t k) {
    Candidate c;
    c.dx = dx[k];
    c.dy = dy[k];
    std::memcpy(c.lo, lower + 3 * k, 3);
    std::memcpy(c.hi, upper + 3 * k, 3);
    return c;
  };
  // The lower bounds stand in for the points' colours when rarity is ranked.
  const Plan plan = MakePlan(static_cast<size_t>(count), lower, &anchor, candidate);

  ScanJob job;
  job.screen = screen;
  // Three bytes a pixel and no padding between rows.
  job.stride = 3 * static_cast<ptrdiff_t>(screen_width);
  job.screen_bytes = job.stride * screen_height;
  job.x0 = static_cast<int32_t>(x0);
  job.x1 = static_cast<int32_t>(x1);
  job.y0 = static_cast<int32_t>(y0);
  job.y1 = static_cast<int32_t>(y1);
  check.screen = screen;
  check.stride = job.stride;
  check.count = count;
  check.upper = upper;
  check.lower = lower;
  check.dx = dx;
  check.dy = dy;
  // Extras become byte offsets with the same stride the scan uses.
  check.extras = ToProbes(plan.extras, job.stride);
  // Points at the parameter itself, which lives until RunPlan returns.
  check.stop = &stop;
  job.verify = VerifyPoints;
  job.context = &check;
  // Only a found position writes x and y.
  return RunPlan(job, plan, check, x, y) ? 1 : 0;
}

}  // namespace lansuo
