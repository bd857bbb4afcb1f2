// CostHeap: a min-heap of vertex numbers ordered by (cost, number), which
// tracks each vertex's place so that a vertex can be re-keyed or taken out
// in O(log n). The collapse order keeps its candidate vertices in it.
#ifndef COMPILER_LOD_COST_HEAP_H_
#define COMPILER_LOD_COST_HEAP_H_

#include <bit>
#include <cassert>
#include <cstdint>
#include <span>
#include <vector>

#include "compiler/lod/line_aligned_allocator.h"

namespace corvask {

struct CostHeap {
  // Each entry has up to kArity children, kArity * i + 1 ... kArity * i +
  // kArity, which fill exactly one cache line: the heap is a third as deep
  // as a binary one, a step down reads one line, and the least child is
  // picked by comparisons without branches. Keys are unique, so the top and
  // every answer are the same whatever the arity.
  static constexpr int32_t kArity = 8;
  // Entry i lives in slots[kPad + i]: the slots start on a line, so every
  // group of children starts on one too.
  static constexpr int32_t kPad = kArity - 1;

  // Each entry holds its whole key, (cost, number) packed into one integer
  // that orders the same way, so that a comparison is a single one and
  // reads nothing else.
  std::vector<uint64_t, LineAlignedAllocator<uint64_t>> slots;  // kPad unused, then the entries
  std::vector<int32_t> place;  // per vertex: index of its entry, or -1

  // Empties the heap for vertices 0 .. n - 1.
  void Reset(int32_t n) {
    slots.assign(kPad, 0);
    place.assign(n, -1);
  }

  // Empties the heap for vertices 0 .. n - 1 and files vertices[i] under
  // costs[i] for every i, in one go (each vertex at most once, no cost not a
  // number).
  void Build(int32_t n, std::span<const int32_t> vertices, std::span<const float> costs) {
    assert(vertices.size() == costs.size());
    Reset(n);
    const int32_t count = static_cast<int32_t>(vertices.size());
    slots.resize(kPad + vertices.size());
    uint64_t* h = Entries();
    for (int32_t i = 0; i < count; ++i) {
      assert(InRange(vertices[i]) && place[vertices[i]] < 0);
      assert(costs[i] == costs[i]);
      h[i] = Key(vertices[i], costs[i]);
      place[vertices[i]] = i;
    }
    // Bottom up: each entry with children sinks into the heaps already
    // made below it, the last such entry first.
    if (count > 1) {
      for (int32_t i = (count - 2) / kArity; i >= 0; --i) SiftDown(i, h[i]);
    }
  }

  bool Empty() const { return Size() == 0; }
  bool Contains(int32_t v) const {
    assert(InRange(v));
    return place[v] >= 0;
  }
  // The vertex of least cost, the lowest number among equal costs; -1 when
  // empty.
  int32_t Top() const {
    if (Empty()) return -1;
    assert(place[VertexOf(Entries()[0])] == 0);
    return VertexOf(Entries()[0]);
  }

  // The vertex that comes to the top once the top has gone, as far as the
  // heap stands now (the least child of the top); -1 when there is none.
  int32_t RunnerUp() const {
    const int32_t n = Size();
    if (n < 2) return -1;
    const uint64_t* h = Entries();
    return VertexOf(h[LeastChild(h, 1, n)]);
  }

  // Inserts v, or moves it to its place under a new cost (not a number is
  // not allowed).
  void Set(int32_t v, float c) {
    assert(InRange(v));
    assert(c == c);
    const uint64_t key = Key(v, c);
    int32_t i = place[v];
    assert(i < 0 || Holds(i, v));
    if (i < 0) {
      i = Size();
      slots.push_back(key);
      SiftUp(i, key);
    } else if (key < Entries()[i]) {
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
    const uint64_t last = slots.back();
    slots.pop_back();
    place[v] = -1;
    if (VertexOf(last) == v) return;
    if (last < Entries()[i]) {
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

  int32_t Size() const { return static_cast<int32_t>(slots.size()) - kPad; }
  const uint64_t* Entries() const { return slots.data() + kPad; }
  uint64_t* Entries() { return slots.data() + kPad; }

  // v is one of the vertices the heap was reset for.
  bool InRange(int32_t v) const { return v >= 0 && static_cast<size_t>(v) < place.size(); }
  // Entry i exists and is v's: the place table and the heap agree.
  bool Holds(int32_t i, int32_t v) const { return i < Size() && VertexOf(Entries()[i]) == v; }

  // Of keys a (at index ia) and b (at ib): the index of the lesser; least
  // gets the lesser key.
  static int32_t Lesser(uint64_t a, int32_t ia, uint64_t b, int32_t ib, uint64_t& least) {
    const bool second = b < a;
    least = second ? b : a;
    return second ? ib : ia;
  }

  // The index of the least of the children first ... of an entry, of which
  // n entries exist (first < n).
  static int32_t LeastChild(const uint64_t* h, int32_t first, int32_t n) {
    static_assert(kArity == 8, "the full group is compared as a tournament of eight");
    if (first + kArity <= n) {
      // A tournament: three rounds of comparisons that do not wait on one
      // another, rather than seven in a row.
      const uint64_t* g = h + first;
      uint64_t k01, k23, k45, k67, k03, k47, least;
      const int32_t i01 = Lesser(g[0], 0, g[1], 1, k01);
      const int32_t i23 = Lesser(g[2], 2, g[3], 3, k23);
      const int32_t i45 = Lesser(g[4], 4, g[5], 5, k45);
      const int32_t i67 = Lesser(g[6], 6, g[7], 7, k67);
      const int32_t i03 = Lesser(k01, i01, k23, i23, k03);
      const int32_t i47 = Lesser(k45, i45, k67, i67, k47);
      return first + Lesser(k03, i03, k47, i47, least);
    }
    int32_t best = first;
    uint64_t least = h[first];
    for (int32_t c = first + 1; c < n; ++c) best = Lesser(least, best, h[c], c, least);
    return best;
  }

  // Moves the hole at i up until key fits there, then fills it.
  void SiftUp(int32_t i, uint64_t key) {
    assert(i >= 0 && i < Size() && InRange(VertexOf(key)));
    uint64_t* h = Entries();
    while (i > 0) {
      const int32_t parent = (i - 1) / kArity;
      const uint64_t above = h[parent];
      if (!(key < above)) break;
      h[i] = above;
      place[VertexOf(above)] = i;
      i = parent;
    }
    h[i] = key;
    place[VertexOf(key)] = i;
  }

  // Moves the hole at i down until key fits there, then fills it.
  void SiftDown(int32_t i, uint64_t key) {
    const int32_t n = Size();
    assert(i >= 0 && i < n && InRange(VertexOf(key)));
    uint64_t* h = Entries();
    for (;;) {
      const int32_t first = kArity * i + 1;
      if (first >= n) break;
      const int32_t child = LeastChild(h, first, n);
      const uint64_t below = h[child];
      if (!(below < key)) break;
      h[i] = below;
      place[VertexOf(below)] = i;
      i = child;
    }
    h[i] = key;
    place[VertexOf(key)] = i;
  }
};

}  // namespace corvask

#endif  // COMPILER_LOD_COST_HEAP_H_
