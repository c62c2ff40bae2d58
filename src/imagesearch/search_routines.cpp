#include "imagesearch/search_routines.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "imagesearch/byte_math.h"
#include "imagesearch/search_scan.h"

namespace lansuo {
namespace {

using scan::kMaxProbes;
using scan::Probe;
using scan::ProbeMatches;
using scan::ScanJob;

// ---------------------------------------------------------------------------
// Which points to test first.
//
// A position is rejected at its first mismatching point, so the points that
// rarely match decide the speed: a point of the picture's most common colour
// passes all over the flat parts of a desktop. The points are ranked by how
// rare their colour is within the picture. The probes (tested at every
// position, many positions at once) are chosen so that no two of them can
// match the same colour, which no flat area survives, and are then ordered by
// how often a sparse sample of the screen matches them; the extras, the next
// rarest, are tested at the few positions that pass the probes before the
// whole picture is compared.
//
// Ranking every point one by one would cost about as much as a pass over the
// screen. A sparse sample shows which few colours most of the picture is
// made of; one vector pass then finds every point of the other colours, and
// those are counted one by one. So a single odd pixel in a flat picture, the
// very one that rejects a flat area of the screen, is always seen. A picture
// with more than kRareCounted points outside its common colours is varied
// enough to offer many rare points: the first of those join the sample.

struct Candidate {
  int32_t dx = 0;  // from the anchor
  int32_t dy = 0;
  uint8_t lo[3] = {0, 0, 0};
  uint8_t hi[3] = {255, 255, 255};
};

constexpr size_t kMaxExtras = 16;
constexpr size_t kProbeReach = 256;
// Bit widths of the counts of a colour: up to the pixels of any picture.
constexpr int kRarityClasses = 34;
// Points sampled to learn the common colours.
constexpr size_t kPlanSample = 1024;
// The common colours: at most this many, each of at least 1/kCommonShare of
// the sample.
constexpr int kMaxCommon = 4;
constexpr size_t kCommonShare = 64;
constexpr size_t kRareCounted = 1024;

struct Plan {
  std::vector<Candidate> probes;
  std::vector<Candidate> extras;
};

bool CannotShareAColour(const Candidate& a, const Candidate& b) {
  for (int c = 0; c < 3; ++c) {
    if (a.lo[c] > b.hi[c] || a.hi[c] < b.lo[c]) return true;
  }
  return false;
}

bool AreNeighbours(const Candidate& a, const Candidate& b) {
  return std::abs(int64_t{a.dx} - b.dx) < 2 && std::abs(int64_t{a.dy} - b.dy) < 2;
}

// A colour, 4 bits a channel.
uint16_t ColourKey(const uint8_t* colour) {
  return static_cast<uint16_t>((colour[0] >> 4) << 8 | (colour[1] >> 4) << 4 | colour[2] >> 4);
}

size_t RunSift(scan::SiftJob& job) {
  switch (ActiveSearchVector()) {
#if defined(__x86_64__) || defined(__i386__)
    case SearchVector::kAvx512:
      return scan::SiftAvx512(job);
    case SearchVector::kAvx2:
      return scan::SiftAvx2(job);
    case SearchVector::kSse2:
      return scan::SiftSse2(job);
#endif
    default:
      return scan::SiftScalar(job);
  }
}

// The points that rank the colours, with how many points of the picture
// each colour has: counted for the rare colours, estimated from the sample
// for the common ones (and for all of a varied picture).
struct Ranking {
  std::vector<uint32_t> points;
  std::vector<uint16_t> keys;  // of each of `points`
  std::array<uint32_t, 4096> counts{};
};

// `count` points whose colours, 3 bytes each, lie at `colours`.
Ranking RankColours(size_t count, const uint8_t* colours) {
  Ranking ranking;
  ranking.points.reserve(kPlanSample + kRareCounted + 1);
  const size_t step = std::max<size_t>(1, (count + kPlanSample - 1) / kPlanSample);
  std::array<uint16_t, 4096> sampled{};
  std::array<uint16_t, kPlanSample + 1> sample_keys;
  size_t sample_size = 0;
  for (size_t i = 0; i < count; i += step, ++sample_size) {
    sample_keys[sample_size] = ColourKey(colours + 3 * i);
    ++sampled[sample_keys[sample_size]];
  }
  auto add_sampled = [&](size_t j) {
    ranking.points.push_back(static_cast<uint32_t>(j * step));
    ranking.keys.push_back(sample_keys[j]);
    ranking.counts[sample_keys[j]] = static_cast<uint32_t>(sampled[sample_keys[j]] * step);
  };
  // The common colours, most common first.
  std::array<uint16_t, kMaxCommon> common{};
  int common_count = 0;
  const size_t least = std::max<size_t>(2, sample_size / kCommonShare);
  for (size_t j = 0; j < sample_size && step > 1; ++j) {
    const uint16_t key = sample_keys[j];
    if (sampled[key] < least || std::find(common.begin(), common.begin() + common_count, key) !=
                                    common.begin() + common_count) {
      continue;
    }
    int at = std::min(common_count, kMaxCommon - 1);
    if (common_count == kMaxCommon && sampled[common[at]] >= sampled[key]) continue;
    for (; at > 0 && sampled[common[at - 1]] < sampled[key]; --at) common[at] = common[at - 1];
    common[at] = key;
    common_count = std::min(common_count + 1, kMaxCommon);
  }
  if (common_count == 0) {
    // Every point was sampled, or no colour is common: the sample ranks them.
    for (size_t j = 0; j < sample_size; ++j) add_sampled(j);
    return ranking;
  }
  // The points outside the common colours.
  Probe ranges[kMaxCommon];
  scan::ProbePattern patterns[kMaxCommon];
  for (int k = 0; k < common_count; ++k) {
    for (int c = 0; c < 3; ++c) {
      const unsigned nibble = common[k] >> (4 * (2 - c)) & 15u;
      ranges[k].lo[c] = static_cast<uint8_t>(nibble << 4);
      ranges[k].hi[c] = static_cast<uint8_t>(nibble << 4 | 15u);
    }
    patterns[k] = scan::PatternOf(ranges[k]);
  }
  ranking.points.resize(kRareCounted);
  scan::SiftJob sift;
  sift.colours = colours;
  sift.count = count;
  sift.ranges = ranges;
  sift.patterns = patterns;
  sift.range_count = common_count;
  sift.out = ranking.points.data();
  sift.room = kRareCounted;
  const size_t rare = RunSift(sift);
  ranking.points.resize(sift.written);
  for (uint32_t i : ranking.points) {
    ranking.keys.push_back(ColourKey(colours + 3 * size_t{i}));
    ++ranking.counts[ranking.keys.back()];
  }
  const bool all_rare_counted = rare <= kRareCounted;
  // A varied picture: its first rare points, all counted, join the sample.
  const size_t last_rare = ranking.points.empty() ? 0 : ranking.points.back();
  for (size_t j = 0; j < sample_size; ++j) {
    const bool is_common = std::find(common.begin(), common.begin() + common_count,
                                     sample_keys[j]) != common.begin() + common_count;
    if (is_common || (!all_rare_counted && j * step > last_rare)) add_sampled(j);
  }
  return ranking;
}

// The plan for `count` points whose colours (3 bytes each: the picture's
// pixels, or the lower bounds of a point list) lie at `colours`, and whose
// candidates get(i) gives; `lead`, when there is one, is one more point,
// ranked with the others.
template <class Get>
Plan MakePlan(size_t count, const uint8_t* colours, const Candidate* lead, Get get) {
  Ranking ranking = RankColours(count, colours);
  if (lead) ++ranking.counts[ColourKey(lead->lo)];
  auto rarity = [&](uint16_t key) {
    return static_cast<uint8_t>(std::bit_width(std::max<uint32_t>(1, ranking.counts[key])) - 1);
  };
  // The rarest points (by the bit width of the count), no more of a class
  // than could ever be used, taken evenly over the class.
  constexpr size_t kWanted = kProbeReach + kMaxExtras;
  std::array<size_t, kRarityClasses> members{};
  std::vector<uint8_t> classes_of(ranking.points.size());
  for (size_t j = 0; j < ranking.points.size(); ++j) {
    classes_of[j] = rarity(ranking.keys[j]);
    ++members[classes_of[j]];
  }
  std::array<size_t, kRarityClasses> step{};
  std::array<size_t, kRarityClasses> seen{};
  std::array<size_t, kRarityClasses> kept{};
  size_t wanted = kWanted - (lead ? 1 : 0);
  for (int r = 0; r < kRarityClasses; ++r) {
    step[r] = std::max<size_t>(1, members[r] / kWanted);
    kept[r] = std::min(wanted, (members[r] + step[r] - 1) / step[r]);
    wanted -= kept[r];
  }
  std::vector<std::vector<uint32_t>> classes(kRarityClasses);
  for (size_t j = 0; j < ranking.points.size(); ++j) {
    const size_t r = classes_of[j];
    if (classes[r].size() < kept[r] && seen[r]++ % step[r] == 0) {
      classes[r].push_back(ranking.points[j]);
    }
  }
  std::vector<Candidate> sample;
  sample.reserve(kWanted);
  const size_t lead_class = lead ? rarity(ColourKey(lead->lo)) : kRarityClasses;
  for (size_t r = 0; r < kRarityClasses; ++r) {
    if (r == lead_class) sample.push_back(*lead);
    for (uint32_t i : classes[r]) sample.push_back(get(i));
  }
  std::vector<uint32_t> order(sample.size());
  for (size_t i = 0; i < sample.size(); ++i) order[i] = static_cast<uint32_t>(i);

  Plan plan;
  std::vector<uint8_t> taken(sample.size(), 0);
  const size_t want = std::min<size_t>(kMaxProbes, sample.size());
  // The probes come from the rarest points; there is no need to look far.
  const size_t reach = std::min<size_t>(order.size(), kProbeReach);
  auto take_probes = [&](auto&& acceptable) {
    for (size_t n = 0; n < reach; ++n) {
      const uint32_t i = order[n];
      if (plan.probes.size() == want) return;
      if (taken[i]) continue;
      bool ok = true;
      for (const Candidate& p : plan.probes) ok = ok && acceptable(sample[i], p);
      if (ok) {
        plan.probes.push_back(sample[i]);
        taken[i] = 1;
      }
    }
  };
  take_probes(CannotShareAColour);
  take_probes([](const Candidate& a, const Candidate& b) { return !AreNeighbours(a, b); });
  take_probes([](const Candidate&, const Candidate&) { return true; });
  for (uint32_t i : order) {
    if (plan.extras.size() == kMaxExtras) break;
    if (!taken[i]) plan.extras.push_back(sample[i]);
  }
  return plan;
}

Probe ToProbe(const Candidate& c, ptrdiff_t stride) {
  Probe p;
  p.offset = static_cast<ptrdiff_t>(c.dy) * stride + 3 * static_cast<ptrdiff_t>(c.dx);
  std::memcpy(p.lo, c.lo, 3);
  std::memcpy(p.hi, c.hi, 3);
  return p;
}

std::vector<Probe> ToProbes(const std::vector<Candidate>& candidates, ptrdiff_t stride) {
  std::vector<Probe> probes;
  probes.reserve(candidates.size());
  for (const Candidate& c : candidates) probes.push_back(ToProbe(c, stride));
  return probes;
}

// ---------------------------------------------------------------------------
// Choosing the instructions.

std::atomic<SearchVector> g_search_vector{SearchVector::kAuto};

bool ProcessorHas(SearchVector v) {
#if defined(__x86_64__) || defined(__i386__)
  static const bool has_sse2 = __builtin_cpu_supports("sse2");
  static const bool has_avx2 = __builtin_cpu_supports("avx2");
  static const bool has_avx512 =
      __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  if (v == SearchVector::kSse2) return has_sse2;
  if (v == SearchVector::kAvx2) return has_avx2;
  if (v == SearchVector::kAvx512) return has_avx512;
#endif
  return v == SearchVector::kScalar;
}

bool RunScan(const ScanJob& job, int32_t* x, int32_t* y) {
  switch (ActiveSearchVector()) {
#if defined(__x86_64__) || defined(__i386__)
    case SearchVector::kAvx512:
      return scan::ScanAvx512(job, x, y);
    case SearchVector::kAvx2:
      return scan::ScanAvx2(job, x, y);
    case SearchVector::kSse2:
      return scan::ScanSse2(job, x, y);
#endif
    default:
      return scan::ScanScalar(job, x, y);
  }
}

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

// What the verifiers learn: the points of the picture at which their last
// full compares failed. Where flat or repeating parts of the screen pass
// every probe, the neighbouring positions fail at the same point: it is
// tested first there, and once many positions have come that far the scan
// takes it as a probe, so that it rejects them many at a time.
constexpr int kLearnedPoints = 4;
// Full compares after which the learned points join the probes.
constexpr uint64_t kRefitCompares = 256;
// Positions scanned between two looks at the stop and at what was learned.
constexpr int64_t kBandPositions = 1 << 16;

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

// The full compares may cost this many passes over the capture before the
// rest of the screen is left to CheckBase::rest.
constexpr uint64_t kComparePasses = 4;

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

// Scans band after band of rows: between bands it looks at the stop, and
// turns what the verifier learned into probes when many positions got as far
// as a full compare.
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

bool ExtrasMatch(const std::vector<Probe>& extras, const uint8_t* anchor) {
  for (const Probe& e : extras) {
    if (!ProbeMatches(e, anchor + e.offset)) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Plain search.

// Whether each byte of `screen` lies within the channel's tolerance of the
// same byte of `picture`; byte j belongs to channel j % 3.
bool RowWithin(const uint8_t* screen, const uint8_t* picture, size_t bytes,
               const uint8_t tolerance[3]) {
  size_t j = 0;
#if defined(__SSE2__)
  // One tolerance vector for each phase of the channels at a 16-byte chunk.
  __m128i limits[3];
  for (int phase = 0; phase < 3; ++phase) {
    alignas(16) uint8_t t[16];
    for (int k = 0; k < 16; ++k) t[k] = tolerance[(phase + k) % 3];
    limits[phase] = _mm_load_si128(reinterpret_cast<const __m128i*>(t));
  }
  for (; j + 16 <= bytes; j += 16) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(screen + j));
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(picture + j));
    const __m128i difference = _mm_or_si128(_mm_subs_epu8(s, p), _mm_subs_epu8(p, s));
    const __m128i over = _mm_subs_epu8(difference, limits[j % 3]);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(over, _mm_setzero_si128())) != 0xFFFF) return false;
  }
