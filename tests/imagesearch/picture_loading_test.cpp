// PixelImage and picture decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>

#include "imagesearch/bmp.h"
#include "imagesearch/picture_decode.h"
#include "imagesearch/picture_info.h"
#include "imagesearch/pixel_image.h"
#include "imagesearch/test_pictures.h"

namespace lansuo {
namespace {

using testing::Pixels;
using testing::PixelsOf;
using testing::U32At;

// Both helpers write in host byte order while BMP fields are little-endian, so the files built
// here assume a little-endian host.
void PutU32(std::string& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void PutU16(std::string& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }

// A failed load or a Release must leave no size and an empty pixel range.
void ExpectEmpty(const PixelImage& image) {
  EXPECT_EQ(image.Width(), 0);
  EXPECT_EQ(image.Height(), 0);
  EXPECT_EQ(image.Pixels(), image.PixelsEnd());
}

// A binary PGM of 16-bit samples (largest value 65535).
std::string Pgm16(int w, int h) {
  // Each sample takes 2 bytes because the largest value passes 255; the bytes are 0x80, since only
  // the format matters here.
  return "P5\n" + std::to_string(w) + " " + std::to_string(h) + "\n65535\n" +
         std::string(size_t(w) * size_t(h) * 2, '\x80');
}

// A Radiance HDR picture of 8 x 8 whose first run-length row stops after two
// runs of its first channel.
std::string TruncatedRleHdr() {
  return std::string("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 8 +X 8\n") +
         std::string("\x02\x02\x00\x08\x82\x10\x82\x10", 8);
}

// A 3 x 2 24-bit BMP written byte by byte: each row 9 bytes and 3 of padding,
// the bottom row first.
std::string ThreeByTwoBmp() {
  // Written fields are the file size at 2, pixel offset at 10, header size 40 at 14, width at 18,
  // height at 22, one plane at 26, 24 bits at 28 and image size at 34. All other bytes stay zero,
  // compression 0 included.
  std::string b(54, '\0');
  b[0] = 'B';
  b[1] = 'M';
  // 54 header bytes plus two rows of 12: 9 bytes of pixels padded to a multiple of 4.
  PutU32(b, 2, 54 + 24);
  PutU32(b, 10, 54);
  PutU32(b, 14, 40);
  PutU32(b, 18, 3);
  // A positive height means the bottom row is stored first.
  PutU32(b, 22, 2);
  PutU16(b, 26, 1);
  PutU16(b, 28, 24);
  PutU32(b, 34, 24);
  b += std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\0\0\0", 12);  // bottom row
  b += std::string("\x11\x12\x13\x14\x15\x16\x17\x18\x19\0\0\0", 12);  // top row
  return b;
}

TEST(PixelImage, ThreeByTwoBmpTopRowFirstAndChannelsOutsideAreMinusOne) {
  PixelImage image;
  ASSERT_TRUE(image.LoadFromBytes(ThreeByTwoBmp()));
  EXPECT_EQ(image.Width(), 3);
  EXPECT_EQ(image.Height(), 2);
  EXPECT_EQ(image.Blue(0, 0), 0x11) << "the first byte of the last row in the file";
  EXPECT_EQ(image.Green(0, 0), 0x12);
  EXPECT_EQ(image.Red(0, 0), 0x13);
  EXPECT_EQ(image.Red(2, 1), 0x09);
  // Pixels come out top row first, three bytes blue, green, red each, with no padding.
  EXPECT_EQ(PixelsOf(image), (std::vector<uint8_t>{0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
                                                    0x19, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // One step outside on each side reads -1 in every channel.
  for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}}) {
    EXPECT_EQ(image.Red(x, y), -1);
    EXPECT_EQ(image.Green(x, y), -1);
    EXPECT_EQ(image.Blue(x, y), -1);
  }
  EXPECT_FALSE(image.IsUniform());
  // After Release the image is empty, reads give -1, and an empty image does not count as uniform.
  image.Release();
  ExpectEmpty(image);
  EXPECT_EQ(image.Red(0, 0), -1);
  EXPECT_FALSE(image.IsUniform());
}

TEST(PixelImage, CaptureOf1366x768) {
  std::mt19937 random(7);
  const Pixels screen = testing::RandomPixels(1366, 768, random);
  const std::string capture = EncodeBmp24(1366, 768, screen.bgr.data());
  // Each row is 1366 * 3 = 4098 bytes padded to 4100. 4100 * 768 = 3148800 bytes of pixels plus 54
  // of header gives 3148854, which is written both as the file size and, without the header, as
  // the image size.
  EXPECT_EQ(capture.size(), 3148854u);
  EXPECT_EQ(U32At(capture, 2), 3148854u);
  EXPECT_EQ(U32At(capture, 10), 54u);
  EXPECT_EQ(U32At(capture, 34), 3148800u);
  // Rows of 4098 bytes and 2 of padding, the screen's bottom row first.
  EXPECT_EQ(0, std::memcmp(capture.data() + 54, screen.At(0, 767), 4098));
  EXPECT_EQ(capture.substr(54 + 4098, 2), std::string(2, '\0'));
  // The last stored row, at 54 + 4100 * 767, holds the screen's top row.
  EXPECT_EQ(0, std::memcmp(capture.data() + 54 + 4100 * 767, screen.At(0, 0), 4098));

  PixelImage image;
  ASSERT_TRUE(image.LoadFromBytes(capture));
  EXPECT_EQ(image.Width(), 1366);
  EXPECT_EQ(image.Height(), 768);
  EXPECT_EQ(PixelsOf(image), screen.bgr);
}

TEST(PixelImage, TopDownBmpLoadsTheRightWayUp) {
  std::mt19937 random(3);
  // Rows of 3, 6, 9, 12, 15 and 39 bytes need 1, 2, 3, 0, 1 and 1 bytes of padding, so every
  // padding length is met in both row orders.
  for (int32_t width : {1, 2, 3, 4, 5, 13}) {
    const Pixels picture = testing::RandomPixels(width, 7, random);
    PixelImage bottom_up, top_down;
    ASSERT_TRUE(bottom_up.LoadFromBytes(testing::Bmp24(picture)));
    ASSERT_TRUE(top_down.LoadFromBytes(testing::Bmp24TopDown(picture)));
    EXPECT_EQ(PixelsOf(bottom_up), picture.bgr);
    EXPECT_EQ(PixelsOf(top_down), picture.bgr);
  }
}

TEST(PixelImage, OtherFormatsThroughTheDecoder) {
  std::mt19937 random(11);
  const Pixels picture = testing::RandomPixels(9, 6, random);
  PixelImage png;
  ASSERT_TRUE(png.LoadFromBytes(testing::Png(picture)));
  // PNG is lossless, so the pixels must match exactly.
  EXPECT_EQ(PixelsOf(png), picture.bgr);
  // JPEG is lossy: the size, and colours near a flat original.
  PixelImage jpeg;
  // A flat colour keeps JPEG's loss small, so the size and two channels within 4 are checked.
  ASSERT_TRUE(jpeg.LoadFromBytes(testing::Jpeg(Pixels(32, 20, 40, 120, 200))));
  EXPECT_EQ(jpeg.Width(), 32);
  EXPECT_EQ(jpeg.Height(), 20);
  EXPECT_NEAR(jpeg.Blue(5, 5), 40, 4);
  EXPECT_NEAR(jpeg.Red(5, 5), 200, 4);

  // A 1 x 1 GIF whose one pixel is colour 0 (red) of a two-colour table.
  const std::string gif("GIF87a\x01\0\x01\0\x80\0\0\xff\0\0\0\0\xff"
                        ",\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0;", 35);
  PixelImage one;
  ASSERT_TRUE(one.LoadFromBytes(gif));
  // The GIF's table is red first, so its red comes out as blue 0, green 0, red 255.
  EXPECT_EQ(PixelsOf(one), (std::vector<uint8_t>{0, 0, 255}));
}

// PNG of every bit depth and colour type: the stored colours exactly, those
// with transparency laid over black.
TEST(PixelImage, PngOfEveryDepthAndColourType) {
  const std::string palette("\xff\0\0\0\xff\0\0\0\xff\x10\x20\x30", 12);  // red green blue, one more
  struct Case {
    const char* name;
    std::string file;
    std::vector<uint8_t> expected;  // blue, green, red; top row first
  } cases[] = {
      {"RGB 8 bit, 2 x 2",
       testing::PngRaw(2, 2, 8, 2, {std::string("\x01\x02\x03\x04\x05\x06", 6),
                                    std::string("\xf1\xf2\xf3\0\0\0", 6)}),
       {3, 2, 1, 6, 5, 4, 0xf3, 0xf2, 0xf1, 0, 0, 0}},
      {"RGB 16 bit, 2 x 1",
       testing::PngRaw(2, 1, 16, 2, {std::string("\x0a\x0a\x14\x14\x1e\x1e\xff\xff\0\0\x80\x80", 12)}),
       {30, 20, 10, 0x80, 0, 255}},
      {"RGBA 16 bit, 2 x 1: opaque and clear",
       testing::PngRaw(2, 1, 16, 6,
                       {std::string("\x0a\x0a\x14\x14\x1e\x1e\xff\xff\xff\xff\xff\xff\xff\xff\0\0", 16)}),
       {30, 20, 10, 0, 0, 0}},
      {"grey 8 bit, 3 x 1", testing::PngRaw(3, 1, 8, 0, {std::string("\x00\x7f\xff", 3)}),
       {0, 0, 0, 127, 127, 127, 255, 255, 255}},
      {"grey 1 bit, 3 x 2 (odd width)",
       testing::PngRaw(3, 2, 1, 0, {std::string("\xa0", 1), std::string("\x40", 1)}),
       {255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0}},
      {"grey and alpha 8 bit, 2 x 1", testing::PngRaw(2, 1, 8, 4, {std::string("\xc8\xff\xc8\x80", 4)}),
       {200, 200, 200, 100, 100, 100}},
      {"palette 8 bit, 4 x 1",
       testing::PngRaw(4, 1, 8, 3, {std::string("\x00\x01\x02\x03", 4)}, palette),
       {0, 0, 255, 0, 255, 0, 255, 0, 0, 0x30, 0x20, 0x10}},
      {"palette 2 bit with transparency, 3 x 1",
       testing::PngRaw(3, 1, 2, 3, {std::string("\x1b", 1)}, palette, std::string("\xff\0", 2)),
       {0, 0, 255, 0, 0, 0, 255, 0, 0}},  // indices 0 1 2: red, clear, blue
  };
  // In the table, 16-bit samples keep their high byte, so 0x0a0a gives 10, and RGB comes out
  // reversed. The 1-bit rows use 3 bits of their byte. Grey 200 at alpha 128 gives 200 * 128 / 255
  // = 100.4, so 100. An index past the transparency list stays opaque, so index 2 is blue while
  // index 1 with alpha 0 is black.
  for (const Case& c : cases) {
    PixelImage image;
    ASSERT_TRUE(image.LoadFromBytes(c.file)) << c.name;
    EXPECT_EQ(PixelsOf(image), c.expected) << c.name;
  }
}

// Flat 16 x 16 blocks survive JPEG within a few levels in every kind, away
// from their edges (where halved chroma is blended with the neighbour's).
TEST(PixelImage, JpegKindsWithinTolerance) {
  Pixels picture(48, 32);
  const uint8_t colours[][3] = {{40, 120, 200}, {250, 250, 250}, {10, 10, 10},
                                {200, 60, 30},  {90, 200, 90},   {128, 128, 128}};
  // Six flat 16 x 16 blocks, two rows of three, each of its own colour.
  for (int32_t y = 0; y < 32; ++y) {
    for (int32_t x = 0; x < 48; ++x) {
      const uint8_t* c = colours[(y / 16) * 3 + x / 16];
      picture.Set(x, y, c[0], c[1], c[2]);
    }
  }
  Pixels grey = picture;
  for (size_t i = 0; i < grey.bgr.size(); i += 3) {
    // This builds the grey file's expected pixels from weights 29 blue, 150 green and 77 red out
    // of 256, rounded by the 128. For (40, 120, 200): (1160 + 18000 + 15400 + 128) / 256 = 135.
    const auto luma = static_cast<uint8_t>(
        (29 * grey.bgr[i] + 150 * grey.bgr[i + 1] + 77 * grey.bgr[i + 2] + 128) / 256);
    grey.bgr[i] = grey.bgr[i + 1] = grey.bgr[i + 2] = luma;
  }
  const std::pair<const char*, std::pair<std::string, const Pixels*>> cases[] = {
      {"baseline 4:4:4", {testing::Jpeg(picture), &picture}},
      {"grey", {testing::JpegOf(picture, testing::JpegKind::kGrey), &grey}},
      {"progressive 4:2:0", {testing::JpegOf(picture, testing::JpegKind::kProgressive420), &picture}},
      {"CMYK", {testing::JpegOf(picture, testing::JpegKind::kCmyk), &picture}},
  };
  for (const auto& [name, file_and_expected] : cases) {
    const auto& [file, expected] = file_and_expected;
    PixelImage image;
    ASSERT_TRUE(image.LoadFromBytes(file)) << name;
    ASSERT_EQ(image.Width(), 48) << name;
    ASSERT_EQ(image.Height(), 32) << name;
    int worst = 0;
    const std::vector<uint8_t> got = PixelsOf(image);
    for (size_t i = 0; i < got.size(); ++i) {
      const size_t x = i / 3 % 48, y = i / 3 / 48;
      // Skips 2 pixels at each edge of every block, keeping only its 12 x 12 inside.
      if (x % 16 < 2 || x % 16 > 13 || y % 16 < 2 || y % 16 > 13) continue;
      worst = std::max(worst, std::abs(got[i] - expected->bgr[i]));
    }
    EXPECT_LE(worst, 6) << name;
  }
}

// GIF: the first frame laid on the logical screen, transparency and the
// uncovered screen black, interlaced rows in their places.
TEST(PixelImage, GifFirstFrameOnItsScreen) {
  const std::vector<uint8_t> palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 8, 7};  // red green blue
  const uint8_t red[3] = {0, 0, 255}, green[3] = {0, 255, 0}, blue[3] = {255, 0, 0}, black[3] = {0, 0, 0};
  // Compares every pixel channel by channel with a table of colours given top row first, each as
  // blue, green, red.
  auto expect_rows = [](const PixelImage& image, const std::vector<std::vector<const uint8_t*>>& rows,
                        const char* name) {
    ASSERT_EQ(image.Height(), int32_t(rows.size())) << name;
    ASSERT_EQ(image.Width(), int32_t(rows[0].size())) << name;
    for (int32_t y = 0; y < image.Height(); ++y) {
      for (int32_t x = 0; x < image.Width(); ++x) {
        const uint8_t* want = rows[size_t(y)][size_t(x)];
        EXPECT_EQ(image.Blue(x, y), want[0]) << name << " at " << x << "," << y;
        EXPECT_EQ(image.Green(x, y), want[1]) << name << " at " << x << "," << y;
        EXPECT_EQ(image.Red(x, y), want[2]) << name << " at " << x << "," << y;
      }
    }
  };
  PixelImage image;

  // Index 2 is transparent and comes out black, and the second frame is not drawn.
  testing::GifLayout plain{.screen_width = 3, .screen_height = 2, .width = 3, .height = 2,
                         .indices = {0, 1, 2, 2, 1, 0}, .palette = palette, .transparent = 2,
                         .second_frame = true};
  ASSERT_TRUE(image.LoadFromBytes(testing::Gif(plain)));
  expect_rows(image, {{red, green, black}, {black, green, red}}, "transparent index, second frame");

  // A 2 x 2 frame at (1,1) on a 4 x 3 screen. Its own table replaces the global one, so 0 is blue
  // and 1 red, and the uncovered border stays black.
  testing::GifLayout placed{.screen_width = 4, .screen_height = 3, .left = 1, .top = 1, .width = 2,
                          .height = 2, .indices = {0, 1, 1, 0}, .palette = palette,
                          .frame_palette = {0, 0, 255, 255, 0, 0}};  // own palette: blue red
  ASSERT_TRUE(image.LoadFromBytes(testing::Gif(placed)));
  expect_rows(image,
              {{black, black, black, black}, {black, blue, red, black}, {black, red, blue, black}},
              "a frame inside a larger screen");

  // Ten rows stored in interlaced order must come out as the plain red, green, blue sequence.
  testing::GifLayout interlaced{.screen_width = 1, .screen_height = 10, .width = 1, .height = 10,
                              .indices = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0}, .palette = palette,
                              .interlace = true};
  ASSERT_TRUE(image.LoadFromBytes(testing::Gif(interlaced)));
  expect_rows(image, {{red}, {green}, {blue}, {red}, {green}, {blue}, {red}, {green}, {blue}, {red}},
              "interlaced");

