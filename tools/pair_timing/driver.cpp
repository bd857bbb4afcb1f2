// Times two builds of the collapse order in turn on one benchmark mesh and
// prints each one's least and median time and the median of the per-pair
// ratios b / a. Taking the two in turn, call by call, cancels the drift of
// a shared machine that timing one build after the other suffers.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/collapse_meshes.h"

using Order = void(const std::vector<common::Vec3>&, const std::vector<std::array<int32_t, 3>>&,
                   std::vector<int32_t>&, std::vector<int32_t>&, int32_t&);
Order RunOrder_a, RunOrder_b;

namespace {

double TimeOne(Order* order, const LodTestMesh& mesh, std::vector<int32_t>& permutation,
               std::vector<int32_t>& collapseMap, int32_t& minResolution) {
  const auto start = std::chrono::steady_clock::now();
  order(mesh.positions, mesh.triangles, permutation, collapseMap, minResolution);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// pair_driver CALLS [sphere|grid] [big]: the 4,094-vertex sphere or the
// 4,096-vertex grid of the benchmarks, or their 64k forms.
int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  const bool grid = argc > 2 && std::strcmp(argv[2], "grid") == 0;
  const bool big = argc > 3 && std::strcmp(argv[3], "big") == 0;
  const int side = big ? 256 : 64;
  const LodTestMesh mesh =
      grid ? MakeGrid(side, side, [](int x, int y) { return 1.5f * std::sin(x * 0.21f) * std::cos(y * 0.17f); })
           : (big ? MakeSphere(252, 260, 0.08f) : MakeSphere(62, 66, 0.08f));
  std::vector<double> a, b, ratio;
  for (int call = 0; call < calls; ++call) {
    std::vector<int32_t> permutationA, mapA, permutationB, mapB;
    int32_t minA = 0, minB = 0;
    a.push_back(TimeOne(RunOrder_a, mesh, permutationA, mapA, minA));
    b.push_back(TimeOne(RunOrder_b, mesh, permutationB, mapB, minB));
    if (permutationA != permutationB || mapA != mapB || minA != minB) {
      std::printf("the two builds give different orders\n");
      return 1;
    }
    ratio.push_back(b.back() / a.back());
  }
  for (std::vector<double>* v : {&a, &b, &ratio}) std::sort(v->begin(), v->end());
  const size_t n = ratio.size();
  std::printf("a least %.3f median %.3f ms | b least %.3f median %.3f ms | b/a median %.4f (quartiles %.4f %.4f)\n",
              a[0], a[n / 2], b[0], b[n / 2], ratio[n / 2], ratio[n / 4], ratio[3 * n / 4]);
  return 0;
}
