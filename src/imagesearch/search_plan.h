#pragma once

// Which points of a picture (or of a point list) the scan tests first: the
// probes, tested at every position, and the extras, tested at the few
// positions that pass the probes before the whole picture is compared.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "imagesearch/search_scan.h"

namespace lansuo::scan {

struct Candidate {
  int32_t dx = 0;  // from the anchor
  int32_t dy = 0;
  uint8_t lo[3] = {0, 0, 0};
  uint8_t hi[3] = {255, 255, 255};
};

struct Plan {
  std::vector<Candidate> probes;
  std::vector<Candidate> extras;
};

// The plan for `count` points whose colours (3 bytes each: the picture's
// pixels, or the lower bounds of a point list) lie at `colours`, and whose
// candidates get(i) gives; `lead`, when there is one, is one more point,
// ranked with the others.
Plan MakePlan(size_t count, const uint8_t* colours, const Candidate* lead,
              const std::function<Candidate(size_t)>& get);

// The candidates as probes of a screen whose rows are `stride` bytes apart.
std::vector<Probe> ToProbes(const std::vector<Candidate>& candidates, ptrdiff_t stride);

}  // namespace lansuo::scan