  // A 2 x 2 frame at left 1 on a 2 x 1 screen reaches column 2 and row 1, so the picture becomes 3
  // x 2 with column 0 black.
  testing::GifLayout past_the_screen{.screen_width = 2, .screen_height = 1, .left = 1, .width = 2,
                                   .height = 2, .indices = {0, 1, 2, 0}, .palette = palette};
  ASSERT_TRUE(image.LoadFromBytes(testing::Gif(past_the_screen)));
  expect_rows(image, {{black, red, green}, {black, blue, red}}, "a frame past the screen widens it");
}

// BMP headers for the depths other than 24, with `data` after a colour table
// (or, with BI_BITFIELDS, the three masks).
std::string Bmp(int32_t width, int32_t height, uint16_t bits, const std::string& table,
                const std::string& rows, uint32_t compression = 0) {
  // The pixel offset is 54 plus the table or masks, and the header size is 40. The height is
  // negative for rows stored top first. The file size at 2 is filled in last, once table and rows
  // are appended.
  std::string b(54, '\0');
  b[0] = 'B';
  b[1] = 'M';
  PutU32(b, 10, static_cast<uint32_t>(54 + table.size()));
  PutU32(b, 14, 40);
  PutU32(b, 18, static_cast<uint32_t>(width));
  PutU32(b, 22, static_cast<uint32_t>(height));
  PutU16(b, 26, 1);
  PutU16(b, 28, bits);
  // As in the BMP format, compression 1 is RLE8, 2 is RLE4 and 3 is bit masks, which then take the
  // colour table's place.
  PutU32(b, 30, compression);
  b += table + rows;
  PutU32(b, 2, static_cast<uint32_t>(b.size()));
  return b;
}

// An OS/2 BMP: a 12-byte header with 16-bit sizes and 3-byte table entries.
std::string BmpCore(uint16_t width, uint16_t height, uint16_t bits, const std::string& table,
                    const std::string& rows) {
  // The header is size 12 at 14, then 16-bit width, height, planes and bits at 18, 20, 22 and 24,
  // so pixels start at 26 plus the table.
  std::string b(26, '\0');
  b[0] = 'B';
  b[1] = 'M';
  PutU32(b, 10, static_cast<uint32_t>(26 + table.size()));
  PutU32(b, 14, 12);
  PutU16(b, 18, width);
  PutU16(b, 20, height);
  PutU16(b, 22, 1);
  PutU16(b, 24, bits);
  b += table + rows;
  PutU32(b, 2, static_cast<uint32_t>(b.size()));
  return b;
}

// A BMP with the 124-byte header paint programs write for 32 bits: colour
// masks red, green, blue, alpha inside the header.
std::string BmpV5(int32_t width, int32_t height, const uint32_t masks[4], const std::string& rows) {
  // Masks go at 54, right after the first 40 bytes of the 124-byte header, and compression 3 says
  // they are used.
  std::string b(14 + 124, '\0');
  b[0] = 'B';
  b[1] = 'M';
  PutU32(b, 10, 14 + 124);
  PutU32(b, 14, 124);
  PutU32(b, 18, static_cast<uint32_t>(width));
  PutU32(b, 22, static_cast<uint32_t>(height));
  PutU16(b, 26, 1);
  PutU16(b, 28, 32);
  PutU32(b, 30, 3);
  for (int i = 0; i < 4; ++i) PutU32(b, 54 + 4 * size_t(i), masks[i]);
  b += rows;
  PutU32(b, 2, static_cast<uint32_t>(b.size()));
  return b;
}

// Colour table entries: blue, green, red, unused.
const std::string kTable2("\x10\x20\x30\0\xa0\xb0\xc0\0", 8);
const std::string kMasks565("\0\xf8\0\0\xe0\x07\0\0\x1f\0\0\0", 12);

// Five- and six-bit channels are scaled to 8 bits with rounding: green 32 of 63 gives 32 * 255 /
// 63 = 129.5, so 130, and blue 16 of 31 gives 131.6, so 132. An index past the two-entry table
// reads black. In 32 bits neither the plain fourth byte nor the 124-byte header's alpha mask makes
// a pixel transparent: the first V5 pixel, alpha 0, still gives (3, 2, 1).
TEST(PixelImage, BmpOfEveryDepth) {
  const std::vector<uint8_t> c0 = {0x10, 0x20, 0x30}, c1 = {0xa0, 0xb0, 0xc0}, black = {0, 0, 0};
  auto row = [](std::initializer_list<std::vector<uint8_t>> pixels) {
    std::vector<uint8_t> all;
    for (const auto& p : pixels) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  // The top row is placed before the bottom one, so expectations read top first whatever the
  // stored order.
  auto rows = [](std::vector<uint8_t> top, const std::vector<uint8_t>& bottom) {
    top.insert(top.end(), bottom.begin(), bottom.end());
    return top;
  };
  const uint32_t rgba_masks[4] = {0xFF, 0xFF00, 0xFF0000, 0xFF000000};  // bytes R G B A
  struct Case {
    const char* name;
    std::string file;
    std::vector<uint8_t> expected;  // top row first
  } cases[] = {
      {"1 bit, 3 x 2", Bmp(3, 2, 1, kTable2, std::string("\x40\0\0\0\xa0\0\0\0", 8)),
       rows(row({c1, c0, c1}), row({c0, c1, c0}))},
      {"8 bit, 2 x 1", Bmp(2, 1, 8, kTable2, std::string("\x01\x00\0\0", 4)), row({c1, c0})},
      {"8 bit, index past the table", Bmp(3, 1, 8, kTable2, std::string("\x01\x02\xff\0", 4)),
       row({c1, black, black})},
      {"4 bit top down, 2 x 2", Bmp(2, -2, 4, kTable2, std::string("\x10\0\0\0\x01\0\0\0", 8)),
       rows(row({c1, c0}), row({c0, c1}))},
      // 16 bits, 5-5-5: pure red and pure blue.
      {"16 bit, 2 x 1", Bmp(2, 1, 16, "", std::string("\x00\x7c\x1f\x00", 4)),
       {0, 0, 255, 255, 0, 0}},
      // 5-6-5 masks: pure green, then green 32 of 63 and blue 16 of 31.
      {"16 bit with masks, 2 x 1", Bmp(2, 1, 16, kMasks565, std::string("\xe0\x07\x10\x04", 4), 3),
       {0, 255, 0, 132, 130, 0}},
      // 32 bits: the fourth byte is no transparency.
      {"32 bit, 2 x 1", Bmp(2, 1, 32, "", std::string("\x01\x02\x03\x00\x04\x05\x06\x80", 8)),
       {1, 2, 3, 4, 5, 6}},
      {"32 bit, 124-byte header with masks", BmpV5(2, 1, rgba_masks, std::string("\x01\x02\x03\x00\x04\x05\x06\xff", 8)),
       {3, 2, 1, 6, 5, 4}},
      {"OS/2 24 bit, 2 x 1", BmpCore(2, 1, 24, "", std::string("\x01\x02\x03\x04\x05\x06\0\0", 8)),
       {1, 2, 3, 4, 5, 6}},
      {"OS/2 8 bit, 3-byte table", BmpCore(2, 1, 8, std::string("\x10\x20\x30\xa0\xb0\xc0", 6), std::string("\x01\x00\0\0", 4)),
       row({c1, c0})},
      // Bottom row: a run of three; top row: three indices as they are.
      {"RLE8, 3 x 2", Bmp(3, 2, 8, kTable2, std::string("\x03\x01\0\0\0\x03\x00\x01\x00\0\0\x01", 12), 1),
       rows(row({c0, c1, c0}), row({c1, c1, c1}))},
      // One pixel, a move of 2 right and 1 up, one pixel: the rest stays black.
      {"RLE8 with a move, 4 x 2", Bmp(4, 2, 8, kTable2, std::string("\x01\x01\0\x02\x02\x01\x01\x00\0\x01", 10), 1),
       rows(row({black, black, black, c0}), row({c1, black, black, black}))},
      {"RLE8 run of two, 2 x 1", Bmp(2, 1, 8, kTable2, std::string("\x02\x01\0\x01", 4), 1), row({c1, c1})},
      // Bottom row: a run alternating 1 0 1; top row: 0 1 0 as they are.
      {"RLE4, 3 x 2", Bmp(3, 2, 4, kTable2, std::string("\x03\x10\0\0\0\x03\x01\x00\0\x01", 10), 2),
       rows(row({c0, c1, c0}), row({c1, c0, c1}))},
  };
  for (const Case& c : cases) {
    // Every case is first named BMP by its bytes alone.
    EXPECT_EQ(PictureFormatOf(c.file), PictureFormat::kBmp) << c.name;
    PixelImage image;
    ASSERT_TRUE(image.LoadFromBytes(c.file)) << c.name;
    EXPECT_EQ(PixelsOf(image), c.expected) << c.name;
  }
}

// Content of no format we read is refused by what it is, before any decoder
// sees it; a name ending in .bmp changes nothing, since only the bytes count.
TEST(PixelImage, OtherFormatsAreRefusedUnread) {
  std::mt19937 random(13);
  const std::string tga = testing::Tga(testing::RandomPixels(8, 8, random));
  // The BMP cases are refused outright: masks are taken at 16 and 32 bits but not at 24, RLE8 only
  // at 8 bits, and depth 2, depth 64 and compression 4 not at all.
  const std::pair<const char*, std::string> cases[] = {
      {"16-bit PGM", Pgm16(4, 4)},
      {"16-bit PGM, 256 x 256", Pgm16(256, 256)},
      {"run-length HDR cut short", TruncatedRleHdr()},
      {"TGA", tga},
      {"TGA cut short", tga.substr(0, tga.size() / 2)},
      {"PSD", "8BPS" + std::string(60, '\0')},
      {"BMP of 2 bits", Bmp(4, 1, 2, kTable2, std::string(4, '\0'))},
      {"BMP of 64 bits", Bmp(1, 1, 64, "", std::string(8, '\0'))},
      {"BMP of 24 bits with masks", Bmp(1, 1, 24, kMasks565, std::string(4, '\0'), 3)},
      {"BMP holding a JPEG", Bmp(1, 1, 0, "", testing::Jpeg(Pixels(1, 1)), 4)},
      {"BMP run-length at 4 bits marked RLE8", Bmp(2, 1, 4, kTable2, std::string("\x02\x01\0\x01", 4), 1)},
  };
  // Each case is refused three ways: no format, a failed load that leaves the image empty, and an
  // empty result from PictureToBmp.
  for (const auto& [name, bytes] : cases) {
    EXPECT_EQ(PictureFormatOf(bytes), PictureFormat::kUnsupported) << name;
    PixelImage image;
    EXPECT_FALSE(image.LoadFromBytes(bytes)) << name;
    ExpectEmpty(image);
    EXPECT_EQ(PictureToBmp(bytes), "") << name;
  }
  const Pixels one(3, 2, 1, 2, 3);
  EXPECT_EQ(PictureFormatOf(testing::Png(one)), PictureFormat::kPng);
  EXPECT_EQ(PictureFormatOf(testing::Jpeg(one)), PictureFormat::kJpeg);
  EXPECT_EQ(PictureFormatOf(testing::Gif({.screen_width = 1, .screen_height = 1, .width = 1, .height = 1,
                                          .indices = {0}, .palette = {1, 2, 3, 4, 5, 6}})),
            PictureFormat::kGif);
  EXPECT_EQ(PictureFormatOf(testing::Bmp24(one)), PictureFormat::kBmp);
  EXPECT_EQ(PictureFormatOf(testing::Bmp24(one).substr(0, 30)), PictureFormat::kBmp)
      << "a BMP cut short is damaged, not of another format";
}

TEST(PixelImage, TransparencyOverBlack) {
  // Fully transparent: black, one colour.
  std::vector<uint8_t> clear(32 * 20 * 4);
  // Every pixel is red 200, green 100, blue 50 with alpha 0.
  for (size_t i = 0; i < clear.size(); i += 4) {
    clear[i] = 200;
    clear[i + 1] = 100;
    clear[i + 2] = 50;
    clear[i + 3] = 0;
  }
  PixelImage image;
  ASSERT_TRUE(image.LoadFromBytes(testing::PngRgba(32, 20, clear)));
  EXPECT_EQ(image.Width(), 32);
  // Laid over black, full transparency makes every pixel black, so the picture is uniform.
  EXPECT_TRUE(image.IsUniform());
  EXPECT_EQ(PixelsOf(image), std::vector<uint8_t>(32 * 20 * 3, 0));
  // Half transparent: half the colour.
  ASSERT_TRUE(image.LoadFromBytes(
      testing::PngRgba(2, 1, {200, 100, 50, 128, 10, 20, 30, 255})));
  // Alpha 128 scales red 200, green 100 and blue 50 to 100, 50 and 25 (200 * 128 / 255 = 100.4),
  // and the opaque pixel keeps blue 30, green 20, red 10.
  EXPECT_EQ(PixelsOf(image), (std::vector<uint8_t>{25, 50, 100, 30, 20, 10}));
}

TEST(PixelImage, DamagedAndLyingHeadersFailCleanly) {
  const Pixels picture(5, 4, 1, 2, 3);
  const std::string good = testing::Bmp24(picture);
  const std::string png = testing::Png(picture);
  // Each helper returns a copy of the file with one little-endian field overwritten.
  auto with = [](std::string b, size_t at, uint32_t v) {
    PutU32(b, at, v);
    return b;
  };
  auto with16 = [](std::string b, size_t at, uint16_t v) {
    PutU16(b, at, v);
    return b;
  };
  // A PNG header (big-endian sizes at 16 and 20) that promises a size.
  auto png_size = [&](uint32_t w, uint32_t h) {
    std::string b = png;
    for (int i = 0; i < 4; ++i) {
      b[size_t(16 + i)] = static_cast<char>(w >> (24 - 8 * i));
      b[size_t(20 + i)] = static_cast<char>(h >> (24 - 8 * i));
    }
    return b;
  };
  const std::string table2("\x10\x20\x30\0\xa0\xb0\xc0\0", 8);
  // A JPEG whose frame header (big-endian height at +5, width at +7 from its
  // marker) promises a size, and one whose first Huffman table lists more
  // than 256 codes.
  const std::string jpeg = testing::Jpeg(Pixels(16, 16, 40, 80, 120));
  auto jpeg_size = [&](uint16_t w, uint16_t h) {
    std::string b = jpeg;
    const size_t sof = b.find("\xff\xc0");
    b[sof + 5] = static_cast<char>(h >> 8);
    b[sof + 6] = static_cast<char>(h);
    b[sof + 7] = static_cast<char>(w >> 8);
    b[sof + 8] = static_cast<char>(w);
    return b;
  };
  std::string jpeg_huffman = jpeg;
  {
    const size_t dht = jpeg_huffman.find("\xff\xc4");
    // The 16 code counts start 5 bytes after the marker (marker 2, length 2, class and id 1), and
    // 16 counts of 64 list 1024 codes.
    for (size_t i = 0; i < 16; ++i) jpeg_huffman[dht + 5 + i] = '\x40';
  }
  // A GIF of 4 x 4 with a second frame; the screen size is little-endian at 6.
  const std::string gif = testing::Gif({.screen_width = 4, .screen_height = 4, .width = 4,
                                        .height = 4, .indices = std::vector<uint8_t>(16, 1),
                                        .palette = {1, 2, 3, 4, 5, 6}, .second_frame = true});
  auto gif_screen = [&](uint16_t w, uint16_t h) { return with16(with16(gif, 6, w), 8, h); };
  // Hand-made: no palette anywhere; a frame of 0 x 0.
  const std::string gif_no_palette("GIF87a\x01\0\x01\0\0\0\0"
                                   ",\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0;", 29);
  const std::string gif_empty_frame("GIF87a\x01\0\x01\0\x80\0\0\xff\0\0\0\0\xff"
                                    ",\0\0\0\0\0\0\0\0\0\x02\x02\x44\x01\0;", 35);
  // Two worked sizes. 16384 x 5462 pixels at 3 bytes is 268468224 bytes, 32768 past 256 MiB.
  // 0x80000000 as a signed height is the lowest int32, which has no positive counterpart.
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"19 bytes", good.substr(0, 19)},
      {"headers only", good.substr(0, 54)},
      {"a row short", good.substr(0, good.size() - 8)},
      {"truncated mid-header", good.substr(0, 30)},
      {"zero width", with(good, 18, 0)},
      {"negative width", with(good, 18, uint32_t(-5))},
      {"zero height", with(good, 22, 0)},
      {"lowest height", with(good, 22, 0x80000000u)},
      {"more rows than held", with(good, 22, 5)},
      {"huge", with(with(good, 18, 20000), 22, 20000)},
      {"just over 256 MiB", with(with(good, 18, 16384), 22, 5462)},
      {"pixels inside the headers", with(good, 10, 40)},
      {"pixels beyond the end", with(good, 10, 100000)},
      {"header size 0", with(good, 14, 0)},
      {"bit depth 2", with16(good, 28, 2)},
      {"bit depth 7", with16(good, 28, 7)},
      {"bit depth 0", with16(good, 28, 0)},
      {"RLE8 without its end mark", Bmp(2, 1, 8, table2, std::string("\x02\x01", 2), 1)},
      {"RLE8 stopping mid-pair", Bmp(2, 1, 8, table2, std::string("\x02\x01\0", 3), 1)},
      {"RLE8 indices past the end", Bmp(8, 1, 8, table2, std::string("\0\x05\x01", 3), 1)},
      {"RLE8 move cut short", Bmp(2, 2, 8, table2, std::string("\0\x02\x01", 3), 1)},
      {"RLE4 indices past the end", Bmp(8, 1, 4, table2, std::string("\0\x08\x11\x11", 4), 2)},
      {"RLE8 stored top first", Bmp(2, -1, 8, table2, std::string("\x02\x01\0\x01", 4), 1)},
      {"RLE8 huge", with(with(Bmp(2, 1, 8, table2, std::string("\0\x01", 2), 1), 18, 60000), 22, 60000)},
      {"mask with a hole", Bmp(1, 1, 16, std::string("\0\x7c\0\0\xe0\x03\0\0\x15\0\0\0", 12), "\0\0\0\0", 3)},
      {"mask past 16 bits", Bmp(1, 1, 16, std::string("\0\0\x01\0\xe0\x03\0\0\x1f\0\0\0", 12), "\0\0\0\0", 3)},
      {"masks missing", Bmp(1, 1, 32, "", "", 3).substr(0, 60)},
      {"16 bit rows missing", Bmp(2, 2, 16, "", std::string(4, '\0'))},
      {"8 bit rows missing", Bmp(2, 3, 8, table2, std::string("\x01\x00\0\0", 4))},
      {"8 bit huge", with(with(Bmp(2, 1, 8, table2, "\0\0\0\0"), 18, 30000), 22, 30000)},
      {"PNG truncated", png.substr(0, png.size() / 2)},
      {"PNG huge", png_size(20000, 20000)},
      {"PNG promising more than it holds", png_size(4000, 4000)},
      {"PNG zero width", png_size(0, 4)},
      {"JPEG truncated", jpeg.substr(0, jpeg.size() / 2)},
      {"JPEG without its end", jpeg.substr(0, jpeg.size() - 2)},
      {"JPEG headers only", jpeg.substr(0, jpeg.find("\xff\xda"))},
      {"JPEG huge", jpeg_size(65000, 65000)},
      {"JPEG promising more than it holds", jpeg_size(4000, 4000)},
      {"JPEG zero width", jpeg_size(0, 16)},
      {"JPEG Huffman table too long", jpeg_huffman},
      {"JPEG signature only", std::string("\xff\xd8\xff\xd9") + std::string(20, '\0')},
      {"GIF truncated in the frame", gif.substr(0, 13 + 6 + 10 + 3)},
      {"GIF headers only", gif.substr(0, 13 + 6)},
      {"GIF huge screen", gif_screen(65535, 65535)},
      {"GIF screen more than it holds", gif_screen(4000, 4000)},
      {"GIF without any palette", gif_no_palette},
      {"GIF frame of 0 x 0", gif_empty_frame},
      {"GIF trailer before any frame", std::string("GIF89a\x01\0\x01\0\0\0\0;", 14) + std::string(10, '\0')},
      {"not a picture", std::string(100, 'x')},
  };
  for (const auto& [name, bytes] : cases) {
    PixelImage image;
    // Loading the good BMP first shows that a failed load empties an image that held pixels, not
    // one that was empty already.
    ASSERT_TRUE(image.LoadFromBytes(good));
    EXPECT_FALSE(image.LoadFromBytes(bytes)) << name;
    ExpectEmpty(image);
  }
  PixelImage image;
  EXPECT_TRUE(image.LoadFromBytes(good)) << "the unchanged file still loads";
}

