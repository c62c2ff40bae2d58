#pragma once

#include <map>
#include <string>

namespace lansuo::testing {

// The files of tests/imagesearch/scaled by name ("screen-lanczos-137.png").
const std::map<std::string, std::string>& ScaledFixtures();

}  // namespace lansuo::testing
