#include "platform/x11/bmp_rows.h"

#include <gtest/gtest.h>

#include <vector>

namespace lansuo::x11 {
namespace {

// Two pixels, (R, G, B) = (0xFF, 0x80, 0x00) and (0x00, 0x00, 0xFF), in the
// pixel formats servers use; each gives the same blue, green, red bytes.
struct Format {
  const char* name;
  int bits_per_pixel;
  bool msb_first;
  uint32_t red, green, blue;
  std::vector<uint8_t> row;    // the two pixels as the server sends them
  std::vector<uint8_t> want;   // blue, green, red per pixel
};

TEST(BmpRowsTest, EveryPixelFormatGivesBlueGreenRed) {
  const Format formats[] = {
      {"32 bits, low byte first", 32, false, 0xFF0000, 0xFF00, 0xFF,
       {0x00, 0x80, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00},
       {0x00, 0x80, 0xFF, 0xFF, 0x00, 0x00}},
      {"32 bits, high byte first", 32, true, 0xFF0000, 0xFF00, 0xFF,
       {0x00, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x00, 0xFF},
       {0x00, 0x80, 0xFF, 0xFF, 0x00, 0x00}},
      {"24 bits packed", 24, false, 0xFF0000, 0xFF00, 0xFF,
       {0x00, 0x80, 0xFF, 0xFF, 0x00, 0x00},
       {0x00, 0x80, 0xFF, 0xFF, 0x00, 0x00}},
      {"32 bits, red in the low byte", 32, false, 0xFF, 0xFF00, 0xFF0000,
       {0xFF, 0x80, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00},
       {0x00, 0x80, 0xFF, 0xFF, 0x00, 0x00}},
      // 5-6-5: 0xFF,0x80,0x00 is stored as 31,32,0; 32 of 63 widens to 130.
      {"16 bits 5-6-5", 16, false, 0xF800, 0x07E0, 0x001F,
       {0x00, 0xFC, 0x1F, 0x00},
       {0x00, 0x82, 0xFF, 0xFF, 0x00, 0x00}},
      {"16 bits 5-6-5, high byte first", 16, true, 0xF800, 0x07E0, 0x001F,
       {0xFC, 0x00, 0x00, 0x1F},
       {0x00, 0x82, 0xFF, 0xFF, 0x00, 0x00}},
      // 10 bits a channel: the top 8 bits of each.
      {"30 bits", 32, false, 0x3FF00000, 0xFFC00, 0x3FF,
       {0x00, 0x00, 0xF8, 0x3F, 0xFF, 0x03, 0x00, 0x00},
       {0x00, 0x80, 0xFF, 0xFF, 0x00, 0x00}},
  };
  for (const Format& f : formats) {
    SCOPED_TRACE(f.name);
    // Two rows, the second one wanted, with padding after each row.
    int bytes_per_line = static_cast<int>(f.row.size()) + 4;
    std::vector<uint8_t> data(static_cast<size_t>(bytes_per_line) * 2, 0xEE);
    std::copy(f.row.begin(), f.row.end(), data.begin() + bytes_per_line);
    ServerImage image{data.data(), 2, 2, bytes_per_line, f.bits_per_pixel, f.msb_first,
                      f.red, f.green, f.blue};
    std::vector<uint8_t> out(6 + 1, 0x55);
    ConvertRow(image, 1, out.data());
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 6), f.want);
    EXPECT_EQ(out[6], 0x55) << "wrote past the row";
  }
}

// Rows of any length, the common format taken four pixels at a time: every
// pixel lands in place and nothing past the row is written.
TEST(BmpRowsTest, LongRowsOfTheCommonFormat) {
  for (int width : {1, 3, 4, 5, 7, 8, 16, 20, 37, 1366}) {
    SCOPED_TRACE(width);
    std::vector<uint8_t> data(static_cast<size_t>(width) * 4);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
    ServerImage image{data.data(), width, 1, width * 4, 32, false, 0xFF0000, 0xFF00, 0xFF};
    std::vector<uint8_t> out(static_cast<size_t>(width) * 3 + 16, 0x55);
    ConvertRow(image, 0, out.data());
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(out[static_cast<size_t>(x) * 3 + c], data[static_cast<size_t>(x) * 4 + c])
            << "pixel " << x;
      }
    }
    for (size_t i = static_cast<size_t>(width) * 3; i < out.size(); ++i) ASSERT_EQ(out[i], 0x55);
  }
}

}  // namespace
}  // namespace lansuo::x11
