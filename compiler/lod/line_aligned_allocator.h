// LineAlignedAllocator: an allocator for standard containers whose blocks
// start on a 64-byte cache line.
#ifndef COMPILER_LOD_LINE_ALIGNED_ALLOCATOR_H_
#define COMPILER_LOD_LINE_ALIGNED_ALLOCATOR_H_

#include <cstddef>
#include <new>

namespace corvask {

template <class T>
struct LineAlignedAllocator {
  using value_type = T;
  static constexpr std::align_val_t kLine{64};
  LineAlignedAllocator() = default;
  template <class U>
  LineAlignedAllocator(const LineAlignedAllocator<U>&) {}
  // Storage for n objects, starting on a line; std::bad_alloc when memory
  // runs out.
  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kLine)); }
  // Frees storage that allocate gave.
  void deallocate(T* p, std::size_t) { ::operator delete(p, kLine); }
  // Any two can free each other's storage.
  template <class U>
  bool operator==(const LineAlignedAllocator<U>&) const { return true; }
};

}  // namespace corvask

#endif  // COMPILER_LOD_LINE_ALIGNED_ALLOCATOR_H_
