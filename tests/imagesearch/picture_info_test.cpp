// PictureWidth / PictureHeight (from bytes or a file) and PictureToBmp.
#include "imagesearch/picture_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <vector>

#include "base/files.h"
#include "imagesearch/picture_limits.h"
#include "imagesearch/pixel_image.h"
#include "imagesearch/test_pictures.h"
#include "support/temp_dir.h"

namespace lansuo {
namespace {

using testing::Pixels;
using testing::PixelsOf;
using testing::U32At;

TEST(PictureInfo, WidthHeightFromBytesOrFile) {
  const std::string png = testing::Png(Pixels(32, 20, 9, 9, 9));
  EXPECT_EQ(PictureWidth(png), 32);
  EXPECT_EQ(PictureHeight(png), 20);
  // Empty bytes, or bytes that are neither a picture nor a file, give 0 for both sizes.
  EXPECT_EQ(PictureWidth(""), 0);
  EXPECT_EQ(PictureHeight("not a picture at all, not a file either"), 0);

  testing::TempDir dir;
  ASSERT_TRUE(WriteFileAtomic(dir / "p.png", png));
  EXPECT_EQ(PictureWidth(dir / "p.png"), 32);
  EXPECT_EQ(PictureHeight(dir / "p.png"), 20);
  // Forty bytes hold the PNG signature and the whole 33-byte header chunk with its size, yet the
  // width is 0. The size needs more than the header.
  ASSERT_TRUE(WriteFileAtomic(dir / "bad.png", png.substr(0, 40)));
  EXPECT_EQ(PictureWidth(dir / "bad.png"), 0);
  EXPECT_EQ(PictureWidth(dir.path()), 0) << "a folder is no picture";
}

TEST(PictureInfo, PictureToBmpGivesA24BitBmpOfTheDecodedPicture) {
  std::mt19937 random(5);
  const Pixels picture = testing::RandomPixels(5, 3, random);
  for (const std::string& source : {testing::Png(picture), testing::Bmp24TopDown(picture)}) {
    const std::string bmp = PictureToBmp(source);
    // A row of 5 pixels takes 15 bytes, padded to 16, so 54 header bytes plus 3 rows make 102.
    ASSERT_EQ(bmp.size(), 54u + 3 * 16);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(U32At(bmp, 22), 3u) << "rows bottom first";
    EXPECT_EQ(bmp[28], 24);
    PixelImage image;
    ASSERT_TRUE(image.LoadFromBytes(bmp));
    EXPECT_EQ(PixelsOf(image), picture.bgr);
  }
  // Transparent parts come out black.
  const std::string clear = PictureToBmp(testing::PngRgba(1, 1, {255, 255, 255, 0}));
  // The one pixel takes 3 bytes padded to 4, after the 54-byte header.
  ASSERT_EQ(clear.size(), 58u);
  EXPECT_EQ(clear.substr(54), std::string(4, '\0'));

  // Bytes that decode to no picture give an empty string.
  EXPECT_EQ(PictureToBmp(""), "");
  EXPECT_EQ(PictureToBmp("BM\x01\x02"), "");
  EXPECT_EQ(PictureToBmp(std::string(64, '\x42')), "");
  EXPECT_EQ(PictureToBmp(testing::Png(picture).substr(0, 30)), "");
}

// A file longer than any picture file we read is not read at all, even
// when it starts as a picture (a sparse file: nothing is written).
TEST(PictureInfo, FilesBeyondTheLargestPictureFileAreNotRead) {
  testing::TempDir dir;
  const std::string png = testing::Png(Pixels(32, 20, 9, 9, 9));
  const std::string path = dir / "huge.png";
  ASSERT_TRUE(WriteFileAtomic(path, png));
  EXPECT_EQ(PictureWidth(path), 32);
  // truncate lengthens the file to one byte past kMaxPictureFileBytes without writing. Its start
  // is still the valid PNG, yet both sizes are now 0.
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kMaxPictureFileBytes + 1)), 0);
  EXPECT_EQ(PictureWidth(path), 0);
  EXPECT_EQ(PictureHeight(path), 0);
}

}  // namespace
}  // namespace lansuo
