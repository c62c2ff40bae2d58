#pragma once

// The picture search benchmark's cases, shared by the Google Benchmark
// program and the plain one that also runs on Windows: 1920x1080 captures
// (noise, a desktop, and the flat screens that are the search's worst case),
// the pictures cut from them, and the limit (every byte read once).

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "imagesearch/find_picture.h"
#include "imagesearch/search_routines.h"
#include "imagesearch/test_pictures.h"

namespace lansuo {
namespace find_bench {

using testing::Pixels;

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

struct Case {
  std::string name;  // screen/picture
  Pixels screen;
  Pixels picture;
  int32_t x = 0;  // where it must be found
  int32_t y = 0;
  PixelImage screen_image;
  PixelImage picture_image;
};

inline PixelImage Image(const Pixels& p) {
  return testing::LoadedImage(p);
}

// The pictures of one screen: three sizes at the last scan position, one whose
// top half is blank, and one in a one-colour frame (matched through the point
// list).
inline std::vector<Case> CasesOf(const std::string& screen_name, const Pixels& screen) {
  std::vector<Case> cases;
  auto add = [&](const std::string& name, const Pixels& s, int32_t w, int32_t h) {
    Case c;
    c.name = screen_name + "/" + name;
    c.screen = s;
    c.x = kWidth - w;
    c.y = kHeight - h;
    c.picture = s.Cut(c.x, c.y, w, h);
    cases.push_back(std::move(c));
  };
  add("16x16", screen, 16, 16);
  add("64x64", screen, 64, 64);
  add("200x150", screen, 200, 150);

  Pixels margin = screen;  // the picture's top 24 rows: window white
  for (int32_t y = kHeight - 48; y < kHeight - 24; ++y) {
    for (int32_t x = kWidth - 64; x < kWidth; ++x) margin.Set(x, y, 255, 255, 255);
  }
  add("margin64x48", margin, 64, 48);

  Pixels framed = screen;  // a 4-pixel frame of one colour round the subject
  for (int32_t y = kHeight - 40; y < kHeight; ++y) {
    for (int32_t x = kWidth - 48; x < kWidth; ++x) {
      if (x < kWidth - 44 || x >= kWidth - 4 || y < kHeight - 36 || y >= kHeight - 4) {
        framed.Set(x, y, 48, 40, 32);
      }
    }
  }
  add("frame48x40", framed, 48, 40);
  return cases;
}

// The unluckiest screens we know. One flat colour, with a picture of the same
// colour but for one pixel at its last corner, at the last place. Every
// position of the screen looks like the picture until that pixel: a search
// that compares the whole picture wherever its probes pass does so two
// million times. Once plain, once inside a one-colour frame (the point list).
inline std::vector<Case> FlatCases() {
  std::vector<Case> cases;
  const uint8_t flat[3] = {200, 200, 200};
  auto add = [&](const std::string& name, Pixels picture) {
    Case c;
    c.name = "flat/" + name;
    c.screen = Pixels(kWidth, kHeight, flat[0], flat[1], flat[2]);
    c.x = kWidth - picture.width;
    c.y = kHeight - picture.height;
    c.screen.Paste(picture, c.x, c.y);
    c.picture = std::move(picture);
    cases.push_back(std::move(c));
  };
  Pixels plain(200, 150, flat[0], flat[1], flat[2]);
  plain.Set(199, 149, 0, 0, 0);
  add("200x150", plain);
  Pixels framed(200, 150, 48, 40, 32);
  framed.Paste(Pixels(198, 148, flat[0], flat[1], flat[2]), 1, 1);
  framed.Set(198, 148, 0, 0, 0);
  add("frame200x150", framed);

  // Two-colour stripes with a flaw in one pixel of a hundred, and the clean
  // stripes as the picture: half the positions pass every probe and fail at
  // a flaw somewhere inside, a different point at each.
  Case stripes;
  stripes.name = "stripes/200x150";
  stripes.screen = Pixels(kWidth, kHeight);
  std::mt19937 random(3);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const bool odd = ((x + (random() % 100 == 0)) & 1) != 0;
      stripes.screen.Set(x, y, odd ? 250 : 20, 120, odd ? 10 : 240);
    }
  }
  stripes.picture = Pixels(200, 150);
  for (int32_t y = 0; y < 150; ++y) {
    for (int32_t x = 0; x < 200; ++x) stripes.picture.Set(x, y, x & 1 ? 250 : 20, 120, x & 1 ? 10 : 240);
  }
  stripes.x = kWidth - 200;
  stripes.y = kHeight - 150;
  stripes.screen.Paste(stripes.picture, stripes.x, stripes.y);
  cases.push_back(std::move(stripes));
  return cases;
}

inline std::vector<Case>& Cases() {
  static std::vector<Case> cases = [] {
    std::mt19937 random(1);
    std::vector<Case> all = CasesOf("random", testing::RandomPixels(kWidth, kHeight, random));
    for (Case& c : CasesOf("desktop", testing::DesktopPixels(kWidth, kHeight, 7))) {
      all.push_back(std::move(c));
    }
    for (Case& c : FlatCases()) all.push_back(std::move(c));
    for (Case& c : all) {
      c.screen_image = Image(c.screen);
      c.picture_image = Image(c.picture);
    }
    return all;
  }();
  return cases;
}

// The limit: every byte of the capture read once, as fast as the processor
// reads memory.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) inline uint64_t ReadAllAvx2(const uint8_t* p, size_t n) {
  __m256i a = _mm256_setzero_si256(), b = a, c = a, d = a;
  size_t i = 0;
  for (; i + 128 <= n; i += 128) {
    a = _mm256_or_si256(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)));
    b = _mm256_or_si256(b, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32)));
    c = _mm256_or_si256(c, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 64)));
    d = _mm256_or_si256(d, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 96)));
  }
  a = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d));
  alignas(32) uint64_t lanes[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), a);
  uint64_t r = lanes[0] | lanes[1] | lanes[2] | lanes[3];
  for (; i < n; ++i) r |= p[i];
  return r;
}
#endif

inline uint64_t ReadAll(const uint8_t* p, size_t n) {
#if defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("avx2")) return ReadAllAvx2(p, n);
#endif
  uint64_t r = 0;
  for (size_t i = 0; i < n; ++i) r |= p[i];
  return r;
}

}  // namespace find_bench
}  // namespace lansuo