#endif
  for (; j < bytes; ++j) {
    const int difference = std::abs(int{screen[j]} - int{picture[j]});
    if (difference > tolerance[j % 3]) return false;
  }
  return true;
}

// Screen pixels that differ from the picture pixel over them at a position
// whose full compare failed. Where the screen repeats the picture's pattern
// with scattered flaws, the positions near a flaw fail at that very pixel,
// each at another point of the picture, so what is learned as a point of the
// picture does not help them; a look at the pixel rejects them without a full
// compare. The pixel found is one of the bottom row that failed, the
// rightmost there, so that it counts for as many positions to come as it can.
struct Witness {
  int32_t x = 0;
  int32_t y = 0;
};

class Witnesses {
 public:
  // Whether one of the pixels known rejects the position (x, y) of a
  // picture `width` x `height`: differs(witness, x, y) tells.
  template <class Differs>
  bool Reject(int32_t x, int32_t y, int32_t width, int32_t height, Differs differs) {
    if (list_.empty()) return false;
    if (y != row_) {
      // Positions only move down: pixels above this row count no more.
      row_ = y;
      cursor_ = 0;
      std::erase_if(list_, [y](const Witness& w) { return w.y < y; });
    }
    while (cursor_ < list_.size() && list_[cursor_].x < x) ++cursor_;
    const int64_t right = int64_t{x} + width;
    const int64_t bottom = int64_t{y} + height;
    for (size_t k = cursor_, tries = 0; k < list_.size() && list_[k].x < right && tries < kTries;
         ++k) {
      if (list_[k].y >= bottom) continue;
      ++tries;
      if (differs(list_[k], x, y)) return true;
    }
    return false;
  }

