#pragma once

// The scan and the sift with the instructions chosen through SetSearchVector
// (imagesearch/search_routines.h): the widest the processor has unless a
// test or a benchmark asked for others.

#include <cstddef>
#include <cstdint>

#include "imagesearch/search_scan.h"

namespace lansuo::scan {

bool RunScan(const ScanJob& job, int32_t* x, int32_t* y);
size_t RunSift(SiftJob& job);

}  // namespace lansuo::scan
