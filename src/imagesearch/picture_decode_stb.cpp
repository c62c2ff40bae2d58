// The one place that includes the stb_image decoder (Debian's libstb-dev),
// built with only the decoders of the formats that no other library here
// reads: PNG, JPEG and GIF never reach it.
#include <cstdlib>
#include <limits>
#include <memory>

#include "imagesearch/picture_decode.h"

namespace {

// No single allocation of the decoder may exceed this: a backstop behind the
// size checks below (a 16-bit RGBA picture at the pixel limit needs less).
constexpr size_t kMaxDecoderAllocation = size_t{1} << 30;

void* DecoderMalloc(size_t size) {
  return size > kMaxDecoderAllocation ? nullptr : std::malloc(size);
}
[[maybe_unused]] void* DecoderRealloc(void* block, size_t size) {
  return size > kMaxDecoderAllocation ? nullptr : std::realloc(block, size);
}

}  // namespace

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_PSD
#define STBI_ONLY_HDR
#define STBI_ONLY_PIC
#define STBI_ONLY_PNM
#define STBI_MALLOC(size) DecoderMalloc(size)
#define STBI_REALLOC(block, size) DecoderRealloc(block, size)
#define STBI_FREE(block) std::free(block)
#include <stb/stb_image.h>

namespace lansuo {
namespace {

struct StbFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

bool DecodeBmpTgaAndOthers(std::string_view bytes, bool ignore_alpha, DecodedPicture& out) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    return false;
  }
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int width = 0;
  int height = 0;
  int channels = 0;
  if (!stbi_info_from_memory(data, length, &width, &height, &channels)) return false;
  // A BMP stored top row first reports its height negative here.
  if (height < 0 && height != std::numeric_limits<int>::min()) height = -height;
  if (width < 1 || height < 1) return false;
  if (!PictureSizeAllowed(uint64_t(width), uint64_t(height), bytes.size())) return false;
  const uint64_t pixel_count = uint64_t(width) * uint64_t(height);

  const int wanted = ignore_alpha ? 3 : 4;
  int got_width = 0;
  int got_height = 0;
  std::unique_ptr<stbi_uc, StbFree> decoded(
      stbi_load_from_memory(data, length, &got_width, &got_height, &channels, wanted));
  if (!decoded || got_width != width || got_height != height) return false;

  out.pixels.resize(static_cast<size_t>(pixel_count) * 3);
  const stbi_uc* from = decoded.get();
  uint8_t* to = out.pixels.data();
  for (uint64_t i = 0; i < pixel_count; ++i, from += wanted, to += 3) {
    if (ignore_alpha) {
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
    } else {
      // Over opaque black: each channel scaled by its opacity.
      const unsigned alpha = from[3];
      to[0] = static_cast<uint8_t>((from[2] * alpha + 127) / 255);
      to[1] = static_cast<uint8_t>((from[1] * alpha + 127) / 255);
      to[2] = static_cast<uint8_t>((from[0] * alpha + 127) / 255);
    }
  }
  out.width = width;
  out.height = height;
  return true;
}

}  // namespace lansuo
