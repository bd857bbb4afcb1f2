// CostHeap: a binary min-heap of vertex numbers ordered by (cost, number),
// which tracks each vertex's place so that a vertex can be re-keyed or taken
// out in O(log n). The collapse order keeps its candidate vertices in it.
#ifndef COMPILER_LOD_COST_HEAP_H_
#define COMPILER_LOD_COST_HEAP_H_

#include <bit>
#include <cassert>
#include <cstdint>
#include <vector>

namespace corvask {

struct CostHeap {
  // Each entry holds its whole key, (cost, number) packed into one integer
  // that orders the same way, so that a comparison is a single one and
  // reads nothing else.
  std::vector<uint64_t> heap;  // heap[0] the least
  std::vector<int32_t> place;  // per vertex: index in heap, or -1

  // Empties the heap for vertices 0 .. n - 1.
  void Reset(int32_t n) {
    heap.clear();
    place.assign(n, -1);
  }

  bool Empty() const { return heap.empty(); }
  bool Contains(int32_t v) const {
    assert(InRange(v));
    return place[v] >= 0;
  }
  // The vertex of least cost, the lowest number among equal costs; -1 when
  // empty.
  int32_t Top() const {
    if (heap.empty()) return -1;
    assert(place[VertexOf(heap[0])] == 0);
    return VertexOf(heap[0]);
  }

  // Inserts v, or moves it to its place under a new cost (not a number is
  // not allowed).
  // The vertex that comes to the top once the top has gone, as far as the
  // heap stands now; -1 when there is none.
  int32_t RunnerUp() const {
    if (heap.size() < 2) return -1;
    if (heap.size() == 2) return VertexOf(heap[1]);
    return VertexOf(heap[1] < heap[2] ? heap[1] : heap[2]);
  }

  void Set(int32_t v, float c) {
    assert(InRange(v));
    assert(c == c);
    const uint64_t key = Key(v, c);
    int32_t i = place[v];
    assert(i < 0 || Holds(i, v));
    if (i < 0) {
      i = static_cast<int32_t>(heap.size());
      heap.push_back(key);
      SiftUp(i, key);
    } else if (key < heap[i]) {
      SiftUp(i, key);
    } else {
      SiftDown(i, key);
    }
  }

  void Remove(int32_t v) {
    assert(InRange(v));
    const int32_t i = place[v];
    if (i < 0) return;
    assert(Holds(i, v));
    const uint64_t last = heap.back();
    heap.pop_back();
    place[v] = -1;
    if (VertexOf(last) == v) return;
    if (last < heap[i]) {
      SiftUp(i, last);
    } else {
      SiftDown(i, last);
    }
  }

 private:
  // The float's bits turned so that unsigned order is numeric order (zeros
  // of both signs made one), above the vertex number.
  static uint64_t Key(int32_t v, float c) {
    if (c == 0.0f) c = 0.0f;
    uint32_t bits = std::bit_cast<uint32_t>(c);
    bits ^= (bits & 0x80000000u) ? 0xffffffffu : 0x80000000u;
    return (uint64_t{bits} << 32) | static_cast<uint32_t>(v);
  }
  static int32_t VertexOf(uint64_t key) { return static_cast<int32_t>(static_cast<uint32_t>(key)); }

  // v is one of the vertices the heap was reset for.
  bool InRange(int32_t v) const { return v >= 0 && static_cast<size_t>(v) < place.size(); }
  // Entry i exists and is v's: the place table and the heap agree.
  bool Holds(int32_t i, int32_t v) const {
    return static_cast<size_t>(i) < heap.size() && VertexOf(heap[i]) == v;
  }

  // Moves the hole at i up until key fits there, then fills it.
  void SiftUp(int32_t i, uint64_t key) {
    assert(i >= 0 && static_cast<size_t>(i) < heap.size() && InRange(VertexOf(key)));
    while (i > 0) {
      const int32_t parent = (i - 1) / 2;
      if (!(key < heap[parent])) break;
      heap[i] = heap[parent];
      place[VertexOf(heap[i])] = i;
      i = parent;
    }
    heap[i] = key;
    place[VertexOf(key)] = i;
  }

  // Moves the hole at i down until key fits there, then fills it.
  void SiftDown(int32_t i, uint64_t key) {
    const int32_t n = static_cast<int32_t>(heap.size());
    assert(i >= 0 && i < n && InRange(VertexOf(key)));
    for (;;) {
      int32_t child = 2 * i + 1;
      if (child >= n) break;
      if (child + 1 < n && heap[child + 1] < heap[child]) ++child;
      if (!(heap[child] < key)) break;
      heap[i] = heap[child];
      place[VertexOf(heap[i])] = i;
      i = child;
    }
    heap[i] = key;
    place[VertexOf(key)] = i;
  }
};

}  // namespace corvask

#endif  // COMPILER_LOD_COST_HEAP_H_