  // A pixel at or to the right of the position last asked about.
  void Add(Witness w) {
    if (list_.size() == kMost) return;
    const auto at = std::upper_bound(list_.begin(), list_.end(), w,
                                     [](const Witness& a, const Witness& b) { return a.x < b.x; });
    list_.insert(at, w);
  }

 private:
  static constexpr size_t kTries = 3;
  static constexpr size_t kMost = 1024;
  std::vector<Witness> list_;  // by column
  size_t cursor_ = 0;          // the first at or right of the last position
  int32_t row_ = -1;
};

struct PlainCheck : CheckBase {
  const uint8_t* screen = nullptr;
  ptrdiff_t stride = 0;
  const uint8_t* picture = nullptr;
  size_t row_bytes = 0;
  int32_t rows = 0;
  bool exact = false;
  uint8_t tolerance[3] = {0, 0, 0};
  std::vector<Probe> extras;
  mutable Witnesses witnesses;
};

// The picture's pixel that starts at byte `at` of row `row`, as a probe.
Probe PicturePoint(const PlainCheck& check, int32_t row, size_t at) {
  Probe p;
  p.offset = row * check.stride + static_cast<ptrdiff_t>(at);
  const uint8_t* pixel = check.picture + static_cast<size_t>(row) * check.row_bytes + at;
  for (int c = 0; c < 3; ++c) {
    p.lo[c] = ClampByte(pixel[c] - check.tolerance[c]);
    p.hi[c] = ClampByte(pixel[c] + check.tolerance[c]);
  }
  return p;
}

