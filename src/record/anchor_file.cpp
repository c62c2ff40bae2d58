#include "record/anchor_file.h"

#include <algorithm>

#include "base/files.h"
#include "imagesearch/bmp.h"

namespace lansuo {
namespace {

constexpr std::string_view kMagic = "lansuo anchors 1\n";

void PutU32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}
void PutI32(std::string& out, int32_t value) { PutU32(out, static_cast<uint32_t>(value)); }
void PutText(std::string& out, std::string_view text) {
  const size_t size = std::min(text.size(), kMaxAnchorText);
  out.push_back(static_cast<char>(size & 0xff));
  out.push_back(static_cast<char>(size >> 8));
  out.append(text.substr(0, size));
}

// Reads from the front of the bytes; every read checks what is left.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}
  bool U32(uint32_t& value) {
    if (rest_.size() < 4) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) value |= uint32_t{static_cast<uint8_t>(rest_[i])} << (8 * i);
    rest_.remove_prefix(4);
    return true;
  }
  bool I32(int32_t& value) {
    uint32_t raw = 0;
    if (!U32(raw)) return false;
    value = static_cast<int32_t>(raw);
    return true;
  }
  bool Bytes(size_t size, std::string& out) {
    if (rest_.size() < size) return false;
    out.assign(rest_.substr(0, size));
    rest_.remove_prefix(size);
    return true;
  }
  bool Text(std::string& out) {
    if (rest_.size() < 2) return false;
    const size_t size = static_cast<uint8_t>(rest_[0]) | (size_t{static_cast<uint8_t>(rest_[1])} << 8);
    rest_.remove_prefix(2);
    return size <= kMaxAnchorText && Bytes(size, out);
  }
  bool Byte(uint8_t& value) {
    if (rest_.empty()) return false;
    value = static_cast<uint8_t>(rest_[0]);
    rest_.remove_prefix(1);
    return true;
  }
  bool empty() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

// A picture the search can take, of a size an anchor has.
bool IsAnchorPicture(std::string_view bytes, int32_t offset_x, int32_t offset_y) {
  if (bytes.size() > kBmp24HeaderBytes + uint64_t{kMaxAnchorSide} * kMaxAnchorSide * 4) {
    return false;
  }
  DecodedPicture picture;
  if (!IsReadableBmp(bytes) || !ReadBmp(bytes, picture)) return false;
  return picture.width >= 1 && picture.height >= 1 && picture.width <= kMaxAnchorSide &&
         picture.height <= kMaxAnchorSide && offset_x >= 0 && offset_y >= 0 &&
         offset_x < picture.width && offset_y < picture.height;
}

}  // namespace

std::string AnchorsPathOf(std::string_view recording_path) {
  return std::string(recording_path) + std::string(kAnchorsExtension);
}

std::string EncodeAnchors(const std::vector<Anchor>& anchors) {
  std::string out(kMagic);
  for (const Anchor& anchor : anchors) {
    PutU32(out, anchor.press);
    PutI32(out, anchor.x);
    PutI32(out, anchor.y);
    PutI32(out, anchor.offset_x);
    PutI32(out, anchor.offset_y);
    PutU32(out, static_cast<uint32_t>(anchor.picture.size()));
    out += anchor.picture;
    out.push_back(anchor.window ? 1 : 0);
    if (!anchor.window) continue;
    PutI32(out, anchor.window->x);
    PutI32(out, anchor.window->y);
    PutI32(out, anchor.window->width);
    PutI32(out, anchor.window->height);
    PutText(out, anchor.window->class_name);
    PutText(out, anchor.window->title);
  }
  return out;
}

std::optional<std::vector<Anchor>> DecodeAnchors(std::string_view bytes) {
  if (!bytes.starts_with(kMagic)) return std::nullopt;
  Reader reader(bytes.substr(kMagic.size()));
  std::vector<Anchor> anchors;
  uint32_t last_press = 0;
  while (!reader.empty()) {
    Anchor anchor;
    uint32_t picture_size = 0;
    uint8_t has_window = 0;
    if (!reader.U32(anchor.press) || !reader.I32(anchor.x) || !reader.I32(anchor.y) ||
        !reader.I32(anchor.offset_x) || !reader.I32(anchor.offset_y) ||
        !reader.U32(picture_size) || !reader.Bytes(picture_size, anchor.picture) ||
        !reader.Byte(has_window) || has_window > 1) {
      return std::nullopt;
    }
    // Presses only go forward: each press has at most one anchor.
    if (anchor.press <= last_press) return std::nullopt;
    last_press = anchor.press;
    if (!IsAnchorPicture(anchor.picture, anchor.offset_x, anchor.offset_y)) return std::nullopt;
    if (has_window) {
      TopWindow window;
      if (!reader.I32(window.x) || !reader.I32(window.y) || !reader.I32(window.width) ||
          !reader.I32(window.height) || !reader.Text(window.class_name) ||
          !reader.Text(window.title) || window.width < 0 || window.height < 0) {
        return std::nullopt;
      }
      anchor.window = std::move(window);
    }
    anchors.push_back(std::move(anchor));
  }
  return anchors;
}

AnchorsRead ReadAnchorsOf(const std::string& recording_path) {
  AnchorsRead read;
  const std::string path = AnchorsPathOf(recording_path);
  if (!IsFile(path)) {
    read.outcome = IsFolder(path) ? AnchorsRead::Outcome::kDamaged : AnchorsRead::Outcome::kMissing;
    return read;
  }
  std::string bytes;
  read.io = ReadFileLimited(path, bytes, kMaxAnchorsFileBytes);
  if (!read.io) {
    read.outcome = AnchorsRead::Outcome::kDamaged;
    return read;
  }
  auto anchors = DecodeAnchors(bytes);
  if (!anchors) {
    read.outcome = AnchorsRead::Outcome::kDamaged;
    return read;
  }
  read.outcome = AnchorsRead::Outcome::kRead;
  read.anchors = std::move(*anchors);
  return read;
}

}  // namespace lansuo
