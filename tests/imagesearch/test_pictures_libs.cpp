// Test pictures written with zlib, TurboJPEG and giflib: kept apart from
// test_pictures.cpp, which the benchmarks build on their own.
#include <gif_lib.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <algorithm>
#include <utility>

#include "imagesearch/test_pictures.h"

namespace lansuo::testing {
namespace {

// Writes the most significant byte first, as PNG requires for lengths, sizes and CRCs.
void PutBigEndian(std::string& to, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) to += static_cast<char>(value >> shift);
}

// The length counts only the data. The CRC covers the type and the data, so they are joined in
// `body` before computing it.
void PutChunk(std::string& file, const char* type, const std::string& data) {
  PutBigEndian(file, static_cast<uint32_t>(data.size()));
  const std::string body = type + data;
  file += body;
  PutBigEndian(file, static_cast<uint32_t>(
                         crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

}  // namespace

// IHDR holds width, height, bit depth and colour type, then three zero bytes. PLTE must come
// before tRNS and IDAT, which is the order followed below. The row lengths are not checked against
// w, bit_depth or colour_type, so callers must pack each row themselves.
std::string PngRaw(int32_t w, int32_t h, int bit_depth, int colour_type,
                   const std::vector<std::string>& rows, const std::string& palette,
                   const std::string& transparency) {
  std::string header;
  PutBigEndian(header, uint32_t(w));
  PutBigEndian(header, uint32_t(h));
  header += static_cast<char>(bit_depth);
  header += static_cast<char>(colour_type);
  header += std::string(3, '\0');  // deflate, adaptive filters, not interlaced
  std::string raw;
  // Filter type 0 (none) before each row lets the scanlines pass through unchanged.
  for (const std::string& row : rows) raw += '\0' + row;
  // compressBound gives a buffer large enough for any input. compress sets packed_size to the
  // bytes it actually used, and the resize trims the buffer to that.
  uLongf packed_size = compressBound(uLong(raw.size()));
  std::string packed(packed_size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
           reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()));
  packed.resize(packed_size);

  // The 8-byte PNG signature. The explicit length keeps the string from stopping at an embedded
  // byte.
  std::string file("\x89PNG\r\n\x1a\n", 8);
  PutChunk(file, "IHDR", header);
  if (!palette.empty()) PutChunk(file, "PLTE", palette);
  if (!transparency.empty()) PutChunk(file, "tRNS", transparency);
  PutChunk(file, "IDAT", packed);
  PutChunk(file, "IEND", "");
  return file;
}

// Cuts `rgba` into h rows of w * 4 bytes, so it must hold at least w * h * 4 bytes. Colour type 6
// at depth 8 matches that layout.
std::string PngRgba(int32_t w, int32_t h, const std::vector<uint8_t>& rgba) {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < h; ++y) {
    rows.emplace_back(reinterpret_cast<const char*>(rgba.data()) + size_t(y) * size_t(w) * 4,
                      size_t(w) * 4);
  }
  return PngRaw(w, h, 8, 6, rows);
}

// Reorders each pixel's blue, green, red bytes into red, green, blue for colour type 2.
std::string Png(const Pixels& pixels) {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < pixels.height; ++y) {
    std::string row;
    for (int32_t x = 0; x < pixels.width; ++x) {
      const uint8_t* p = pixels.At(x, y);
      row += {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0])};
    }
    rows.push_back(row);
  }
  return PngRaw(pixels.width, pixels.height, 8, 2, rows);
}

// Width and height are stored as 16-bit little-endian values, so only sizes up to 65535 fit. TGA
// true colour at 24 bits per pixel is stored blue, green, red, which is why `bgr` is appended
// unchanged.
std::string Tga(const Pixels& pixels) {
  // Uncompressed true colour, rows from the top (descriptor bit 5).
  std::string file(18, '\0');
  file[2] = 2;
  file[12] = static_cast<char>(pixels.width & 0xFF);
  file[13] = static_cast<char>(pixels.width >> 8);
  file[14] = static_cast<char>(pixels.height & 0xFF);
  file[15] = static_cast<char>(pixels.height >> 8);
  file[16] = 24;
  file[17] = 0x20;
  file.append(reinterpret_cast<const char*>(pixels.bgr.data()), pixels.bgr.size());
  return file;
}

std::string Jpeg(const Pixels& pixels) { return JpegOf(pixels, JpegKind::kBaseline444); }

