#include "base/folders.h"

#include "base/files.h"

namespace lansuo {

void RemoveStaleTemporaryFilesUnder(const std::string& data_root) {
  RemoveStaleTemporaryFiles(RecordingsFolder(data_root));
  const std::string macros = MacrosFolder(data_root);
  for (const std::string& name : ListSubfolders(macros)) {
    RemoveStaleTemporaryFiles(MacroFolder(data_root, name));
    RemoveStaleTemporaryFiles(MacroFolder(data_root, name) + "/" + kPictureFolderName);
  }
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
