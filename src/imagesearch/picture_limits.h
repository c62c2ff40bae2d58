#pragma once

#include <cstddef>
#include <cstdint>

namespace lansuo {

// The largest pixel buffer a picture may need (width * height * 3 bytes).
// A header that asks for more is refused before anything is allocated.
inline constexpr uint64_t kMaxPixelBytes = uint64_t{256} << 20;

// The largest picture file that is read (the executor, the editor): no format
// we read needs more bytes than twice its pixels.
inline constexpr uint64_t kMaxPictureFileBytes = 2 * kMaxPixelBytes;

// No format we read packs more pixels into one byte of file than this (a
// one-bit PNG of one colour comes to about 8,300 at deflate's best); a header
// promising more is lying about what follows it.
inline constexpr uint64_t kMaxPixelsPerFileByte = 16384;

// Whether a picture of this size may be decoded from a file of `file_bytes`
// bytes: at least 1 x 1, pixels within kMaxPixelBytes, and no more pixels than
// any of our formats can pack into that many bytes.
inline bool PictureSizeAllowed(uint64_t width, uint64_t height, size_t file_bytes) {
  if (width < 1 || height < 1 || width > kMaxPixelBytes || height > kMaxPixelBytes) return false;
  const uint64_t pixel_count = width * height;
  return pixel_count * 3 <= kMaxPixelBytes && pixel_count <= uint64_t{file_bytes} * kMaxPixelsPerFileByte;
}

}  // namespace lansuo
