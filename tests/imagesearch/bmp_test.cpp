// Writing 24-bit BMP files. (Reading them is tested through PixelImage, in
// picture_loading_test.cpp.)
#include "imagesearch/bmp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lansuo {
namespace {

std::string Bytes(std::initializer_list<uint8_t> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TEST(BmpWriter, BlankFileHeadersAndLimits) {
  std::string bmp = BlankBmp24(3, 2);
  ASSERT_EQ(bmp.size(), 54u + 12u * 2);
  const std::string header = Bytes({'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
                                    40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,
                                    0, 0, 0, 0, 24, 0, 0, 0});
  EXPECT_EQ(bmp.substr(0, header.size()), header);
  EXPECT_EQ(bmp.substr(header.size()), std::string(bmp.size() - header.size(), '\0'));
  EXPECT_EQ(BlankBmp24(0, 5), "");
  EXPECT_EQ(BlankBmp24(5, -1), "");
  EXPECT_EQ(BlankBmp24(20000, 20000, uint64_t{1} << 30), "");  // over a gigabyte
  EXPECT_EQ(BlankBmp24(4, 1, 54 + 11), "");
  EXPECT_EQ(BlankBmp24(4, 1, 54 + 12).size(), 66u);
  // Never more than the header's 32-bit size field holds.
  EXPECT_EQ(BlankBmp24(40000, 40000, uint64_t{1} << 40), "");
}

TEST(BmpWriter, EncodedRowsBottomFirstAndPadded) {
  // 2 x 2: each row 6 bytes of pixels and 2 of padding.
  const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6,         // top row
                                       11, 12, 13, 14, 15, 16};  // bottom row
  const std::string bmp = EncodeBmp24(2, 2, pixels.data());
  ASSERT_EQ(bmp.size(), 54u + 16u);
  EXPECT_EQ(bmp.substr(0, 54), BlankBmp24(2, 2).substr(0, 54));
  EXPECT_EQ(bmp.substr(54), Bytes({11, 12, 13, 14, 15, 16, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0}));
  EXPECT_EQ(Bmp24Stride(2), 8u);
  EXPECT_EQ(Bmp24Stride(4), 12u);
  EXPECT_EQ(EncodeBmp24(2, 2, nullptr), "");
  EXPECT_EQ(EncodeBmp24(0, 2, pixels.data()), "");
}

}  // namespace
}  // namespace lansuo
