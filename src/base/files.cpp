/*
 * Wrappers over ReadFileLimited with no size limit: one reports success as a bool, the other
 * returns content.
 */
#include "base/files.h"

#include <cstdint>

namespace lansuo {

bool TryReadWholeFile(const std::string& path, std::string& out) {
  return static_cast<bool>(ReadFileLimited(path, out, UINT64_MAX));
}

std::string ReadWholeFile(const std::string& path) {
  std::string out;
  TryReadWholeFile(path, out);
  return out;
}

}  // namespace lansuo
