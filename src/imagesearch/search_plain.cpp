// Plain search: SearchPicture.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "imagesearch/byte_math.h"
#include "imagesearch/search_bands.h"
#include "imagesearch/search_plan.h"
#include "imagesearch/search_routines.h"
#include "imagesearch/search_scan.h"

namespace lansuo {
namespace {

using scan::Candidate;
using scan::CheckBase;
using scan::ExtrasMatch;
using scan::MakePlan;
using scan::Plan;
using scan::Probe;
using scan::RunPlan;
using scan::ScanJob;
using scan::ToProbes;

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

}  // namespace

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

}  // namespace lansuo
