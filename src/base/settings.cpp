#include "base/settings.h"

#include "base/files.h"

namespace lansuo {
namespace {

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string SettingsPath(const std::string& data_root) {
  return data_root + "/" + kSettingsFileName;
}

SettingsRead ReadSettings(const std::string& data_root) {
  SettingsRead read;
  const std::string path = SettingsPath(data_root);
  std::string bytes;
  // Only a file that is not there means nothing remembered yet; a FIFO, a
  // device or a link loop is refused (without waiting on it) and said.
  if (const IoResult result = ReadFileLimited(path, bytes, kMaxSettingsFileBytes); !result) {
    if (result.error == std::errc::no_such_file_or_directory) return read;
    read.problem = "cannot read " + path + " (" + ReasonText(result.error) + ")";
    return read;
  }
  if (bytes.find('\0') != std::string::npos) {
    read.problem = path + " is damaged (it is not text)";
    return read;
  }
  size_t number = 0;
  // A byte order mark, as some editors write one, is no part of the first name.
  const size_t first = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  for (size_t start = first; start < bytes.size();) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    const std::string_view line = Trimmed(std::string_view(bytes).substr(start, end - start));
    start = end + 1;
    ++number;
    if (line.empty() || line[0] == '#') continue;
    const size_t equals = line.find('=');
    const std::string_view name =
        equals == std::string_view::npos ? std::string_view() : Trimmed(line.substr(0, equals));
    if (name.empty()) {
      read.values.clear();
      read.problem = path + " is damaged (line " + std::to_string(number) +
                     " is not name=value)";
      return read;
    }
    read.values[std::string(name)] = std::string(Trimmed(line.substr(equals + 1)));
  }
  return read;
}

IoResult WriteSettings(const std::string& data_root, const Settings& settings) {
  std::string text = "# lansuo settings\n";
  for (const auto& [name, value] : settings) text += name + "=" + value + "\n";
  return WriteFileAtomic(SettingsPath(data_root), text);
}

}  // namespace lansuo
