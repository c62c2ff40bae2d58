#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace lansuo {

// Memory for whole pictures and the files they come from (megabytes each).
// Where the system offers it, a large block is laid on huge pages, so it is
// ready after a few page faults instead of one for every 4 KiB; smaller
// blocks come from the ordinary heap. Null when the memory is not there.
void* AllocateLarge(size_t bytes);
void FreeLarge(void* block, size_t bytes);

// An allocator over AllocateLarge whose elements start uninitialised:
// resize() leaves new bytes as they are, for buffers that are overwritten
// whole right after (a decoded picture, a file read into it). Code that
// needs zeros asks for them (assign(n, 0)).
template <typename T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <typename U>
  LargeAllocator(const LargeAllocator<U>&) noexcept {}  // NOLINT: allocators convert

  T* allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    void* block = AllocateLarge(n * sizeof(T));
    if (!block) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* p, size_t n) noexcept { FreeLarge(p, n * sizeof(T)); }

  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;  // default-initialised: no zero fill
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  template <typename U>
  bool operator==(const LargeAllocator<U>&) const noexcept {
    return true;
  }
};

// Bytes of a file or a picture, in large memory.
using LargeBytes = std::vector<char, LargeAllocator<char>>;

}  // namespace lansuo