// Mutated pictures: whatever the bytes, a load either fails with an empty
// holder or gives a picture whose buffer fits its size. The seeds are a file
// of every kind each reader takes and the files of other formats that must be
// refused unread, whole or cut short.
TEST(PixelImage, MutatedPicturesNeverCrash) {
  // A fixed seed gives the same mutated files on every run.
  std::mt19937 random(2024);
  const Pixels small = testing::RandomPixels(7, 5, random);
  std::vector<uint8_t> rgba(6 * 4 * 4);
  for (auto& b : rgba) b = static_cast<uint8_t>(random());
  // Four entries, for the 4- and 8-bit seeds whose indices reach 3.
  const std::string table4("\x10\x20\x30\0\xa0\xb0\xc0\0\x01\x02\x03\0\x04\x05\x06\0", 16);
  const uint32_t bgra_masks[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  const std::string tga = testing::Tga(small);
  const std::string refused[] = {
      Pgm16(3, 2),
      Pgm16(256, 256),
      TruncatedRleHdr(),
      tga.substr(0, tga.size() / 2),
      tga,
  };
  // The refused files fail before any change, and three of them also serve as seeds, so their
  // mutations are loaded too.
  for (const std::string& bytes : refused) {
    PixelImage image;
    EXPECT_FALSE(image.LoadFromBytes(bytes)) << bytes.substr(0, 16);
    ExpectEmpty(image);
  }
  // The seeds cover BMP of each depth and compression taken, PNG with palette and transparency,
  // three JPEG kinds and an interlaced two-frame GIF with transparency.
  const std::string seeds[] = {
      testing::Bmp24(small),
      testing::Bmp24TopDown(small),
      Bmp(5, 3, 1, kTable2, std::string("\x40\0\0\0\xa8\0\0\0\x58\0\0\0", 12)),
      Bmp(5, 2, 4, table4, std::string("\x01\x23\x10\0\x32\x10\x30\0", 8)),
      Bmp(3, 2, 8, table4, std::string("\x00\x01\x02\0\x03\x02\x01\0", 8)),
      Bmp(2, 2, 16, "", std::string("\x00\x7c\x1f\x00\xe0\x03\xff\x7f", 8)),
      Bmp(2, 2, 16, kMasks565, std::string("\xe0\x07\x10\x04\x1f\xf8\0\0", 8), 3),
      Bmp(2, 2, 32, "", std::string(16, '\x7f')),
      BmpV5(2, 2, bgra_masks, std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10", 16)),
      BmpCore(3, 2, 8, std::string("\x10\x20\x30\xa0\xb0\xc0", 6), std::string("\x00\x01\x00\0\x01\x00\x01\0", 8)),
      Bmp(4, 3, 8, table4, std::string("\x03\x01\0\0\0\x03\x00\x01\x02\0\0\x02\x01\x01\x02\x03\0\x01", 18), 1),
      Bmp(5, 2, 4, table4, std::string("\x05\x12\0\0\0\x05\x01\x23\x00\0\0\x01", 12), 2),
      testing::Png(small),
      testing::PngRgba(6, 4, rgba),
      testing::PngRaw(5, 2, 2, 3, {std::string("\x1b\x40", 2), std::string("\xe4\0", 2)},
                      std::string("\xff\0\0\0\xff\0\0\0\xff\x10\x20\x30", 12), std::string("\x80", 1)),
      testing::Jpeg(small),
      testing::JpegOf(small, testing::JpegKind::kProgressive420),
      testing::JpegOf(small, testing::JpegKind::kCmyk),
      testing::Gif({.screen_width = 6, .screen_height = 5, .left = 1, .top = 1, .width = 4,
                    .height = 3, .indices = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2},
                    .palette = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, .transparent = 3,
                    .interlace = true, .second_frame = true}),
      refused[0],
      refused[2],
      refused[4],
  };
  // Counting successes shows the run also reaches the checks of a loaded picture.
  int loaded = 0;
  for (int round = 0; round < 20000; ++round) {
    // Seeds are taken in turn, so each is mutated about as often.
    std::string bytes = seeds[size_t(round) % std::size(seeds)];
    const int mutations = 1 + int(random() % 6);
    for (int m = 0; m < mutations; ++m) {
      const size_t at = random() % bytes.size();
      // The five kinds of change are a random byte, one flipped bit, 0xff or 0x00, a cut at the
      // chosen position, or 1 to 8 copies of one random byte inserted.
      switch (random() % 5) {
        case 0: bytes[at] = static_cast<char>(random()); break;
        case 1: bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8))); break;
        case 2: bytes[at] = static_cast<char>(random() % 2 ? 0xff : 0x00); break;
        // A cut keeps at least one byte, so the next random() % bytes.size() never divides by
        // zero.
        case 3: bytes.resize(std::max<size_t>(at, 1)); break;
        default: bytes.insert(at, std::string(1 + random() % 8, static_cast<char>(random()))); break;
      }
    }
    PixelImage image;
    if (image.LoadFromBytes(bytes)) {
      ++loaded;
      ASSERT_GE(image.Width(), 1);
      ASSERT_GE(image.Height(), 1);
      // A success must hold exactly width * height * 3 bytes, computed in size_t.
      ASSERT_EQ(size_t(image.PixelsEnd() - image.Pixels()),
                size_t(image.Width()) * size_t(image.Height()) * 3);
    } else {
      ExpectEmpty(image);
    }
  }
  EXPECT_GT(loaded, 0) << "some mutations leave a picture";
}

}  // namespace
}  // namespace lansuo
