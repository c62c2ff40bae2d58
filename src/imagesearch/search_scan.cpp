/*
 * Builds the repeated probe bounds that the vector kernels load, and does the sift and the scan
 * one pixel at a time with ProbeMatches.
 */
#include "imagesearch/search_scan.h"

namespace lansuo::scan {

ProbePattern PatternOf(const Probe& probe) {
  ProbePattern pattern;
  for (int j = 0; j < kPatternBytes; ++j) {
    // Byte j takes channel j % 3, so byte 4 gets the green bounds, lining up with pixels that
    // start at byte 0.
    pattern.lo[j] = probe.lo[j % 3];
    pattern.hi[j] = probe.hi[j % 3];
  }
  return pattern;
}

size_t SiftScalar(SiftJob& job) {
  SiftOutput output(job);
  for (size_t i = 0; i < job.count; ++i) {
    bool in_range = false;
    for (int k = 0; k < job.range_count && !in_range; ++k) {
      in_range = ProbeMatches(job.ranges[k], job.colours + 3 * i);
    }
    if (!in_range) output.Take(i);
  }
  return output.total();
}

bool ScanScalar(const ScanJob& job, int32_t* x, int32_t* y) {
  for (int32_t py = job.y0; py <= job.y1; ++py) {
    for (int32_t px = job.x0; px <= job.x1; ++px) {
      // Byte of the anchor pixel: px = 2, py = 1 and stride 30 give 30 + 6 = 36.
      const ptrdiff_t anchor = static_cast<ptrdiff_t>(py) * job.stride + 3 * static_cast<ptrdiff_t>(px);
      bool pass = true;
      for (int k = 0; k < job.probe_count && pass; ++k) {
        pass = ProbeMatches(job.probes[k], job.screen + anchor + job.probes[k].offset);
      }
      // The verifier runs only after every probe has passed, so the costly check is reserved for
      // survivors.
      if (pass && job.verify(job.context, anchor, px, py)) {
        *x = px;
        *y = py;
        return true;
      }
    }
  }
  return false;
}

}  // namespace lansuo::scan
