// The vector scans for x86: SSE2, which every x86-64 processor has, and AVX2
// and AVX-512BW, each compiled for that instruction set alone and chosen at
// run time.
#include "imagesearch/search_scan.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <bit>

namespace lansuo::scan {

namespace sse2_kernel {

// Each namespace sets these macros, types, sizes and helpers, then includes the same kernel file,
// so one source is built once per instruction set; target limits those instructions to these
// functions.
#define LANSUO_KERNEL __attribute__((target("sse2")))
#define LANSUO_KERNEL_INLINE __attribute__((target("sse2"), always_inline)) inline

using Vec = __m128i;
using Bits = uint32_t;
constexpr ptrdiff_t kVecBytes = 16;
// Whole pixels per vector, 16 / 3 rounded down; kBlockBits sets bit 3i for each i below 5, the
// first byte of each pixel, as TakeBlock reads it.
constexpr int32_t kBlock = 5;
constexpr Bits kBlockBits = 0x1249;

// Unaligned load, as pixel positions start at any byte.
LANSUO_KERNEL_INLINE Vec Load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
using Match = Vec;  // 0xFF in the bytes that matched
LANSUO_KERNEL_INLINE Match EqualMatch(Vec v, Vec c) { return _mm_cmpeq_epi8(v, c); }
// lo <= v <= hi exactly when max(v, lo) and min(v, hi) are both v.
LANSUO_KERNEL_INLINE Match WithinMatch(Vec v, Vec lo, Vec hi) {
  // For example v = 7, lo = 3, hi = 9 gives max 7 and min 7, a match; v = 2 gives max 3 and min 2,
  // no match.
  return _mm_cmpeq_epi8(_mm_max_epu8(v, lo), _mm_min_epu8(v, hi));
}
LANSUO_KERNEL_INLINE Match Both(Match a, Match b) { return _mm_and_si128(a, b); }
LANSUO_KERNEL_INLINE Match Either(Match a, Match b) { return _mm_or_si128(a, b); }
// Bit j is the top bit of byte j, so a set bit means byte j matched.
LANSUO_KERNEL_INLINE Bits MaskOf(Match m) { return static_cast<Bits>(_mm_movemask_epi8(m)); }

#include "imagesearch/search_scan_kernel.inc"

#undef LANSUO_KERNEL
#undef LANSUO_KERNEL_INLINE

}  // namespace sse2_kernel

namespace avx2_kernel {

#define LANSUO_KERNEL __attribute__((target("avx2")))
#define LANSUO_KERNEL_INLINE __attribute__((target("avx2"), always_inline)) inline

using Vec = __m256i;
using Bits = uint32_t;
constexpr ptrdiff_t kVecBytes = 32;
// 32 / 3 rounded down; every third bit from 0 to 27 is set.
constexpr int32_t kBlock = 10;
constexpr Bits kBlockBits = 0x09249249;

LANSUO_KERNEL_INLINE Vec Load(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
using Match = Vec;
LANSUO_KERNEL_INLINE Match EqualMatch(Vec v, Vec c) { return _mm256_cmpeq_epi8(v, c); }
LANSUO_KERNEL_INLINE Match WithinMatch(Vec v, Vec lo, Vec hi) {
  return _mm256_cmpeq_epi8(_mm256_max_epu8(v, lo), _mm256_min_epu8(v, hi));
}
LANSUO_KERNEL_INLINE Match Both(Match a, Match b) { return _mm256_and_si256(a, b); }
LANSUO_KERNEL_INLINE Match Either(Match a, Match b) { return _mm256_or_si256(a, b); }
// Cast to unsigned, the 32-bit result keeps bit 31 for byte 31.
LANSUO_KERNEL_INLINE Bits MaskOf(Match m) { return static_cast<Bits>(_mm256_movemask_epi8(m)); }

#include "imagesearch/search_scan_kernel.inc"

#undef LANSUO_KERNEL
#undef LANSUO_KERNEL_INLINE

}  // namespace avx2_kernel

namespace avx512_kernel {

// AVX-512BW supplies the byte compares into mask registers.
#define LANSUO_KERNEL __attribute__((target("avx512f,avx512bw")))
#define LANSUO_KERNEL_INLINE __attribute__((target("avx512f,avx512bw"), always_inline)) inline

using Vec = __m512i;
using Bits = uint64_t;
constexpr ptrdiff_t kVecBytes = 64;
// 64 / 3 rounded down; every third bit from 0 to 60 is set, so byte 63 lies outside the block.
constexpr int32_t kBlock = 21;
constexpr Bits kBlockBits = 0x1249249249249249;

LANSUO_KERNEL_INLINE Vec Load(const uint8_t* p) { return _mm512_loadu_si512(p); }
using Match = __mmask64;  // the compare results stay in mask registers
LANSUO_KERNEL_INLINE Match EqualMatch(Vec v, Vec c) { return _mm512_cmpeq_epi8_mask(v, c); }
LANSUO_KERNEL_INLINE Match WithinMatch(Vec v, Vec lo, Vec hi) {
  // The le compare runs only in lanes where ge already held, giving both bounds in one masked
  // step.
  return _mm512_mask_cmple_epu8_mask(_mm512_cmpge_epu8_mask(v, lo), v, hi);
}
// Masks combine with plain integer operations.
LANSUO_KERNEL_INLINE Match Both(Match a, Match b) { return a & b; }
LANSUO_KERNEL_INLINE Match Either(Match a, Match b) { return a | b; }
LANSUO_KERNEL_INLINE Bits MaskOf(Match m) { return m; }

#include "imagesearch/search_scan_kernel.inc"

#undef LANSUO_KERNEL
#undef LANSUO_KERNEL_INLINE

}  // namespace avx512_kernel

// These give the header's names to the Scan and Sift that each namespace got from the kernel file.
bool ScanSse2(const ScanJob& job, int32_t* x, int32_t* y) { return sse2_kernel::Scan(job, x, y); }
size_t SiftSse2(SiftJob& job) { return sse2_kernel::Sift(job); }
size_t SiftAvx2(SiftJob& job) { return avx2_kernel::Sift(job); }
size_t SiftAvx512(SiftJob& job) { return avx512_kernel::Sift(job); }
bool ScanAvx2(const ScanJob& job, int32_t* x, int32_t* y) { return avx2_kernel::Scan(job, x, y); }
bool ScanAvx512(const ScanJob& job, int32_t* x, int32_t* y) {
  return avx512_kernel::Scan(job, x, y);
}

}  // namespace lansuo::scan

#endif  // x86
