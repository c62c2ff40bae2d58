#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lansuo::app {

// The clicker page's logo, drawn here: a 24-bit BMP of 370 x 195 pixels.
std::string LogoBmp();

// The square of the logo that holds the pointer and its rings, scaled to
// `size` x `size` pixels (each the mean of what it covers, by area): rows of
// blue, green, red bytes, the top row first. The icons are made of it.
std::vector<uint8_t> LogoSquare(int size);

}  // namespace lansuo::app
