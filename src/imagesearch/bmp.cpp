#include "imagesearch/bmp.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "imagesearch/byte_math.h"
#include "imagesearch/picture_limits.h"

namespace lansuo {
namespace {

constexpr uint64_t kFileHeaderBytes = 14;
constexpr uint64_t kInfoHeaderBytes = 40;
constexpr uint64_t kCoreHeaderBytes = 12;

// Compression field values.
constexpr uint32_t kRgb = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitfields = 3;

uint32_t U16(std::string_view b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
}
uint32_t U32(std::string_view b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }
int32_t I32(std::string_view b, size_t at) { return static_cast<int32_t>(U32(b, at)); }

void PutU16(std::string& b, size_t at, uint32_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void PutU32(std::string& b, size_t at, uint32_t v) {
  PutU16(b, at, v & 0xFFFF);
  PutU16(b, at + 2, v >> 16);
}

bool HasSignature(std::string_view bytes) {
  return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

bool KnownHeaderSize(uint64_t bytes) {
  return bytes == kCoreHeaderBytes || bytes == kInfoHeaderBytes || bytes == 52 || bytes == 56 ||
         bytes == 108 || bytes == 124;
}

// What a BMP header says about the picture and where its parts lie.
struct BmpLayout {
  int64_t width = 0;
  int64_t height = 0;  // negative: rows stored top first
  uint32_t bits = 0;
  uint32_t compression = kRgb;
  uint64_t pixel_offset = 0;
  uint64_t table_offset = 0;  // the first colour table entry
  uint64_t entry_bytes = 4;   // of a colour table entry
  uint64_t colours_used = 0;  // 0: as many as the depth indexes
  uint32_t masks[3] = {0, 0, 0};  // red, green, blue
};

// Reads the header's fields; false when the bytes are no BMP or hold a
// header of a kind we do not know.
bool ReadHeader(std::string_view bytes, BmpLayout& layout) {
  if (!HasSignature(bytes) || bytes.size() < kFileHeaderBytes + 4) return false;
  const uint64_t header_bytes = U32(bytes, 14);
  if (!KnownHeaderSize(header_bytes) || bytes.size() < kFileHeaderBytes + header_bytes) return false;
  layout.pixel_offset = U32(bytes, 10);
  layout.table_offset = kFileHeaderBytes + header_bytes;
  if (header_bytes == kCoreHeaderBytes) {
    // OS/2 1.x: unsigned 16-bit sizes, 3-byte colour table entries.
    layout.width = U16(bytes, 18);
    layout.height = U16(bytes, 20);
    layout.bits = U16(bytes, 24);
    layout.entry_bytes = 3;
  } else {
    layout.width = I32(bytes, 18);
    layout.height = I32(bytes, 22);
    layout.bits = U16(bytes, 28);
    layout.compression = U32(bytes, 30);
    layout.colours_used = U32(bytes, 46);
  }
  if (layout.compression == kBitfields) {
    // The masks lie at the same place whether they end a longer header or
    // follow a 40-byte one.
    if (header_bytes == kInfoHeaderBytes) {
      layout.table_offset += 12;
      if (bytes.size() < layout.table_offset) return false;
    }
    layout.masks[0] = U32(bytes, 54);
    layout.masks[1] = U32(bytes, 58);
    layout.masks[2] = U32(bytes, 62);
  } else if (layout.bits == 16) {
    layout.masks[0] = 0x7C00;
    layout.masks[1] = 0x03E0;
    layout.masks[2] = 0x001F;
  } else if (layout.bits == 32) {
    layout.masks[0] = 0xFF0000;
    layout.masks[1] = 0x00FF00;
    layout.masks[2] = 0x0000FF;
  }
  return true;
}

bool KindIsReadable(const BmpLayout& layout) {
  switch (layout.compression) {
    case kRgb:
      return layout.bits == 1 || layout.bits == 4 || layout.bits == 8 || layout.bits == 16 ||
             layout.bits == 24 || layout.bits == 32;
    case kRle8: return layout.bits == 8;
    case kRle4: return layout.bits == 4;
    case kBitfields: return layout.bits == 16 || layout.bits == 32;
    default: return false;
  }
}

// One colour mask: its bits must be contiguous and within the pixel.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint64_t most = 0;  // the largest value the mask holds, 0 for no mask
};

bool MakeChannel(uint32_t mask, uint32_t bits, Channel& channel) {
  channel = {};
  if (mask == 0) return true;
  if (bits < 32 && (mask >> bits) != 0) return false;
  const int shift = std::countr_zero(mask);
  const uint32_t run = mask >> shift;
  if ((run & (run + 1)) != 0) return false;  // holes in the mask
  channel.mask = mask;
  channel.shift = shift;
  channel.most = run;
  return true;
}

// The channel's value in 0..255: the masked bits scaled to full range.
uint8_t ChannelValue(const Channel& channel, uint32_t pixel) {
  if (channel.most == 0) return 0;
  const uint64_t value = (pixel & channel.mask) >> channel.shift;
  return WidenToByte(value, channel.most);
}

using Palette = std::array<std::array<uint8_t, 3>, 256>;

// The colour table: the entries the header asks for that the file holds
// before the pixels; every other index is black.
Palette ReadPalette(std::string_view bytes, const BmpLayout& layout) {
  Palette palette{};
  if (layout.bits > 8) return palette;
  const uint64_t indexable = uint64_t{1} << layout.bits;
  uint64_t count = layout.colours_used >= 1 && layout.colours_used <= indexable
                       ? layout.colours_used
                       : indexable;
  count = std::min(count, (layout.pixel_offset - layout.table_offset) / layout.entry_bytes);
  for (uint64_t i = 0; i < count; ++i) {
    const size_t at = static_cast<size_t>(layout.table_offset + i * layout.entry_bytes);
    for (size_t c = 0; c < 3; ++c) palette[static_cast<size_t>(i)][c] = static_cast<uint8_t>(bytes[at + c]);
  }
  return palette;
}

void PutColour(uint8_t* to, const std::array<uint8_t, 3>& colour) {
  to[0] = colour[0];
  to[1] = colour[1];
  to[2] = colour[2];
}

// Uncompressed rows. The caller has checked that the file holds them.
void ReadRows(std::string_view bytes, const BmpLayout& layout, uint64_t rows,
              const Palette& palette, const Channel channels[3], DecodedPicture& out) {
  const auto width = static_cast<size_t>(layout.width);
  const size_t stride = (width * layout.bits + 31) / 32 * 4;
  const size_t row_bytes = width * 3;
  const auto* first = reinterpret_cast<const uint8_t*>(bytes.data()) + layout.pixel_offset;
  const bool default_32 = layout.bits == 32 && channels[0].mask == 0xFF0000 &&
                          channels[1].mask == 0xFF00 && channels[2].mask == 0xFF;
  for (size_t r = 0; r < rows; ++r) {
    // The file's row r is the picture's row r when stored top first, else
    // the row counted from the bottom.
    const size_t target = layout.height < 0 ? r : static_cast<size_t>(rows - 1 - r);
    const uint8_t* from = first + r * stride;
    uint8_t* to = out.pixels.data() + target * row_bytes;
    switch (layout.bits) {
      case 1:
        for (size_t x = 0; x < width; ++x, to += 3) {
          PutColour(to, palette[(from[x >> 3] >> (7 - (x & 7))) & 1]);
        }
        break;
      case 4:
        for (size_t x = 0; x < width; ++x, to += 3) {
          PutColour(to, palette[(from[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF]);
        }
        break;
      case 8:
        for (size_t x = 0; x < width; ++x, to += 3) PutColour(to, palette[from[x]]);
        break;
      case 24:
        std::memcpy(to, from, row_bytes);
        break;
      case 16:
      case 32: {
        const size_t step = layout.bits / 8;
        for (size_t x = 0; x < width; ++x, to += 3, from += step) {
          if (default_32) {
            std::memcpy(to, from, 3);
            continue;
          }
          uint32_t pixel = uint32_t{from[0]} | uint32_t{from[1]} << 8;
          if (step == 4) pixel |= uint32_t{from[2]} << 16 | uint32_t{from[3]} << 24;
          to[0] = ChannelValue(channels[2], pixel);
          to[1] = ChannelValue(channels[1], pixel);
          to[2] = ChannelValue(channels[0], pixel);
        }
        break;
      }
      default:
        std::memset(to, 0, row_bytes);
        break;
    }
  }
}

// Run-length rows (RLE8, or RLE4 with two indices a byte), bottom row first.
// The buffer starts black, which is what skipped pixels show; every read is
// checked against the end of the file, and every step consumes at least two
// bytes, so the work is bounded by the file's length.
bool ReadRunLengthRows(std::string_view bytes, const BmpLayout& layout, uint64_t rows,
                       const Palette& palette, DecodedPicture& out) {
  const bool four = layout.compression == kRle4;
  const auto width = static_cast<uint64_t>(layout.width);
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + layout.pixel_offset;
  const auto* end = reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size();
  uint64_t x = 0;
  uint64_t y = 0;  // from the bottom
  // Index i of a run or an absolute stretch; nothing outside the picture is
  // written.
  auto put = [&](uint64_t at_x, unsigned index) {
    if (at_x >= width || y >= rows) return;
    const uint64_t target = rows - 1 - y;
    PutColour(out.pixels.data() + (target * width + at_x) * 3, palette[index]);
  };
  for (;;) {
    if (end - p < 2) return false;  // the data stops before its end mark
    const unsigned count = p[0];
    const unsigned value = p[1];
    p += 2;
    if (count > 0) {
      const uint64_t n = x < width ? std::min<uint64_t>(count, width - x) : 0;
      for (uint64_t i = 0; i < n; ++i) {
        put(x + i, four ? ((i & 1) ? value & 0xF : value >> 4) : value);
      }
      x += count;
      continue;
    }
    if (value == 0) {  // end of a row
      x = 0;
      ++y;
    } else if (value == 1) {  // end of the picture
      return true;
    } else if (value == 2) {  // move right and up
      if (end - p < 2) return false;
      x += p[0];
      y += p[1];
      p += 2;
    } else {  // `value` indices as they are, padded to an even byte count
      const uint64_t data_bytes = four ? (value + 1) / 2 : value;
      const uint64_t padded = data_bytes + (data_bytes & 1);
      if (static_cast<uint64_t>(end - p) < data_bytes) return false;
      for (uint64_t i = 0; i < value; ++i) {
        const unsigned index = four ? ((i & 1) ? p[i / 2] & 0xF : p[i / 2] >> 4) : p[i];
        put(x + i, index);
      }
      x += value;
      p += std::min<uint64_t>(padded, static_cast<uint64_t>(end - p));
    }
  }
}

// Whether the file holds every row the header promises: each row padded to
// 4 bytes, the last one at least up to its last pixel.
bool HoldsRows(std::string_view bytes, const BmpLayout& layout, uint64_t rows) {
  const auto width = static_cast<uint64_t>(layout.width);
  const uint64_t row_bytes = (width * layout.bits + 7) / 8;
  const uint64_t stride = (width * layout.bits + 31) / 32 * 4;
  return (rows - 1) * stride + row_bytes <= bytes.size() - layout.pixel_offset;
}

}  // namespace

bool IsReadableBmp(std::string_view bytes) {
  BmpLayout layout;
  return ReadHeader(bytes, layout) && KindIsReadable(layout);
}

bool ReadBmp(std::string_view bytes, DecodedPicture& out) {
  out.width = out.height = 0;
  out.pixels.clear();
  BmpLayout layout;
  if (!ReadHeader(bytes, layout) || !KindIsReadable(layout)) return false;
  if (layout.width < 1 || layout.height == 0) return false;
  const bool run_length = layout.compression == kRle8 || layout.compression == kRle4;
  if (run_length && layout.height < 0) return false;  // run-length rows are stored bottom first
  const uint64_t rows = static_cast<uint64_t>(layout.height < 0 ? -layout.height : layout.height);
  const auto width = static_cast<uint64_t>(layout.width);
  if (!PictureSizeAllowed(width, rows, bytes.size())) return false;
  if (layout.pixel_offset < layout.table_offset || layout.pixel_offset > bytes.size()) return false;
  Channel channels[3];
  for (int c = 0; c < 3; ++c) {
    if (!MakeChannel(layout.masks[c], layout.bits, channels[c])) return false;
  }
  if (!run_length && !HoldsRows(bytes, layout, rows)) return false;

  const Palette palette = ReadPalette(bytes, layout);
  const auto pixel_bytes = static_cast<size_t>(width * rows * 3);
  if (run_length) {
    out.pixels.assign(pixel_bytes, 0);
    if (!ReadRunLengthRows(bytes, layout, rows, palette, out)) {
      out.pixels.clear();
      return false;
    }
  } else {
    out.pixels.resize(pixel_bytes);
    ReadRows(bytes, layout, rows, palette, channels, out);
  }
  out.width = static_cast<int32_t>(width);
  out.height = static_cast<int32_t>(rows);
  return true;
}

std::string BlankBmp24(int32_t width, int32_t height, uint64_t largest_file) {
  if (width < 1 || height < 1) return {};
  const uint64_t image_bytes = Bmp24Stride(width) * static_cast<uint64_t>(height);
  const uint64_t file_bytes = kBmp24HeaderBytes + image_bytes;
  if (file_bytes > largest_file || file_bytes > std::numeric_limits<uint32_t>::max()) return {};
  std::string file(static_cast<size_t>(file_bytes), '\0');
  file[0] = 'B';
  file[1] = 'M';
  PutU32(file, 2, static_cast<uint32_t>(file_bytes));
  PutU32(file, 10, static_cast<uint32_t>(kBmp24HeaderBytes));
  PutU32(file, 14, static_cast<uint32_t>(kInfoHeaderBytes));
  PutU32(file, 18, static_cast<uint32_t>(width));
  PutU32(file, 22, static_cast<uint32_t>(height));
  PutU16(file, 26, 1);
  PutU16(file, 28, 24);
  PutU32(file, 34, static_cast<uint32_t>(image_bytes));
  return file;
}

std::string EncodeBmp24(int32_t width, int32_t height, const uint8_t* pixels) {
  if (!pixels) return {};
  std::string file = BlankBmp24(width, height);
  if (file.empty()) return file;
  const size_t row_bytes = static_cast<size_t>(width) * 3;
  const auto stride = static_cast<size_t>(Bmp24Stride(width));
  for (size_t r = 0; r < static_cast<size_t>(height); ++r) {
    const uint8_t* source = pixels + (static_cast<size_t>(height) - 1 - r) * row_bytes;
    std::memcpy(file.data() + kBmp24HeaderBytes + r * stride, source, row_bytes);
  }
  return file;
}

}  // namespace lansuo
