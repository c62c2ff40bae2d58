/*
 * Gives IoErrc an error category of its own, so these reasons travel in std::error_code beside the
 * system's, and turns any code into a short English or Chinese phrase. make_error_code is the hook
 * that std::is_error_code_enum conversion uses. Categories compare by identity, so IoCategory
 * hands out a single instance.
 */
#include "base/io_result.h"

#include <cerrno>

namespace lansuo {
namespace {

class Category : public std::error_category {
 public:
  const char* name() const noexcept override { return "lansuo-io"; }
  std::string message(int value) const override {
    switch (static_cast<IoErrc>(value)) {
      case IoErrc::kNotAFile: return "not a regular file";
      case IoErrc::kTooLarge: return "file too large";
      case IoErrc::kIsALink: return "is a symbolic link";
      case IoErrc::kNoReader: return "a pipe that nobody reads";
    }
    return "unknown error";
  }
};

}  // namespace

const std::error_category& IoCategory() {
  // A function-local static is created once, on first use, and every error code shares it.
  static const Category category;
  return category;
}

std::error_code make_error_code(IoErrc e) { return {static_cast<int>(e), IoCategory()}; }

IoResult IoResult::FromErrno() {
  // With errno 0 the error would be empty and read as success; EIO is used instead, so a failure
  // always carries a reason.
  return std::error_code(errno == 0 ? EIO : errno, std::generic_category());
}

std::string ReasonText(const std::error_code& error) {
  if (!error) return {};
  std::string text = error.message();
  // strerror capitalises; the phrase goes after a colon.
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && error.category() != IoCategory()) {
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  }
  return text;
}

std::string ReasonTextChinese(const std::error_code& error) {
  if (!error) return {};
  // Comparing with an IoErrc or std::errc value goes through error_code equivalence, so a code
  // from another category matches when its category maps it to that condition.
  if (error == IoErrc::kNotAFile) return "不是普通文件";
  if (error == IoErrc::kTooLarge) return "文件过大";
  if (error == IoErrc::kIsALink) return "是符号链接";
  if (error == IoErrc::kNoReader) return "管道没有读取方";
  if (error == std::errc::no_space_on_device) return "磁盘空间不足";
  if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted) {
    return "没有权限";
  }
  if (error == std::errc::read_only_file_system) return "磁盘只读";
  if (error == std::errc::no_such_file_or_directory) return "文件或文件夹不存在";
  if (error == std::errc::not_a_directory) return "路径中有同名文件";
  if (error == std::errc::is_a_directory) return "是文件夹";
  if (error == std::errc::too_many_symbolic_link_levels) return "符号链接循环";
  if (error == std::errc::directory_not_empty) return "文件夹不为空";
  if (error == std::errc::device_or_resource_busy) return "正被占用";
  if (error == std::errc::filename_too_long) return "路径过长";
  if (error == std::errc::io_error) return "读写错误";
  return ReasonText(error);
}

}  // namespace lansuo