bool VerifyPlain(const void* context, ptrdiff_t anchor, int32_t x, int32_t y) {
  const auto& check = *static_cast<const PlainCheck*>(context);
  if (check.stop->stop_requested()) return false;
  const auto width = static_cast<int32_t>(check.row_bytes / 3);
  auto differs = [&](const Witness& w, int32_t px, int32_t py) {
    const uint8_t* s = check.screen + w.y * check.stride + 3 * static_cast<ptrdiff_t>(w.x);
    const uint8_t* p = check.picture + static_cast<size_t>(w.y - py) * check.row_bytes +
                       3 * static_cast<size_t>(w.x - px);
    for (int c = 0; c < 3; ++c) {
      if (std::abs(int{s[c]} - int{p[c]}) > check.tolerance[c]) return true;
    }
    return false;
  };
  if (check.witnesses.Reject(x, y, width, check.rows, differs)) return false;
  const uint8_t* at = check.screen + anchor;
  if (check.learned.Rejects(at) || !ExtrasMatch(check.extras, at)) return false;
  ++check.learned.full_compares;
  for (int32_t r = check.rows - 1; r >= 0; --r) {
    const uint8_t* s = at + r * check.stride;
    const uint8_t* p = check.picture + static_cast<size_t>(r) * check.row_bytes;
    check.compared_bytes += check.row_bytes;
    if (check.exact ? std::memcmp(s, p, check.row_bytes) != 0
                    : !RowWithin(s, p, check.row_bytes, check.tolerance)) {
      size_t j = check.row_bytes - 1;
      while (j > 0 && std::abs(int{s[j]} - int{p[j]}) <= check.tolerance[j % 3]) --j;
      check.learned.Add(PicturePoint(check, r, j - j % 3));
      check.witnesses.Add({x + static_cast<int32_t>(j / 3), y + r});
      return false;
    }
  }
  return true;
}

