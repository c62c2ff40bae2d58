#include "base/folders.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "base/files.h"

namespace lansuo {

bool CreateFolderPath(const std::string& path) {
  // Fewer than three characters: a root or a drive-like name, nothing to make.
  if (path.size() >= 3) {
    for (size_t i = 1; i < path.size(); ++i) {
      if (path[i] == '/' && path[i - 1] != '/') {
        ::mkdir(path.substr(0, i).c_str(), 0777);
      }
    }
    ::mkdir(path.c_str(), 0777);
  }
  return IsFolder(path);
}

std::string ExecutableFolder() {
  char buf[PATH_MAX + 1];
  ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
  std::string exe;
  if (n > 0) {
    exe.assign(buf, static_cast<size_t>(n));
  } else if (char* real = ::realpath("/proc/self/exe", nullptr)) {
    exe = real;
    std::free(real);
  }
  size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return exe.substr(0, slash);
}

std::string DefaultDataRoot() { return ExecutableFolder() + "/soft_data"; }

std::string RecordingsFolder(const std::string& data_root) {
  return data_root + "/" + kRecordingsFolderName;
}

std::string MacrosFolder(const std::string& data_root) {
  return data_root + "/" + kMacrosFolderName;
}

std::string MacroFolder(const std::string& data_root, const std::string& macro_name) {
  return MacrosFolder(data_root) + "/" + macro_name;
}

}  // namespace lansuo
