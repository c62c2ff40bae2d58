#pragma once

#include <map>
#include <string>

#include "base/io_result.h"

namespace lansuo {

// The program's remembered choices: the file settings.ini in the data folder,
// plain text, one "name=value" a line. Blank lines and lines that start with
// '#' are passed over; blanks around names and values are not part of them.
inline constexpr const char* kSettingsFileName = "settings.ini";
inline constexpr uint64_t kMaxSettingsFileBytes = 64 * 1024;

using Settings = std::map<std::string, std::string>;

std::string SettingsPath(const std::string& data_root);

struct SettingsRead {
  Settings values;
  // Empty when the file was read whole or is not there; otherwise why it
  // was not used (then `values` is empty): it could not be read, is too
  // large, holds a NUL byte or a line that is not "name=value".
  std::string problem;
};

SettingsRead ReadSettings(const std::string& data_root);

// Writes every value, sorted by name, replacing the file atomically.
IoResult WriteSettings(const std::string& data_root, const Settings& settings);

}  // namespace lansuo