// Exact plain search by rolling hashes, modulo the prime 2^61 - 1 with bases
// drawn when the program starts: every position's hash comes from the one
// before it in a constant number of steps, so the cost is a few operations a
// screen pixel whatever the screen shows, and only the positions whose hash
// equals the picture's are compared.
constexpr uint64_t kPrime = (uint64_t{1} << 61) - 1;
// The rows of hashes kept (picture rows x positions in a row) are bounded.
constexpr uint64_t kMaxHashBytes = uint64_t{128} << 20;

uint64_t MulMod(uint64_t a, uint64_t b) {
  // The low 64 bits of the product and the bits from bit 61 up.
  uint64_t low, high61;
#ifdef __SIZEOF_INT128__
  // A GCC and Clang extension on every 64-bit target.
  __extension__ using Wide = unsigned __int128;
  const Wide product = static_cast<Wide>(a) * b;
  low = static_cast<uint64_t>(product);
  high61 = static_cast<uint64_t>(product >> 61);
#else
  // 32-bit targets: the product from 32-bit halves (a, b < 2^61, so the
  // middle sum cannot overflow).
  const uint64_t a0 = a & 0xFFFFFFFF, a1 = a >> 32, b0 = b & 0xFFFFFFFF, b1 = b >> 32;
  const uint64_t mid = a0 * b1 + a1 * b0;
  const uint64_t lo = a0 * b0;
  low = lo + (mid << 32);
  const uint64_t high = a1 * b1 + (mid >> 32) + (low < lo ? 1 : 0);
  high61 = high << 3 | low >> 61;
#endif
  uint64_t r = (low & kPrime) + high61;
  return r >= kPrime ? r - kPrime : r;
}
uint64_t AddMod(uint64_t a, uint64_t b) { return a + b >= kPrime ? a + b - kPrime : a + b; }
uint64_t SubMod(uint64_t a, uint64_t b) { return a >= b ? a - b : a + kPrime - b; }
uint64_t PowMod(uint64_t base, uint64_t e) {
  uint64_t r = 1;
  for (; e; e >>= 1, base = MulMod(base, base)) {
    if (e & 1) r = MulMod(r, base);
  }
  return r;
}

