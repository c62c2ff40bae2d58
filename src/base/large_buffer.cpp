#include "base/large_buffer.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace lansuo {

#if defined(__linux__)
namespace {

constexpr size_t kHugePage = size_t{2} << 20;

// Blocks this large get mappings of their own, on huge-page boundaries.
constexpr size_t kLargeBlock = kHugePage;

size_t MappedSize(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

void* AllocateLarge(size_t bytes) {
  if (bytes < kLargeBlock) return ::operator new(bytes == 0 ? 1 : bytes, std::nothrow);
  const size_t size = MappedSize(bytes);
  if (size < bytes || size > SIZE_MAX - kHugePage) return nullptr;
  // Mapped one huge page larger, then trimmed to a huge-page boundary.
  void* mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) munmap(mapped, aligned - start);
  const uintptr_t end = start + size + kHugePage;
  if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
  // Only advice: without transparent huge pages it is ordinary memory.
  madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void FreeLarge(void* block, size_t bytes) {
  if (!block) return;
  if (bytes < kLargeBlock) {
    ::operator delete(block);
    return;
  }
  munmap(block, MappedSize(bytes));
}
#else
void* AllocateLarge(size_t bytes) { return ::operator new(bytes == 0 ? 1 : bytes, std::nothrow); }
void FreeLarge(void* block, size_t) { ::operator delete(block); }
#endif

}  // namespace lansuo
