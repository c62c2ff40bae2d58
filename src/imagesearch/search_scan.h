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

struct ScanJob {
  const uint8_t* screen = nullptr;
  ptrdiff_t screen_bytes = 0;
  ptrdiff_t stride = 0;  // bytes per screen row
  // Anchor positions tried, inclusive. Every probe, at every one of these
  // positions, must lie inside the screen.
  int32_t x0 = 0, x1 = -1, y0 = 0, y1 = -1;
  const Probe* probes = nullptr;
  int probe_count = 0;  // 1 to kMaxProbes
  bool exact = false;   // every probe has lo == hi
  // The first probe is so seldom matched that groups of positions can be
  // sifted on it together.
  bool group_sift = false;
  // Checks the rest of the picture at the position whose anchor pixel starts
  // at byte `anchor` of the screen.
  bool (*verify)(const void* context, ptrdiff_t anchor) = nullptr;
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

inline bool ProbeMatches(const Probe& probe, const uint8_t* pixel) {
  return pixel[0] >= probe.lo[0] && pixel[0] <= probe.hi[0] && pixel[1] >= probe.lo[1] &&
         pixel[1] <= probe.hi[1] && pixel[2] >= probe.lo[2] && pixel[2] <= probe.hi[2];
}

}  // namespace lansuo::scan