const std::array<uint64_t, 2>& HashBases() {
  static const std::array<uint64_t, 2> bases = [] {
    std::random_device device;
    auto draw = [&] {
      return ((uint64_t{device()} << 32 | device()) % (kPrime - (uint64_t{1} << 32))) +
             (uint64_t{1} << 32);
    };
    return std::array<uint64_t, 2>{draw(), draw()};
  }();
  return bases;
}

uint64_t PixelValue(const uint8_t* p) {
  return uint64_t{p[0]} | uint64_t{p[1]} << 8 | uint64_t{p[2]} << 16;
}

// The hashes of the `n` runs of `width` pixels starting at each of the first
// n pixels of `row`.
void RowHashes(const uint8_t* row, size_t width, size_t n, uint64_t base, uint64_t top_power,
               uint64_t* out) {
  uint64_t h = 0;
  for (size_t i = 0; i < width; ++i) h = AddMod(MulMod(h, base), PixelValue(row + 3 * i));
  out[0] = h;
  for (size_t x = 1; x < n; ++x) {
    h = SubMod(h, MulMod(PixelValue(row + 3 * (x - 1)), top_power));
    h = AddMod(MulMod(h, base), PixelValue(row + 3 * (x - 1 + width)));
    out[x] = h;
  }
}

std::optional<bool> HashRest(const void* context, const ScanJob& job, int32_t first, int32_t* x,
                             int32_t* y) {
  const auto& check = *static_cast<const struct PlainCheck*>(context);
  const auto width = check.row_bytes / 3;
  const auto rows = static_cast<size_t>(check.rows);
  const auto n = static_cast<size_t>(job.x1 - job.x0 + 1);
  if (uint64_t{rows} * n * 8 > kMaxHashBytes) return std::nullopt;
  const auto [row_base, column_base] = HashBases();
  const uint64_t row_top = PowMod(row_base, width - 1);
  const uint64_t column_top = PowMod(column_base, rows - 1);
  uint64_t target = 0;
  for (size_t r = 0; r < rows; ++r) {
    uint64_t h = 0;
    RowHashes(check.picture + r * check.row_bytes, width, 1, row_base, row_top, &h);
    target = AddMod(MulMod(target, column_base), h);
  }
  std::vector<uint64_t> ring(rows * n, 0);  // the row hashes of the last `rows` rows
  std::vector<uint64_t> column(n, 0);
  std::vector<uint64_t> fresh(n);
  const int64_t last_row = int64_t{job.y1} + check.rows - 1;
  for (int64_t row = first; row <= last_row; ++row) {
    if (check.stop->stop_requested()) return false;
    const auto age = static_cast<size_t>(row - first);
    uint64_t* old = ring.data() + (age % rows) * n;
    RowHashes(job.screen + row * job.stride + 3 * job.x0, width, n, row_base, row_top, fresh.data());
    for (size_t i = 0; i < n; ++i) {
      column[i] = AddMod(MulMod(SubMod(column[i], MulMod(old[i], column_top)), column_base), fresh[i]);
      old[i] = fresh[i];
    }
    if (age + 1 < rows) continue;
    const int64_t top = row - check.rows + 1;
    for (size_t i = 0; i < n; ++i) {
      const ptrdiff_t anchor = static_cast<ptrdiff_t>(top) * job.stride +
                               3 * (static_cast<ptrdiff_t>(job.x0) + static_cast<ptrdiff_t>(i));
      if (column[i] == target &&
          VerifyPlain(&check, anchor, job.x0 + static_cast<int32_t>(i), static_cast<int32_t>(top))) {
        *x = job.x0 + static_cast<int32_t>(i);
        *y = static_cast<int32_t>(top);
        return true;
      }
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// Point-list search.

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

bool VerifyPoints(const void* context, ptrdiff_t anchor, int32_t /*x*/, int32_t /*y*/) {
  const auto& check = *static_cast<const PointCheck*>(context);
  if (check.stop->stop_requested()) return false;
  const uint8_t* at = check.screen + anchor;
  if (check.learned.Rejects(at) || !ExtrasMatch(check.extras, at) ||
      !ProbeMatches(check.anchor, at)) {
    return false;
  }
  ++check.learned.full_compares;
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

void SetSearchVector(SearchVector choice) { g_search_vector.store(choice); }

SearchVector ActiveSearchVector() {
  const SearchVector chosen = g_search_vector.load();
  if (chosen != SearchVector::kAuto && ProcessorHas(chosen)) return chosen;
  if (ProcessorHas(SearchVector::kAvx512)) return SearchVector::kAvx512;
  if (ProcessorHas(SearchVector::kAvx2)) return SearchVector::kAvx2;
  if (ProcessorHas(SearchVector::kSse2)) return SearchVector::kSse2;
  return SearchVector::kScalar;
}

int32_t SearchPicture(const uint8_t* screen, const uint8_t* picture, int32_t screen_width,
                      int32_t screen_height, int32_t picture_width, int32_t picture_height,
                      int32_t tolerance_blue, int32_t tolerance_green, int32_t tolerance_red,
                      int32_t /*option*/, int32_t* x, int32_t* y, std::stop_token stop) {
  if (!screen || !picture || !x || !y || stop.stop_requested()) return 0;
  if (screen_width < 1 || screen_height < 1 || picture_width < 1 || picture_height < 1 ||
      picture_width > screen_width || picture_height > screen_height) {
    return 0;
  }
  const int32_t tolerances[3] = {tolerance_blue, tolerance_green, tolerance_red};
  PlainCheck check;
  bool exact = true;
  for (int c = 0; c < 3; ++c) {
    if (tolerances[c] < 0) return 0;  // no difference is that small
    check.tolerance[c] = ClampByte(tolerances[c]);
    exact = exact && check.tolerance[c] == 0;
  }
  const size_t width = static_cast<size_t>(picture_width);
  auto candidate = [&](size_t i) {
    Candidate c;
    c.dx = static_cast<int32_t>(i % width);
    c.dy = static_cast<int32_t>(i / width);
    for (int ch = 0; ch < 3; ++ch) {
      const int32_t value = picture[i * 3 + static_cast<size_t>(ch)];
      c.lo[ch] = ClampByte(value - check.tolerance[ch]);
      c.hi[ch] = ClampByte(value + check.tolerance[ch]);
    }
    return c;
  };
  const Plan plan = MakePlan(width * static_cast<size_t>(picture_height), picture, nullptr, candidate);

  ScanJob job;
  job.screen = screen;
  job.stride = 3 * static_cast<ptrdiff_t>(screen_width);
  job.screen_bytes = job.stride * screen_height;
  job.x1 = screen_width - picture_width;
  job.y1 = screen_height - picture_height;
  check.screen = screen;
  check.stride = job.stride;
  check.picture = picture;
  check.row_bytes = width * 3;
  check.rows = picture_height;
  check.exact = exact;
  check.extras = ToProbes(plan.extras, job.stride);
  check.stop = &stop;
  if (exact) check.rest = HashRest;
  job.verify = VerifyPlain;
  job.context = &check;
  return RunPlan(job, plan, check, x, y) ? 1 : 0;
}

int32_t SearchPoints(const uint8_t* screen, int32_t screen_width, int32_t screen_height,
                     int32_t picture_width, int32_t picture_height, int32_t anchor_x,
                     int32_t anchor_y, int32_t upper_blue, int32_t upper_green, int32_t upper_red,
                     int32_t lower_blue, int32_t lower_green, int32_t lower_red, int32_t count,
                     const uint8_t* upper, const uint8_t* lower, const int32_t* dx,
                     const int32_t* dy, int32_t* x, int32_t* y, int32_t /*option*/,
                     std::stop_token stop) {
  if (!screen || !x || !y || count < 0 || stop.stop_requested()) return 0;
  if (count > 0 && (!upper || !lower || !dx || !dy)) return 0;
  if (screen_width < 1 || screen_height < 1 || picture_width < 1 || picture_height < 1) return 0;

  PointCheck check;
  const int32_t anchor_upper[3] = {upper_blue, upper_green, upper_red};
  const int32_t anchor_lower[3] = {lower_blue, lower_green, lower_red};
  for (int c = 0; c < 3; ++c) {
    if (anchor_upper[c] < anchor_lower[c] || anchor_upper[c] < 0 || anchor_lower[c] > 255) return 0;
    check.anchor.lo[c] = ClampByte(anchor_lower[c]);
    check.anchor.hi[c] = ClampByte(anchor_upper[c]);
  }
  // The places tried keep the whole picture, and every listed point, inside
  // the screen, whatever the lists hold.
  // (Each a loop of its own, which the compiler turns into vector code.)
  const size_t entries = static_cast<size_t>(count);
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
  const int64_t x0 = std::max<int64_t>(anchor_x, -int64_t{min_dx});
  const int64_t x1 = std::min<int64_t>(int64_t{screen_width} - picture_width + anchor_x,
                                       int64_t{screen_width} - 1 - max_dx);
  const int64_t y0 = std::max<int64_t>(anchor_y, -int64_t{min_dy});
  const int64_t y1 = std::min<int64_t>(int64_t{screen_height} - picture_height + anchor_y,
                                       int64_t{screen_height} - 1 - max_dy);
  if (x0 > x1 || y0 > y1) return 0;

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
  const Plan plan = MakePlan(static_cast<size_t>(count), lower, &anchor, candidate);

  ScanJob job;
  job.screen = screen;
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
  check.extras = ToProbes(plan.extras, job.stride);
  check.stop = &stop;
  job.verify = VerifyPoints;
  job.context = &check;
  return RunPlan(job, plan, check, x, y) ? 1 : 0;
}

}  // namespace lansuo
