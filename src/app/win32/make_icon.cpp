// Makes the program's icon, win32/lansuo.ico, from the clicker page's logo:
// the square around the pointer, at the sizes Windows shows (16 to 256
// pixels), each a 32-bit image. The .ico is kept in the sources, since a
// cross build cannot run a program of its own; after changing the logo,
// remake it on Linux:
//   cmake --build build/<yours> --target lansuo_make_icon
//   build/<yours>/src/app/lansuo_make_icon src/app/win32/lansuo.ico
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/logo.h"

namespace {

void Put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The square of `side` pixels scaled to `size` by the area each target
// pixel covers: 32-bit blue, green, red, opaque alpha, rows from the bottom,
// then the empty AND mask an icon image ends with.
std::string IconImage(int size) {
  const std::vector<uint8_t> square = lansuo::app::LogoSquare(size);
  std::string out;
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(size));
  Put32(out, static_cast<uint32_t>(size * 2));  // the colour rows and the mask
  Put16(out, 1);
  Put16(out, 32);
  for (int i = 0; i < 6; ++i) Put32(out, 0);
  for (int y = size - 1; y >= 0; --y) {  // bottom row first
    for (int x = 0; x < size; ++x) {
      const uint8_t* p = &square[(static_cast<size_t>(y) * static_cast<size_t>(size) + x) * 3];
      out.append(reinterpret_cast<const char*>(p), 3);
      out += static_cast<char>(0xFF);
    }
  }
  const int mask_row = ((size + 31) / 32) * 4;
  out.append(static_cast<size_t>(mask_row) * size, '\0');
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lansuo_make_icon OUTPUT.ico\n");
    return 2;
  }
  const std::vector<int> sizes = {16, 24, 32, 48, 64, 256};
  std::vector<std::string> images;
  for (int size : sizes) images.push_back(IconImage(size));
  std::string ico;
  Put16(ico, 0);
  Put16(ico, 1);  // an icon
  Put16(ico, static_cast<unsigned>(sizes.size()));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) {
    ico += static_cast<char>(sizes[i] >= 256 ? 0 : sizes[i]);  // 0 means 256
    ico += static_cast<char>(sizes[i] >= 256 ? 0 : sizes[i]);
    ico += '\0';  // no palette
    ico += '\0';
    Put16(ico, 1);
    Put16(ico, 32);
    Put32(ico, static_cast<uint32_t>(images[i].size()));
    Put32(ico, offset);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const std::string& image : images) ico += image;
  FILE* file = std::fopen(argv[1], "wb");
  if (!file) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(ico.data(), 1, ico.size(), file) == ico.size();
  return std::fclose(file) == 0 && written ? 0 : 1;
}
