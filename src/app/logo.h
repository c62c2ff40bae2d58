#pragma once

#include <string>

namespace lansuo::app {

// The clicker page's logo, drawn here: a 24-bit BMP of 370 x 195 pixels.
std::string LogoBmp();

}  // namespace lansuo::app
