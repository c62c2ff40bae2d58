#include "imagesearch/bmp.h"

#include <cstring>
#include <limits>

#include "imagesearch/picture_limits.h"

namespace lansuo {
namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;
constexpr size_t kCoreHeaderBytes = 12;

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

// What a BMP header says about the picture and where its rows lie.
struct BmpLayout {
  uint64_t width = 0;
  uint64_t rows = 0;
  bool top_down = false;
  uint64_t bits = 0;
  uint64_t compression = 0;
  uint64_t pixel_offset = 0;
  uint64_t header_end = 0;
};

// Reads and checks the sizes of the header; false for a header that cannot
// describe a picture we are willing to hold.
bool ReadLayout(std::string_view bytes, BmpLayout& layout) {
  if (!HasSignature(bytes) || bytes.size() < kFileHeaderBytes + kCoreHeaderBytes) return false;
  const uint64_t header_bytes = U32(bytes, 14);
  int64_t width = 0;
  int64_t height = 0;
  if (header_bytes == kCoreHeaderBytes) {
    width = U16(bytes, 18);
    height = U16(bytes, 20);
    layout.bits = U16(bytes, 24);
    layout.compression = 0;
  } else if (header_bytes >= kInfoHeaderBytes && bytes.size() >= kFileHeaderBytes + kInfoHeaderBytes) {
    width = I32(bytes, 18);
    height = I32(bytes, 22);
    layout.bits = U16(bytes, 28);
    layout.compression = U32(bytes, 30);
  } else {
    return false;
  }
  if (width < 1 || height == 0) return false;
  layout.width = static_cast<uint64_t>(width);
  layout.top_down = height < 0;
  layout.rows = static_cast<uint64_t>(height < 0 ? -height : height);
  if (layout.width * layout.rows * 3 > kMaxPixelBytes) return false;
  layout.pixel_offset = U32(bytes, 10);
  layout.header_end = kFileHeaderBytes + header_bytes;
  return layout.pixel_offset >= layout.header_end;
}

// Whether the file holds every row the header promises: each row padded to
// 4 bytes, the last one at least up to its last pixel.
bool HoldsRows(std::string_view bytes, const BmpLayout& layout) {
  const uint64_t row_bytes = (layout.width * layout.bits + 7) / 8;
  const uint64_t stride = (layout.width * layout.bits + 31) / 32 * 4;
  if (layout.pixel_offset > bytes.size()) return false;
  return (layout.rows - 1) * stride + row_bytes <= bytes.size() - layout.pixel_offset;
}

}  // namespace

bool IsPlainBmp24(std::string_view bytes) {
  return HasSignature(bytes) && bytes.size() > 54 && U32(bytes, 14) >= kInfoHeaderBytes &&
         U16(bytes, 28) == 24 && U32(bytes, 30) == 0;
}

bool ReadPlainBmp24(std::string_view bytes, DecodedPicture& out) {
  out.width = out.height = 0;
  out.pixels.clear();
  BmpLayout layout;
  if (!IsPlainBmp24(bytes) || !ReadLayout(bytes, layout) || !HoldsRows(bytes, layout)) return false;
  const size_t row_bytes = static_cast<size_t>(layout.width) * 3;
  const size_t stride = (row_bytes + 3) / 4 * 4;
  const size_t rows = static_cast<size_t>(layout.rows);
  out.pixels.resize(row_bytes * rows);
  const char* first = bytes.data() + layout.pixel_offset;
  for (size_t r = 0; r < rows; ++r) {
    // The file's row r is the picture's row r when stored top first, else
    // the row counted from the bottom.
    size_t target = layout.top_down ? r : rows - 1 - r;
    std::memcpy(out.pixels.data() + target * row_bytes, first + r * stride, row_bytes);
  }
  out.width = static_cast<int32_t>(layout.width);
  out.height = static_cast<int32_t>(rows);
  return true;
}

bool BmpHeaderIsSound(std::string_view bytes) {
  BmpLayout layout;
  if (!ReadLayout(bytes, layout)) return false;
  switch (layout.bits) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  // Plain rows (0) and rows with colour masks (3); run-length and embedded
  // JPEG or PNG rows are not decoded.
  if (layout.compression != 0 && layout.compression != 3) return false;
  return HoldsRows(bytes, layout);
}

std::string EncodeBmp24(int32_t width, int32_t height, const uint8_t* pixels) {
  if (width < 1 || height < 1 || !pixels) return {};
  const size_t row_bytes = static_cast<size_t>(width) * 3;
  const size_t stride = (row_bytes + 3) / 4 * 4;
  const uint64_t image_bytes = uint64_t{stride} * static_cast<uint64_t>(height);
  if (image_bytes + 54 > std::numeric_limits<uint32_t>::max()) return {};
  std::string file(54 + static_cast<size_t>(image_bytes), '\0');
  file[0] = 'B';
  file[1] = 'M';
  PutU32(file, 2, static_cast<uint32_t>(file.size()));
  PutU32(file, 10, 54);
  PutU32(file, 14, 40);
  PutU32(file, 18, static_cast<uint32_t>(width));
  PutU32(file, 22, static_cast<uint32_t>(height));
  PutU16(file, 26, 1);
  PutU16(file, 28, 24);
  PutU32(file, 34, static_cast<uint32_t>(image_bytes));
  for (size_t r = 0; r < static_cast<size_t>(height); ++r) {
    const uint8_t* source = pixels + (static_cast<size_t>(height) - 1 - r) * row_bytes;
    std::memcpy(file.data() + 54 + r * stride, source, row_bytes);
  }
  return file;
}

}  // namespace lansuo
