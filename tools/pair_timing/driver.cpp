// Times two builds of the collapse order in turn on one benchmark mesh and
// prints each one's least and median time and their ratio b / a. Taking the
// two in turn, call by call, cancels the drift of a shared machine that
// timing one build after the other suffers. Which of the two goes first
// alternates from pair to pair, since the first call of a pair can fare
// differently from the second (on large meshes by up to 10%: the memory
// the one call gives back is what the next one takes): the ratio is the
// geometric mean of the median ratio with a first and the one with b first,
// and the bias of going second is printed beside it.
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
  const LodTestMesh mesh = grid ? MakeWavyGrid(big) : MakeBumpySphere(big);
  std::vector<double> a, b, aFirst, bFirst;  // aFirst, bFirst: b / a in the pairs each begins
  for (int call = 0; call < calls; ++call) {
    std::vector<int32_t> permutationA, mapA, permutationB, mapB;
    int32_t minA = 0, minB = 0;
    double timeA, timeB;
    if (call % 2 == 0) {
      timeA = TimeOne(RunOrder_a, mesh, permutationA, mapA, minA);
      timeB = TimeOne(RunOrder_b, mesh, permutationB, mapB, minB);
    } else {
      timeB = TimeOne(RunOrder_b, mesh, permutationB, mapB, minB);
      timeA = TimeOne(RunOrder_a, mesh, permutationA, mapA, minA);
    }
    if (permutationA != permutationB || mapA != mapB || minA != minB) {
      std::printf("the two builds give different orders\n");
      return 1;
    }
    a.push_back(timeA);
    b.push_back(timeB);
    (call % 2 == 0 ? aFirst : bFirst).push_back(timeB / timeA);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const double least[2] = {*std::min_element(a.begin(), a.end()), *std::min_element(b.begin(), b.end())};
  const double withAFirst = median(aFirst), withBFirst = bFirst.empty() ? withAFirst : median(bFirst);
  std::printf("a least %.3f median %.3f ms | b least %.3f median %.3f ms | b/a %.4f (a first %.4f, b first %.4f; "
              "going second x%.4f)\n",
              least[0], median(a), least[1], median(b), std::sqrt(withAFirst * withBFirst), withAFirst, withBFirst,
              std::sqrt(withAFirst / withBFirst));
  return 0;
}
