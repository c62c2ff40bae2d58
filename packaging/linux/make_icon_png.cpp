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

namespace {

// The logo's square as rows of red, green, blue bytes, `size` pixels each.
std::vector<unsigned char> Scaled(int size) {
  std::vector<unsigned char> rgb = lansuo::app::LogoSquare(size);
  for (size_t at = 0; at + 3 <= rgb.size(); at += 3) std::swap(rgb[at], rgb[at + 2]);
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
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 1 || size > 1024) {
      std::fprintf(stderr, "not a size: %s\n", argv[i]);
      return 2;
    }
    if (!WritePng(std::string(argv[1]) + "/" + argv[i] + ".png", Scaled(size), size)) {
      return 1;
    }
  }
  return 0;
}
