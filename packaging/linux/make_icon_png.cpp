// Writes the program's icon as PNG files, one for each size given, from the
// clicker page's logo: the square around the pointer, as the Windows icon
// (src/app/win32/make_icon.cpp) takes it, scaled by the area each target
// pixel covers.
//   lansuo_make_icon_png OUTPUT_FOLDER SIZE...   writes OUTPUT_FOLDER/SIZE.png
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/logo.h"
#include "imagesearch/pixel_image.h"

namespace {

// The square of the logo that holds the pointer and its rings.
constexpr int kLeft = 75;

// Rows of red, green, blue bytes, `size` pixels each.
std::vector<unsigned char> Scaled(const lansuo::PixelImage& logo, int side, int size) {
  std::vector<unsigned char> rgb(static_cast<size_t>(size) * static_cast<size_t>(size) * 3);
  const double step = static_cast<double>(side) / size;
  unsigned char* out = rgb.data();
  for (int ty = 0; ty < size; ++ty) {
    for (int tx = 0; tx < size; ++tx) {
      double sum[3] = {0, 0, 0}, weight = 0;
      const double y0 = ty * step, y1 = y0 + step, x0 = tx * step, x1 = x0 + step;
      for (int sy = static_cast<int>(y0); sy < y1 && sy < side; ++sy) {
        const double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
        for (int sx = static_cast<int>(x0); sx < x1 && sx < side; ++sx) {
          const double w = wy * (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0));
          sum[0] += w * logo.Red(kLeft + sx, sy);
          sum[1] += w * logo.Green(kLeft + sx, sy);
          sum[2] += w * logo.Blue(kLeft + sx, sy);
          weight += w;
        }
      }
      for (double channel : sum) *out++ = static_cast<unsigned char>(channel / weight + 0.5);
    }
  }
  return rgb;
}

bool WritePng(const std::string& path, const std::vector<unsigned char>& rgb, int size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    std::perror(path.c_str());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  volatile bool written = false;  // set between setjmp and a longjmp
  if (png && info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y) {
      png_write_row(png, rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(size) * 3);
    }
    png_write_end(png, nullptr);
    written = true;
  }
  png_destroy_write_struct(&png, &info);
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return written && closed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: lansuo_make_icon_png OUTPUT_FOLDER SIZE...\n");
    return 2;
  }
  lansuo::PixelImage logo;
  if (!logo.LoadFromBytes(lansuo::app::LogoBmp())) return 1;
  const int side = logo.Height();
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 1 || size > 1024) {
      std::fprintf(stderr, "not a size: %s\n", argv[i]);
      return 2;
    }
    if (!WritePng(std::string(argv[1]) + "/" + argv[i] + ".png", Scaled(logo, side, size), size)) {
      return 1;
    }
  }
  return 0;
}
