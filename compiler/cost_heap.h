// CostHeap: a binary min-heap of vertex numbers ordered by (cost, number),
// which tracks each vertex's place so that a vertex can be re-keyed or taken
// out in O(log n). The collapse order keeps its candidate vertices in it.
#ifndef COMPILER_COST_HEAP_H_
#define COMPILER_COST_HEAP_H_

#include <cstdint>
#include <utility>
#include <vector>

struct CostHeap {
  std::vector<int32_t> heap;   // vertex numbers, heap[0] the least
  std::vector<int32_t> place;  // per vertex: index in heap, or -1
  std::vector<float> cost;     // per vertex: its key while in the heap

  // Empties the heap for vertices 0 .. n - 1.
  void Reset(int32_t n) {
    heap.clear();
    place.assign(n, -1);
    cost.assign(n, 0.0f);
  }

  bool Empty() const { return heap.empty(); }
  bool Contains(int32_t v) const { return place[v] >= 0; }
  // The vertex of least cost, the lowest number among equal costs; -1 when
  // empty.
  int32_t Top() const { return heap.empty() ? -1 : heap[0]; }

  // Inserts v, or moves it to its place under a new cost.
  void Set(int32_t v, float c) {
    cost[v] = c;
    if (place[v] < 0) {
      place[v] = static_cast<int32_t>(heap.size());
      heap.push_back(v);
    }
    SiftUp(place[v]);
    SiftDown(place[v]);
  }

  void Remove(int32_t v) {
    int32_t i = place[v];
    if (i < 0) return;
    int32_t last = heap.back();
    heap.pop_back();
    place[v] = -1;
    if (last == v) return;
    heap[i] = last;
    place[last] = i;
    SiftUp(i);
    SiftDown(place[last]);
  }

 private:
  bool Less(int32_t a, int32_t b) const {
    if (cost[a] != cost[b]) return cost[a] < cost[b];
    return a < b;
  }

  void SiftUp(int32_t i) {
    int32_t v = heap[i];
    while (i > 0) {
      int32_t parent = (i - 1) / 2;
      if (!Less(v, heap[parent])) break;
      heap[i] = heap[parent];
      place[heap[i]] = i;
      i = parent;
    }
    heap[i] = v;
    place[v] = i;
  }

  void SiftDown(int32_t i) {
    const int32_t n = static_cast<int32_t>(heap.size());
    int32_t v = heap[i];
    for (;;) {
      int32_t child = 2 * i + 1;
      if (child >= n) break;
      if (child + 1 < n && Less(heap[child + 1], heap[child])) ++child;
      if (!Less(heap[child], v)) break;
      heap[i] = heap[child];
      place[heap[i]] = i;
      i = child;
    }
    heap[i] = v;
    place[v] = i;
  }
};

#endif  // COMPILER_COST_HEAP_H_