std::string JpegOf(const Pixels& pixels, JpegKind kind) {
  tjhandle tj = tjInitCompress();
  std::vector<uint8_t> source = pixels.bgr;
  int format = TJPF_BGR;
  // kGrey uses greyscale sampling, kBaseline444 full-size chroma, and kProgressive420 half-size
  // chroma. kCmyk is overridden to full-size chroma below.
  int subsampling = kind == JpegKind::kGrey            ? TJSAMP_GRAY
                    : kind == JpegKind::kBaseline444 ? TJSAMP_444
                                                     : TJSAMP_420;
  int flags = kind == JpegKind::kProgressive420 ? TJFLAG_PROGRESSIVE : 0;
  // Each pixel becomes C = red, M = green, Y = blue, K = 255. Since red = C * K / 255 and K is
  // 255, decoding gives red back unchanged.
  if (kind == JpegKind::kCmyk) {
    source.clear();
    for (size_t i = 0; i < pixels.bgr.size(); i += 3) {
      source.insert(source.end(), {pixels.bgr[i + 2], pixels.bgr[i + 1], pixels.bgr[i], 255});
    }
    format = TJPF_CMYK;
    subsampling = TJSAMP_444;
  }
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  // The row pitch is width times 3 for BGR or 4 for CMYK. Quality is fixed at 95 with the accurate
  // DCT.
  const int channels = tjPixelSize[format];
  tjCompress2(tj, source.data(), pixels.width, pixels.width * channels, pixels.height, format, &jpeg,
              &size, subsampling, 95, flags | TJFLAG_ACCURATEDCT);
  // A null output pointer makes tjCompress2 allocate the buffer, so it is copied into the string
  // first and then released with tjFree.
  std::string file(reinterpret_cast<const char*>(jpeg), size);
  tjFree(jpeg);
  tjDestroy(tj);
  return file;
}

namespace {

// giflib's output callback. UserData is the std::string handed to EGifOpen, and returning `size`
// reports that every byte was taken.
int WriteGif(GifFileType* gif, const GifByteType* data, int size) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), size_t(size));
  return size;
}

// Groups the bytes into RGB triplets, dropping any trailing one or two bytes. giflib expects a
// colour count of 2, 4, ... 256.
ColorMapObject* MapOf(const std::vector<uint8_t>& rgb) {
  std::vector<GifColorType> colours(rgb.size() / 3);
  for (size_t i = 0; i < colours.size(); ++i) {
    colours[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
  }
  return GifMakeMapObject(int(colours.size()), colours.data());
}

}  // namespace

std::string Gif(const GifLayout& layout) {
  std::string file;
  int error = 0;
  GifFileType* gif = EGifOpen(&file, WriteGif, &error);
  // Asks for GIF89, which the graphics control extension needs.
  EGifSetGifVersion(gif, true);
  ColorMapObject* global = MapOf(layout.palette);
  EGifPutScreenDesc(gif, layout.screen_width, layout.screen_height, 8, 0, global);
  // The extension is written before the image descriptor, so the transparent index applies to this
  // first frame.
  if (layout.transparent >= 0) {
    GraphicsControlBlock control{};
    control.TransparentColor = layout.transparent;
    GifByteType block[4];
    const size_t length = EGifGCBToExtension(&control, block);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), block);
  }
  ColorMapObject* local = layout.frame_palette.empty() ? nullptr : MapOf(layout.frame_palette);
  EGifPutImageDesc(gif, layout.left, layout.top, layout.width, layout.height, layout.interlace, local);
  std::vector<GifPixelType> line(size_t(layout.width));
  auto put_row = [&](int row) {
    std::copy_n(layout.indices.begin() + row * layout.width, layout.width, line.begin());
    EGifPutLine(gif, line.data(), layout.width);
  };
  if (layout.interlace) {
    // The four interlace passes. With height 5, rows are written in the order 0, 4, 2, 1, 3.
    for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
      for (int row = start; row < layout.height; row += step) put_row(row);
    }
  } else {
    for (int row = 0; row < layout.height; ++row) put_row(row);
  }
  // The second frame covers the whole screen with index 1 and has no palette of its own, so it
  // uses the global one.
  if (layout.second_frame) {
    EGifPutImageDesc(gif, 0, 0, layout.screen_width, layout.screen_height, false, nullptr);
    std::vector<GifPixelType> ones(size_t(layout.screen_width), 1);
    for (int row = 0; row < layout.screen_height; ++row) EGifPutLine(gif, ones.data(), layout.screen_width);
  }
  // The colour maps are freed only after closing, once the file has been written.
  EGifCloseFile(gif, &error);
  if (local) GifFreeMapObject(local);
  GifFreeMapObject(global);
  return file;
}

}  // namespace lansuo::testing
