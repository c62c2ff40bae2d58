#include "imagesearch/search_bands.h"

#include <algorithm>
#include <cstring>

#include "imagesearch/search_vector.h"

namespace lansuo::scan {
namespace {

// Full compares after which the learned points join the probes.
constexpr uint64_t kRefitCompares = 256;
// Positions scanned between two looks at the stop and at what was learned.
constexpr int64_t kBandPositions = 1 << 16;

// The full compares may cost this many passes over the capture before the
// rest of the screen is left to CheckBase::rest.
constexpr uint64_t kComparePasses = 4;

// Screen pixels looked at to learn which probes the screen seldom matches.
constexpr size_t kScreenSample = 512;
// Sifting positions in groups (four blocks of up to 21 positions, their
// matches merged) pays while fewer groups than this share pass the sifting;
// the share is tried on a few groups of the screen.
constexpr double kGroupPassShare = 0.25;
constexpr size_t kGroupTrials = 32;
constexpr size_t kGroupBlock = 21;

// Puts the probe that a sparse, even sample of the screen matches least
// first (the order is otherwise kept), and decides whether positions can be
// sifted in groups on it.
void FitProbesToScreen(std::vector<Probe>& probes, ScanJob& job) {
  const size_t pixels = static_cast<size_t>(job.screen_bytes / 3);
  const size_t step = std::max<size_t>(1, pixels / kScreenSample) | 1;
  // The sample in three planes, so that the counting below runs in vectors.
  std::vector<uint8_t> planes[3];
  for (auto& plane : planes) plane.reserve(kScreenSample + 1);
  for (size_t i = 0; i < pixels; i += step) {
    for (size_t c = 0; c < 3; ++c) planes[c].push_back(job.screen[3 * i + c]);
  }
  const size_t sampled = planes[0].size();
  std::vector<size_t> seen(probes.size(), 0);
  for (size_t k = 0; k < probes.size(); ++k) {
    const Probe& probe = probes[k];
    size_t all = 0;
    for (size_t j = 0; j < sampled; ++j) {
      all += (planes[0][j] >= probe.lo[0]) & (planes[0][j] <= probe.hi[0]) &
             (planes[1][j] >= probe.lo[1]) & (planes[1][j] <= probe.hi[1]) &
             (planes[2][j] >= probe.lo[2]) & (planes[2][j] <= probe.hi[2]);
    }
    seen[k] = all;
  }
  std::vector<size_t> order(probes.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return seen[a] < seen[b]; });
  std::vector<Probe> sorted;
  for (size_t k : order) sorted.push_back(probes[k]);
  probes.swap(sorted);
  // Sift a few groups of the screen as the scan would: a slot passes when
  // each of its 3 bytes matched in one of the four blocks.
  const Probe& first = probes[0];
  const size_t group_pixels = 4 * kGroupBlock;
  size_t passed = 0, tried = 0;
  for (size_t g = 0; g < kGroupTrials && pixels >= group_pixels; ++g, ++tried) {
    const uint8_t* group = job.screen + 3 * (g * ((pixels - group_pixels) / kGroupTrials));
    bool pass = false;
    for (size_t i = 0; i < kGroupBlock && !pass; ++i) {
      bool matched[3] = {false, false, false};
      for (size_t j = 0; j < 4; ++j) {
        const uint8_t* p = group + 3 * (j * kGroupBlock + i);
        for (size_t c = 0; c < 3; ++c) {
          matched[c] = matched[c] || (p[c] >= first.lo[c] && p[c] <= first.hi[c]);
        }
      }
      pass = matched[0] && matched[1] && matched[2];
    }
    passed += pass;
  }
  job.group_sift = static_cast<double>(passed) < kGroupPassShare * static_cast<double>(tried);
}

void UseProbes(std::vector<Probe>& probes, std::vector<scan::ProbePattern>& patterns,
               ScanJob& job) {
  FitProbesToScreen(probes, job);
  patterns.clear();
  for (const Probe& p : probes) patterns.push_back(scan::PatternOf(p));
  job.probes = probes.data();
  job.patterns = patterns.data();
  job.probe_count = static_cast<int>(probes.size());
  job.exact = std::all_of(probes.begin(), probes.end(), [](const Probe& p) {
    return std::memcmp(p.lo, p.hi, 3) == 0;
  });
}

}  // namespace

bool RunPlan(ScanJob& job, const Plan& plan, const CheckBase& check, int32_t* x, int32_t* y) {
  const int32_t last = job.y1;
  const std::vector<Probe> planned = ToProbes(plan.probes, job.stride);
  std::vector<Probe> probes = planned;
  std::vector<scan::ProbePattern> patterns;
  patterns.reserve(kMaxProbes);
  UseProbes(probes, patterns, job);
  const int64_t row_positions = int64_t{job.x1} - job.x0 + 1;
  const auto band = static_cast<int32_t>(std::max<int64_t>(1, kBandPositions / row_positions));
  for (int64_t first = job.y0; first <= last; first += band) {
    if (check.stop->stop_requested()) return false;
    job.y0 = static_cast<int32_t>(first);
    job.y1 = static_cast<int32_t>(std::min<int64_t>(last, first + band - 1));
    if (RunScan(job, x, y)) return true;
    if (check.rest && job.y1 < last &&
        check.compared_bytes > kComparePasses * static_cast<uint64_t>(job.screen_bytes)) {
      ScanJob rest = job;
      rest.y1 = last;
      if (const std::optional<bool> found = check.rest(&check, rest, job.y1 + 1, x, y)) {
        return *found;
      }
      check.compared_bytes = 0;
    }
    Learned& learned = check.learned;
    if (learned.full_compares > kRefitCompares && learned.size > 0) {
      learned.full_compares = 0;
      probes.assign(learned.points, learned.points + learned.size);
      for (const Probe& p : planned) {
        if (probes.size() == static_cast<size_t>(kMaxProbes)) break;
        const bool known = std::any_of(probes.begin(), probes.end(),
                                       [&](const Probe& q) { return q.offset == p.offset; });
        if (!known) probes.push_back(p);
      }
      UseProbes(probes, patterns, job);
    }
  }
  return false;
}

}  // namespace lansuo::scan
