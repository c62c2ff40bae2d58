#include "base/large_buffer.h"

#include <gtest/gtest.h>

#include <string>

#include "base/files.h"
#include "support/temp_dir.h"

namespace lansuo {
namespace {

// Blocks below, at and past the size that gets a mapping of its own keep
// their bytes as they grow from one kind of block to the other and shrink.
TEST(LargeBufferTest, BytesSurviveGrowingAcrossTheLargeBlockSize) {
  LargeBytes bytes;
  std::string model;
  for (size_t size : {size_t{10}, size_t{2} << 20, (size_t{2} << 20) + 1, size_t{7} << 20,
                      size_t{3}}) {
    SCOPED_TRACE(size);
    const size_t old = model.size();
    bytes.resize(size);
    model.resize(size);
    for (size_t i = old; i < size; ++i) bytes[i] = model[i] = static_cast<char>(i * 131 + size);
    ASSERT_EQ(std::string(bytes.begin(), bytes.end()), model);
    LargeBytes copy = bytes;
    ASSERT_TRUE(copy == bytes);
  }
}

// A file read into large memory holds what the same file read into a string
// holds, and the same limits apply.
TEST(LargeBufferTest, AFileReadsTheSameIntoLargeMemory) {
  testing::TempDir dir;
  for (size_t size : {size_t{0}, size_t{100}, (size_t{6} << 20) + 54}) {
    SCOPED_TRACE(size);
    std::string content(size, '\0');
    for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 7 + i / 4093);
    const std::string path = dir.path() + "/f" + std::to_string(size);
    ASSERT_TRUE(WriteFileAtomic(path, content));
    LargeBytes read;
    ASSERT_TRUE(ReadFileLimited(path, read, size));
    EXPECT_TRUE(std::string(read.begin(), read.end()) == content);
    if (size > 0) {
      EXPECT_EQ(ReadFileLimited(path, read, size - 1).error, make_error_code(IoErrc::kTooLarge));
      EXPECT_TRUE(read.empty());
    }
  }
  LargeBytes missing;
  EXPECT_FALSE(ReadFileLimited(dir.path() + "/none", missing, 100));
}

}  // namespace
}  // namespace lansuo
