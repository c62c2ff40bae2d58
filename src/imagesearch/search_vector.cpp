// Choosing the instructions.

#include "imagesearch/search_vector.h"

#include <atomic>

#include "imagesearch/search_routines.h"

namespace lansuo {
namespace {

// The choice SetSearchVector stores, kAuto until a caller sets another; it is atomic because every
// scan and sift reads it, possibly while another thread changes it.
std::atomic<SearchVector> g_search_vector{SearchVector::kAuto};

// The processor is asked once per process, through function-local statics. On non-x86 builds only
// kScalar counts as present, and kAuto never does on any build.
bool ProcessorHas(SearchVector v) {
#if defined(__x86_64__) || defined(__i386__)
  static const bool has_sse2 = __builtin_cpu_supports("sse2");
  static const bool has_avx2 = __builtin_cpu_supports("avx2");
  // AVX-512 counts only when both the foundation and the byte/word instructions are there.
  static const bool has_avx512 =
      __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  if (v == SearchVector::kSse2) return has_sse2;
  if (v == SearchVector::kAvx2) return has_avx2;
  if (v == SearchVector::kAvx512) return has_avx512;
#endif
  return v == SearchVector::kScalar;
}

}  // namespace

void SetSearchVector(SearchVector choice) { g_search_vector.store(choice); }

SearchVector ActiveSearchVector() {
  const SearchVector chosen = g_search_vector.load();
  // A chosen set the processor lacks falls through to the widest one present, just as kAuto does;
  // e.g. kAvx512 asked on an AVX2-only processor gives kAvx2.
  if (chosen != SearchVector::kAuto && ProcessorHas(chosen)) return chosen;
  if (ProcessorHas(SearchVector::kAvx512)) return SearchVector::kAvx512;
  if (ProcessorHas(SearchVector::kAvx2)) return SearchVector::kAvx2;
  if (ProcessorHas(SearchVector::kSse2)) return SearchVector::kSse2;
  return SearchVector::kScalar;
}

namespace scan {

bool RunScan(const ScanJob& job, int32_t* x, int32_t* y) {
  // Every value not listed, and every value on non-x86 builds, takes the scalar routine.
  switch (ActiveSearchVector()) {
#if defined(__x86_64__) || defined(__i386__)
    case SearchVector::kAvx512:
      return ScanAvx512(job, x, y);
    case SearchVector::kAvx2:
      return ScanAvx2(job, x, y);
    case SearchVector::kSse2:
      return ScanSse2(job, x, y);
#endif
    default:
      return ScanScalar(job, x, y);
  }
}

// The same dispatch as RunScan, for the sift.
size_t RunSift(SiftJob& job) {
  switch (ActiveSearchVector()) {
#if defined(__x86_64__) || defined(__i386__)
    case SearchVector::kAvx512:
      return SiftAvx512(job);
    case SearchVector::kAvx2:
      return SiftAvx2(job);
    case SearchVector::kSse2:
      return SiftSse2(job);
#endif
    default:
      return SiftScalar(job);
  }
}

}  // namespace scan
}  // namespace lansuo
