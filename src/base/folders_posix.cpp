/*
 * POSIX side of the folder helpers. ListEntries is the one directory reader: it returns sorted
 * name and kind pairs, and can either follow links or take them as themselves. Listings follow
 * links. Deletion and age checks do not, so DeleteFolderTree and RemoveStaleImportFolders only
 * descend into real folders. DefaultDataRoot combines ExecutableFolder, the installed marker and
 * UserDataRoot.
 */
#include "base/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/files.h"
#include "base/folder_entries.h"

namespace lansuo {

IoResult CreateFolderPath(const std::string& path) {
  if (path.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
  // Tries mkdir on each prefix that ends just before a "/", skipping runs of slashes, and ignores
  // the errors. Starting at 1 leaves out a leading root "/". For example, "a/b/c" makes "a", then
  // "a/b", then "a/b/c" below.
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] == '/' && path[i - 1] != '/') ::mkdir(path.substr(0, i).c_str(), 0777);
  }
  if (::mkdir(path.c_str(), 0777) == 0) return {};
  // EEXIST alone is not success: a file of that name may be there, which stat checks next.
  if (errno != EEXIST) return IoResult::FromErrno();
  // Something of that name is there: a folder, or what stat says it is not.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return IoResult::FromErrno();
  if (!S_ISDIR(st.st_mode)) return std::make_error_code(std::errc::not_a_directory);
  return {};
}

namespace {

// The entries of a folder with their kinds, links not followed for the
// kind unless `follow` is set; sorted by name.
std::vector<std::pair<std::string, EntryKind>> ListEntries(const std::string& folder,
                                                           bool follow,
                                                           std::vector<std::string>* links = nullptr) {
  std::vector<std::pair<std::string, EntryKind>> entries;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return entries;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    std::string path = folder + "/" + name;
    // stat follows links and lstat does not. An entry whose stat fails, such as a dangling link,
    // keeps the kind kOther.
    int r = follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    EntryKind kind = EntryKind::kOther;
    if (r == 0 && S_ISREG(st.st_mode)) kind = EntryKind::kFile;
    if (r == 0 && S_ISDIR(st.st_mode)) kind = EntryKind::kFolder;
    struct stat own {};
    // The link test always uses lstat, whatever `follow` says.
    if (links && ::lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode)) links->push_back(name);
    entries.emplace_back(std::move(name), kind);
  }
  ::closedir(dir);
  // Pairs sort by byte order of the name first, then by kind.
  std::sort(entries.begin(), entries.end());
  return entries;
}

}  // namespace

std::vector<FolderEntry> ListFolderEntries(const std::string& folder) {
  std::vector<FolderEntry> entries;
  std::vector<std::string> links;
  for (auto& [name, kind] : ListEntries(folder, true, &links)) {
    // Linear search in the list of links: quadratic in the number of links, but needs no extra
    // set.
    const bool link = std::find(links.begin(), links.end(), name) != links.end();
    entries.push_back({std::move(name), kind, link});
  }
  return entries;
}

IoResult DeleteFolderTree(const std::string& path) {
  struct stat st {};
  if (path.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
  if (::lstat(path.c_str(), &st) != 0) return IoResult::FromErrno();
  if (S_ISLNK(st.st_mode)) return IoErrc::kIsALink;
  if (!S_ISDIR(st.st_mode)) return std::make_error_code(std::errc::not_a_directory);
  // A read-only folder keeps its entries: make it writable first.
  if ((st.st_mode & S_IWUSR) == 0) ::chmod(path.c_str(), (st.st_mode & 07777) | S_IRWXU);
  // The kinds come from lstat, so a link to a folder is unlinked as a link and never descended
  // into.
  for (auto& [name, kind] : ListEntries(path, false)) {
    std::string child = path + "/" + name;
    if (kind == EntryKind::kFolder) {
      // Errors in children are not returned here. Anything left behind makes the final rmdir fail,
      // and that error is what is reported.
      DeleteFolderTree(child);
    } else {
      ::unlink(child.c_str());
    }
  }
  if (::rmdir(path.c_str()) != 0) return IoResult::FromErrno();
  return {};
}

namespace {

// The newest modification time of `path` and, `depth` levels down, of what
// it holds; links are not followed.
time_t NewestChange(const std::string& path, int depth) {
  struct stat st {};
  // A path that cannot be examined contributes time 0.
  if (::lstat(path.c_str(), &st) != 0) return 0;
  time_t newest = st.st_mtime;
  // Depth 0 stops at the path itself; a file stops at any depth.
  if (!S_ISDIR(st.st_mode) || depth == 0) return newest;
  for (auto& [name, kind] : ListEntries(path, false)) {
    newest = std::max(newest, NewestChange(path + "/" + name, depth - 1));
  }
  return newest;
}

}  // namespace

int RemoveStaleImportFolders(const std::string& macros_folder, int64_t min_age_seconds) {
  const size_t slash = macros_folder.rfind('/');
  // For example, "/d/M" splits into "/d" and "M", "/M" into "/" and "M", and "M" into "." and "M".
  const std::string parent = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : macros_folder.substr(0, slash);
  const std::string name =
      slash == std::string::npos ? macros_folder : macros_folder.substr(slash + 1);
  const time_t now = ::time(nullptr);
  int removed = 0;
  for (auto& [entry, kind] : ListEntries(parent, false)) {
    if (kind != EntryKind::kFolder || !IsImportFolderName(name, entry)) continue;
    // Under the root the parent is left out, so the path becomes "/M.import-…" rather than
    // "//M.import-…".
    const std::string path = (parent == "/" ? "" : parent) + "/" + entry;
    // The folder, its script and Pic, and the pictures (a write in progress
    // among them).
    if (now - NewestChange(path, 2) < min_age_seconds) continue;
    if (DeleteFolderTree(path)) ++removed;
  }
  return removed;
}

std::string ResolvedPath(const std::string& path) {
  // With a null buffer, realpath allocates the result, which must be released with free.
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string out = real;
  std::free(real);
  return out;
}

IoResult RemoveFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return IoResult::FromErrno();
  return {};
}

std::string DefaultDataRoot() {
  const std::string program = ExecutableFolder();
  if (IsInstalledProgram(program)) {
    const char* home = std::getenv("HOME");
    // Without HOME, the account's home folder.
    std::string account_home;
    // HOME is used only when it is absolute; otherwise the home folder comes from the password
    // database.
    if (!home || home[0] != '/') {
      struct passwd entry {};
      struct passwd* found = nullptr;
      std::vector<char> buffer(16384);
      if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
          found->pw_dir) {
        account_home = found->pw_dir;
        // `home` points into account_home, which stays alive until UserDataRoot has used it.
        home = account_home.c_str();
      }
    }
    std::string root = UserDataRoot(std::getenv("XDG_DATA_HOME"), home);
    if (!root.empty()) return root;
  }
  // Reached by a copy that is not installed, or when no user data root could be formed.
  return program + "/soft_data";
}

std::string ExecutableFolder() {
  char buf[PATH_MAX + 1];
  // readlink does not add a terminating NUL, so only the returned length is used.
  ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
  std::string exe;
  if (n > 0) {
    exe.assign(buf, static_cast<size_t>(n));
  } else if (char* real = ::realpath("/proc/self/exe", nullptr)) {
    exe = real;
    std::free(real);
  }
  size_t slash = exe.rfind('/');
  // When the executable's path cannot be found at all, "." is returned.
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return exe.substr(0, slash);
}

}  // namespace lansuo
