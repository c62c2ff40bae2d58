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

#include "imagesearch/search_plan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "imagesearch/search_vector.h"

namespace lansuo::scan {
namespace {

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

}  // namespace

Plan MakePlan(size_t count, const uint8_t* colours, const Candidate* lead,
              const std::function<Candidate(size_t)>& get) {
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

namespace {

Probe ToProbe(const Candidate& c, ptrdiff_t stride) {
  Probe p;
  p.offset = static_cast<ptrdiff_t>(c.dy) * stride + 3 * static_cast<ptrdiff_t>(c.dx);
  std::memcpy(p.lo, c.lo, 3);
  std::memcpy(p.hi, c.hi, 3);
  return p;
}

}  // namespace

std::vector<Probe> ToProbes(const std::vector<Candidate>& candidates, ptrdiff_t stride) {
  std::vector<Probe> probes;
  probes.reserve(candidates.size());
  for (const Candidate& c : candidates) probes.push_back(ToProbe(c, stride));
  return probes;
}

}  // namespace lansuo::scan
