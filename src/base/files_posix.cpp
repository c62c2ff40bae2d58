#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <limits.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "base/temporary_name.h"

namespace lansuo {
namespace {

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// A temporary file in `folder` ("" or ending in "/"), open for writing; -1
// with errno set.
int MakeTemporary(const std::string& folder, std::string& tmp) {
  tmp = folder + std::string(kTemporaryPrefix) + std::string(kTemporarySuffixLength, 'X');
  return ::mkstemp(tmp.data());
}

}  // namespace

namespace {

// Into a string or into large memory alike.
template <typename Bytes>
IoResult ReadLimited(const std::string& path, Bytes& out, uint64_t max_bytes) {
  out.clear();
  // What is no regular file is not opened at all: opening a device can have
  // effects of its own.
  struct stat before {};
  if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) return IoErrc::kNotAFile;
  // O_NONBLOCK: should it become a FIFO meanwhile, opening it must not wait
  // for a writer that never comes.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return IoResult::FromErrno();
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    IoResult error = IoResult::FromErrno();
    ::close(fd);
    return error;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return IoErrc::kNotAFile;
  }
  if (static_cast<uint64_t>(st.st_size) > max_bytes) {
    ::close(fd);
    return IoErrc::kTooLarge;
  }
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      IoResult error = IoResult::FromErrno();
      ::close(fd);
      out.clear();
      return error;
    }
    if (n == 0) break;
    if (out.size() + static_cast<size_t>(n) > max_bytes) {  // it grew while we read
      ::close(fd);
      out.clear();
      return IoErrc::kTooLarge;
    }
    out.insert(out.end(), buf, buf + n);
  }
  ::close(fd);
  return {};
}

}  // namespace

IoResult ReadFileLimited(const std::string& path, std::string& out, uint64_t max_bytes) {
  return ReadLimited(path, out, max_bytes);
}

IoResult ReadFileLimited(const std::string& path, LargeBytes& out, uint64_t max_bytes) {
  return ReadLimited(path, out, max_bytes);
}

namespace {

// Follows `path` while it is a symbolic link. `path` becomes what the last
// link names (relative links taken from their own folder) and `st` its
// lstat; `exists` says whether anything is there. Too many links (a loop)
// fail with ELOOP, as the system's own lookup does.
IoResult FollowLinks(std::string& path, struct stat& st, bool& exists) {
  for (int hops = 0;; ++hops) {
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return IoResult::FromErrno();
      exists = false;
      return {};
    }
    exists = true;
    if (!S_ISLNK(st.st_mode)) return {};
    if (hops == 40) return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return IoResult::FromErrno();
    if (static_cast<size_t>(n) >= target.size()) {
      return std::make_error_code(std::errc::filename_too_long);
    }
    target.resize(static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    if (target.empty() || target[0] == '/' || slash == std::string::npos) {
      path = target;
    } else {
      path = path.substr(0, slash + 1) + target;
    }
  }
}

// Writes `data` into what is not a regular file (a FIFO, a device) as it
// is, without replacing it. A FIFO that nobody reads is refused rather than
// waited for.
IoResult WriteThrough(const std::string& path, std::string_view data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENXIO) return IoErrc::kNoReader;
    return IoResult::FromErrno();
  }
  // Blocking writes from here on: a full pipe waits for its reader.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  IoResult result;
  if (!WriteAll(fd, data)) result = IoResult::FromErrno();
  if (::close(fd) != 0 && result) result = IoResult::FromErrno();
  return result;
}

}  // namespace

IoResult WriteFileAtomic(const std::string& requested, std::string_view data) {
  if (requested.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
  // What the path names, through any links (those of /proc/self/fd, whose
  // text is no path, included).
  struct stat named {};
  const bool named_exists = ::stat(requested.c_str(), &named) == 0;
  if (!named_exists && errno != ENOENT) return IoResult::FromErrno();  // a loop, say
  if (named_exists && S_ISDIR(named.st_mode)) {
    return std::make_error_code(std::errc::is_a_directory);
  }
  // A device or a FIFO is written as it is.
  if (named_exists && !S_ISREG(named.st_mode)) return WriteThrough(requested, data);
  // A link is kept as a link: the file it points to is the one replaced.
  std::string path = requested;
  struct stat st {};
  bool exists = false;
  if (const IoResult followed = FollowLinks(path, st, exists); !followed) return followed;
  if (exists && !S_ISREG(st.st_mode)) return IoErrc::kNotAFile;  // changed meanwhile
  // A link whose text does not lead to the file it opens is not followed.
  if (named_exists && (!exists || st.st_dev != named.st_dev || st.st_ino != named.st_ino)) {
    return IoErrc::kIsALink;
  }
  std::string tmp;
  int fd = MakeTemporary(TemporaryFolderPart(path), tmp);
  if (fd < 0) return IoResult::FromErrno();
  // Keep the permissions a newly created file would have had.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  IoResult result;
  if (!WriteAll(fd, data) || ::fsync(fd) != 0) result = IoResult::FromErrno();
  if (::close(fd) != 0 && result) result = IoResult::FromErrno();
  if (result && ::rename(tmp.c_str(), path.c_str()) != 0) result = IoResult::FromErrno();
  if (!result) ::unlink(tmp.c_str());
  return result;
}

IoResult CheckWritableFolder(const std::string& folder) {
  std::string tmp;
  int fd = MakeTemporary(folder + "/", tmp);
  if (fd < 0) return IoResult::FromErrno();
  ::close(fd);
  ::unlink(tmp.c_str());
  return {};
}

int RemoveStaleTemporaryFiles(const std::string& folder, int64_t min_age_seconds) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  const time_t now = ::time(nullptr);
  int removed = 0;
  while (dirent* e = ::readdir(dir)) {
    if (!IsTemporaryName(e->d_name)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || now - st.st_mtime < min_age_seconds) continue;
    if (::unlinkat(::dirfd(dir), e->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace lansuo
