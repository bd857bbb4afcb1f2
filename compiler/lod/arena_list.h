// ArenaList: a short list of plain items whose storage comes from an arena
// (a monotonic buffer) and is never given back one list at a time: sixteen
// bytes of handle, so that many lists' handles share a cache line. A list
// that outgrows its block moves to a block twice the size.
#ifndef COMPILER_LOD_ARENA_LIST_H_
#define COMPILER_LOD_ARENA_LIST_H_

#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <type_traits>

namespace corvask {

template <typename T>
struct ArenaList {
  static_assert(std::is_trivially_copyable_v<T>, "items are moved as bytes");
  T* items = nullptr;
  uint32_t count = 0;
  uint32_t capacity = 0;

  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  T* data() { return items; }
  const T* data() const { return items; }
  T* begin() { return items; }
  T* end() { return items + count; }
  const T* begin() const { return items; }
  const T* end() const { return items + count; }
  T& operator[](size_t i) {
    assert(i < count);
    return items[i];
  }
  const T& operator[](size_t i) const {
    assert(i < count);
    return items[i];
  }
  T& back() {
    assert(count > 0);
    return items[count - 1];
  }
  void pop_back() {
    assert(count > 0);
    --count;
  }
  void clear() { count = 0; }
};

// Makes room in list for at least n items, moving it to a new block of the
// arena when its own is too small.
template <typename T>
void Reserve(std::pmr::memory_resource& arena, ArenaList<T>& list, size_t n) {
  if (n <= list.capacity) return;
  T* items = static_cast<T*>(arena.allocate(n * sizeof(T), alignof(T)));
  if (list.count > 0) std::memcpy(items, list.items, list.count * sizeof(T));
  list.items = items;
  list.capacity = static_cast<uint32_t>(n);
}

// Appends item, doubling the block when it is full.
template <typename T>
void Push(std::pmr::memory_resource& arena, ArenaList<T>& list, const T& item) {
  if (list.count == list.capacity) Reserve(arena, list, list.capacity < 4 ? 4 : 2 * size_t{list.capacity});
  list.items[list.count++] = item;
}

// Makes list n copies of item.
template <typename T>
void Assign(std::pmr::memory_resource& arena, ArenaList<T>& list, size_t n, const T& item) {
  list.count = 0;
  Reserve(arena, list, n);
  for (size_t i = 0; i < n; ++i) list.items[i] = item;
  list.count = static_cast<uint32_t>(n);
}

}  // namespace corvask

#endif  // COMPILER_LOD_ARENA_LIST_H_
