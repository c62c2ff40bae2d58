#pragma once

#include <string>
#include <system_error>

namespace lansuo {

// Reasons of our own that the operating system has no code for.
enum class IoErrc {
  kNotAFile = 1,  // a folder, a pipe, a device: something that is no regular file
  kTooLarge,      // larger than the reader allows
  kIsALink,       // a symbolic link where a real file or folder was expected
  kNoReader,      // a pipe that nobody reads from
};

const std::error_category& IoCategory();
std::error_code make_error_code(IoErrc e);

// The outcome of an operation that can fail for an operating-system reason:
// nothing when it worked, else that reason (errno on POSIX, GetLastError on
// Windows, or one of IoErrc).
struct IoResult {
  std::error_code error;

  IoResult() = default;
  IoResult(std::error_code e) : error(e) {}  // NOLINT: a reason is a result
  IoResult(IoErrc e) : error(make_error_code(e)) {}  // NOLINT

  // The reason of the last failed system call.
  static IoResult FromErrno();

  explicit operator bool() const noexcept { return !error; }
};

// The reason in one short phrase: English for the command-line tool...
std::string ReasonText(const std::error_code& error);
// ...and Chinese for the window, for the reasons users meet (no space, no
// permission, read-only, missing, ...); the system's own words otherwise.
std::string ReasonTextChinese(const std::error_code& error);

}  // namespace lansuo

template <>
struct std::is_error_code_enum<lansuo::IoErrc> : std::true_type {};
