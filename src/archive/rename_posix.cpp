#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "archive/macro_archive.h"

namespace lansuo {

IoResult RenameFolderNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return IoResult::FromErrno();
#endif
  // A file system without the no-replace rename: claim the name with a new
  // empty folder (which fails when the name is taken), then rename over it.
  if (mkdir(to.c_str(), 0777) != 0) return IoResult::FromErrno();
  if (rename(from.c_str(), to.c_str()) == 0) return {};
  const IoResult failed = IoResult::FromErrno();
  rmdir(to.c_str());
  return failed;
}

IoResult RenameFileNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return IoResult::FromErrno();
#endif
  // A second name fails when the name is taken; then the first goes.
  if (link(from.c_str(), to.c_str()) != 0) return IoResult::FromErrno();
  unlink(from.c_str());
  return {};
}

}  // namespace lansuo
