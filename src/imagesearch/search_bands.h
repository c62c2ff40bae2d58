#pragma once

// The scan of a whole search, band after band of rows: between bands it
// looks at the stop, and turns what the verifier learned into probes when
// many positions got as far as a full compare.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <vector>

#include "imagesearch/search_plan.h"
#include "imagesearch/search_scan.h"

namespace lansuo::scan {

// What the verifiers learn: the points of the picture at which their last
// full compares failed. Where flat or repeating parts of the screen pass
// every probe, the neighbouring positions fail at the same point: it is
// tested first there, and once many positions have come that far the scan
// takes it as a probe, so that it rejects them many at a time.
constexpr int kLearnedPoints = 4;

struct Learned {
  Probe points[kLearnedPoints];
  int size = 0;
  uint64_t full_compares = 0;  // since the probes were last fitted

  // Most recent first; a point already known moves to the front.
  void Add(const Probe& point) {
    int at = 0;
    while (at < size && points[at].offset != point.offset) ++at;
    if (at == size && size < kLearnedPoints) ++size;
    for (int k = std::min(at, size - 1); k > 0; --k) points[k] = points[k - 1];
    points[0] = point;
  }

  bool Rejects(const uint8_t* anchor) const {
    for (int k = 0; k < size; ++k) {
      if (!ProbeMatches(points[k], anchor + points[k].offset)) return true;
    }
    return false;
  }
};

// What every verifier shares: the stop of the search (once it is requested,
// no position matches) and what it has learned.
struct CheckBase {
  const std::stop_token* stop = nullptr;
  mutable Learned learned;
  mutable uint64_t compared_bytes = 0;  // by the full compares
  // A way through the rows from `first` on whose cost does not depend on the
  // screen's content, for when the full compares grow past a few passes over
  // the capture: found or not, or nothing when it cannot take this search.
  std::optional<bool> (*rest)(const void* check, const ScanJob& job, int32_t first, int32_t* x,
                              int32_t* y) = nullptr;
};

// Runs the plan over the positions of `job` with the verifier that `job`
// names, which shares `check`: true with the first match in *x, *y.
bool RunPlan(ScanJob& job, const Plan& plan, const CheckBase& check, int32_t* x, int32_t* y);

// Whether every extra point matches at the position whose anchor pixel
// starts at `anchor`.
inline bool ExtrasMatch(const std::vector<Probe>& extras, const uint8_t* anchor) {
  for (const Probe& e : extras) {
    if (!ProbeMatches(e, anchor + e.offset)) return false;
  }
  return true;
}

}  // namespace lansuo::scan
