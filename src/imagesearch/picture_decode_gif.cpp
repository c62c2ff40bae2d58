// GIF through giflib. Only the first frame is decoded, laid on the logical
// screen as a browser shows it before any animation: the parts of the screen
// it leaves uncovered and its transparent colour come out black. The file is
// read record by record (not slurped whole), so that no later frame is
// decoded or allocated at all.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "imagesearch/picture_decode.h"

namespace lansuo {
namespace {

struct Reader {
  std::string_view bytes;
  size_t at = 0;
};

int ReadBytes(GifFileType* gif, GifByteType* to, int wanted) {
  auto* reader = static_cast<Reader*>(gif->UserData);
  if (wanted <= 0) return 0;
  const size_t count = std::min(size_t(wanted), reader->bytes.size() - reader->at);
  std::memcpy(to, reader->bytes.data() + reader->at, count);
  reader->at += count;
  return static_cast<int>(count);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

// Skips the sub-blocks of an extension that follow its first; true at its end.
bool SkipExtensionBlocks(GifFileType* gif, GifByteType* block) {
  while (block != nullptr) {
    if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
  }
  return true;
}

}  // namespace

bool DecodeGif(std::string_view bytes, DecodedPicture& out) {
  Reader reader{bytes};
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, ReadBytes, &error));
  if (!gif) return false;

  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &record) != GIF_OK) return false;
    if (record == IMAGE_DESC_RECORD_TYPE) break;
    if (record != EXTENSION_RECORD_TYPE) return false;  // the end before any frame, or junk
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif.get(), &code, &block) != GIF_OK) return false;
    // The last graphic control block before the frame holds its transparency.
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
      GraphicsControlBlock control{};
      if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
        transparent = control.TransparentColor;
      }
    }
    if (!SkipExtensionBlocks(gif.get(), block)) return false;
  }
  if (DGifGetImageDesc(gif.get()) != GIF_OK) return false;

  const GifImageDesc& frame = gif->Image;
  if (frame.Left < 0 || frame.Top < 0 || frame.Width < 1 || frame.Height < 1) return false;
  const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (colours == nullptr || colours->Colors == nullptr) return false;
  // A frame reaching past the screen widens it rather than losing pixels.
  const uint64_t width = std::max<uint64_t>(uint64_t(gif->SWidth), uint64_t(frame.Left) + uint64_t(frame.Width));
  const uint64_t height =
      std::max<uint64_t>(uint64_t(gif->SHeight), uint64_t(frame.Top) + uint64_t(frame.Height));
  if (!PictureSizeAllowed(width, height, bytes.size())) return false;

  out.pixels.assign(static_cast<size_t>(width * height * 3), 0);
  std::vector<GifPixelType> line(size_t(frame.Width));
  auto put_row = [&](int row) {
    uint8_t* to = out.pixels.data() +
                  (size_t(frame.Top + row) * size_t(width) + size_t(frame.Left)) * 3;
    for (const GifPixelType index : line) {
      if (index != transparent && index < colours->ColorCount) {
        const GifColorType& colour = colours->Colors[index];
        to[0] = colour.Blue;
        to[1] = colour.Green;
        to[2] = colour.Red;
      }
      to += 3;
    }
  };
  if (frame.Interlace) {
    // Rows 0, 8, 16...; then 4, 12...; then 2, 6...; then 1, 3...
    static constexpr int kStart[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      for (int row = kStart[pass]; row < frame.Height; row += kStep[pass]) {
        if (DGifGetLine(gif.get(), line.data(), frame.Width) != GIF_OK) return false;
        put_row(row);
      }
    }
  } else {
    for (int row = 0; row < frame.Height; ++row) {
      if (DGifGetLine(gif.get(), line.data(), frame.Width) != GIF_OK) return false;
      put_row(row);
    }
  }
  out.width = static_cast<int32_t>(width);
  out.height = static_cast<int32_t>(height);
  return true;
}

}  // namespace lansuo
