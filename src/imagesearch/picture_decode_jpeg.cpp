// JPEG through libjpeg-turbo's TurboJPEG interface.
#include <turbojpeg.h>

#include <limits>

#include "imagesearch/byte_math.h"
#include "imagesearch/picture_decode.h"

namespace lansuo {
namespace {

struct TjHandle {
  tjhandle handle = tjInitDecompress();
  ~TjHandle() {
    if (handle) tjDestroy(handle);
  }
  TjHandle() = default;
  TjHandle(const TjHandle&) = delete;
  TjHandle& operator=(const TjHandle&) = delete;
};

// A warning (data missing at the end, a damaged segment) is a failure: the
// pixels after it would be made up. Progressive files with an unreasonable
// number of scans are refused instead of taking minutes.
constexpr int kDecodeFlags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;

}  // namespace

bool DecodeJpeg(std::string_view bytes, DecodedPicture& out) {
  if (bytes.size() > std::numeric_limits<unsigned long>::max()) return false;
  TjHandle tj;
  if (!tj.handle) return false;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto size = static_cast<unsigned long>(bytes.size());
  int width = 0;
  int height = 0;
  int subsampling = 0;
  int colourspace = 0;
  if (tjDecompressHeader3(tj.handle, data, size, &width, &height, &subsampling, &colourspace) != 0) {
    return false;
  }
  if (width < 1 || height < 1) return false;
  if (!PictureSizeAllowed(uint64_t(width), uint64_t(height), bytes.size())) return false;
  const auto pixel_count = size_t(width) * size_t(height);
  // CMYK and YCCK files come out as the CMYK they store (inverted, as Adobe
  // writes them): red = C * K / 255 and likewise for the other two.
  const bool cmyk = colourspace == TJCS_CMYK || colourspace == TJCS_YCCK;
  const int channels = cmyk ? 4 : 3;
  out.pixels.assign(pixel_count * size_t(channels), 0);
  if (tjDecompress2(tj.handle, data, size, out.pixels.data(), width, width * channels, height,
                    cmyk ? TJPF_CMYK : TJPF_BGR, kDecodeFlags) != 0) {
    return false;
  }
  if (cmyk) {
    const uint8_t* from = out.pixels.data();
    uint8_t* to = out.pixels.data();
    for (size_t i = 0; i < pixel_count; ++i, from += 4, to += 3) {
      const unsigned c = from[0], m = from[1], y = from[2], k = from[3];
      to[0] = MultiplyBytes(y, k);
      to[1] = MultiplyBytes(m, k);
      to[2] = MultiplyBytes(c, k);
    }
    out.pixels.resize(pixel_count * 3);
  }
  out.width = width;
  out.height = height;
  return true;
}

}  // namespace lansuo
