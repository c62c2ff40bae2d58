#pragma once

// The scan shared by both search routines: a few probe points are tested at
// every position, many positions at once, and a position that passes them
// all is handed to a verifier for the rest of the picture.

#include <cstddef>
#include <cstdint>

namespace lansuo::scan {

inline constexpr int kMaxProbes = 8;

// A point tested at every position: its pixel lies `offset` bytes from the
// first byte of the position's anchor pixel, and matches when each channel
// (blue, green, red) lies within [lo, hi].
struct Probe {
  ptrdiff_t offset = 0;
  uint8_t lo[3] = {0, 0, 0};
  uint8_t hi[3] = {255, 255, 255};
};

// A probe's bounds repeated from byte 0 over the widest vector, so that the
// vector scans load them instead of building them at every band.
inline constexpr int kPatternBytes = 64;
struct ProbePattern {
  alignas(kPatternBytes) uint8_t lo[kPatternBytes];
  alignas(kPatternBytes) uint8_t hi[kPatternBytes];
};
ProbePattern PatternOf(const Probe& probe);

struct ScanJob {
  const uint8_t* screen = nullptr;
  ptrdiff_t screen_bytes = 0;
  ptrdiff_t stride = 0;  // bytes per screen row
  // Anchor positions tried, inclusive. Every probe, at every one of these
  // positions, must lie inside the screen.
  int32_t x0 = 0, x1 = -1, y0 = 0, y1 = -1;
  const Probe* probes = nullptr;
  const ProbePattern* patterns = nullptr;  // one for each probe
  int probe_count = 0;  // 1 to kMaxProbes
  bool exact = false;   // every probe has lo == hi
  // The first probe is so seldom matched that groups of positions can be
  // sifted on it together.
  bool group_sift = false;
  // Checks the rest of the picture at the position (x, y) whose anchor pixel
  // starts at byte `anchor` of the screen.
  bool (*verify)(const void* context, ptrdiff_t anchor, int32_t x, int32_t y) = nullptr;
  const void* context = nullptr;
};

// Finds the first position in scan order (rows from the top, left to right)
// where every probe matches and the verifier agrees.
bool ScanScalar(const ScanJob& job, int32_t* x, int32_t* y);
#if defined(__x86_64__) || defined(__i386__)
bool ScanSse2(const ScanJob& job, int32_t* x, int32_t* y);
bool ScanAvx2(const ScanJob& job, int32_t* x, int32_t* y);
bool ScanAvx512(const ScanJob& job, int32_t* x, int32_t* y);
#endif

// Which of `count` points (3 bytes each, blue, green, red, at `colours`) lie
// within none of the ranges (the offsets of `ranges` are not used). The
// answer is how many; the index of the first of them, and of every `every`-th
// one after it, goes to `out` while fewer than `room` have been written
// (`written` says how many were).
struct SiftJob {
  const uint8_t* colours = nullptr;
  size_t count = 0;
  const Probe* ranges = nullptr;
  const ProbePattern* patterns = nullptr;  // one for each range
  int range_count = 0;                     // 1 to kMaxProbes
  size_t every = 1;
  uint32_t* out = nullptr;
  size_t room = 0;
  size_t written = 0;
};
size_t SiftScalar(SiftJob& job);
#if defined(__x86_64__) || defined(__i386__)
size_t SiftSse2(SiftJob& job);
size_t SiftAvx2(SiftJob& job);
size_t SiftAvx512(SiftJob& job);
#endif

inline bool ProbeMatches(const Probe& probe, const uint8_t* pixel) {
  return pixel[0] >= probe.lo[0] && pixel[0] <= probe.hi[0] && pixel[1] >= probe.lo[1] &&
         pixel[1] <= probe.hi[1] && pixel[2] >= probe.lo[2] && pixel[2] <= probe.hi[2];
}

// The counting and writing of a sift, one point or one block of points at a
// time.
class SiftOutput {
 public:
  explicit SiftOutput(SiftJob& job) : job_(job) {}

  void Take(size_t index) {
    ++total_;
    if (skip_ > 0) {
      --skip_;
    } else if (job_.written < job_.room) {
      job_.out[job_.written++] = static_cast<uint32_t>(index);
      skip_ = job_.every - 1;
    }
  }

  // The points first + i for each bit 3i set in `bits`.
  template <class Bits>
  void TakeBlock(Bits bits, size_t first) {
    const auto n = static_cast<size_t>(__builtin_popcountll(static_cast<unsigned long long>(bits)));
    if (n <= skip_ || job_.written == job_.room) {
      total_ += n;
      skip_ -= n <= skip_ ? n : 0;
      return;
    }
    for (; bits; bits &= bits - 1) {
      Take(first + static_cast<size_t>(__builtin_ctzll(static_cast<unsigned long long>(bits))) / 3);
    }
  }

  size_t total() const { return total_; }

 private:
  SiftJob& job_;
  size_t skip_ = 0;
  size_t total_ = 0;
};

}  // namespace lansuo::scan
