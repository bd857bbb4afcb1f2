/*
 * Builds and evaluates skinning batches. MakeSkinBatches stable-sorts the given vertex indices by
 * their weights' bone lists, groups runs with identical lists into batches, and packs each run's
 * offsets and weights into blocks of kLanes lanes, laid out weight by weight. SkinBatchPositions
 * walks the batches in the same order, advancing its data pointer past each batch's blocks, so
 * both functions must agree on that layout. For each weight it reads one bone transform and
 * applies it to every lane of every block of the batch.
 */
#include "compiler/model/skin_batches.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace corvask {

using namespace common;

namespace {

constexpr int kLanes = SkinBatches::kLanes;

// Four lanes as one value: the compiler runs each operation on every lane,
// as the same operation on each lane alone would.
typedef float Quad __attribute__((vector_size(4 * sizeof(float))));

inline Quad Load(const float* p) {
  Quad v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void Store(float* p, const Quad& v) { std::memcpy(p, &v, sizeof v); }

// Whether a sorts before b by weight count, then bone by bone.
bool SameBonesBefore(const SkinVertex& a, const SkinVertex& b) {
  // Fewer weights sort first. Equal counts compare the bone index of each weight in stored order,
  // so two vertices tie only when their bone lists match exactly.
  if (a.numWeights != b.numWeights) return a.numWeights < b.numWeights;
  for (int w = 0; w < a.numWeights; ++w) {
    if (a.weights[w].boneIndex != b.weights[w].boneIndex) return a.weights[w].boneIndex < b.weights[w].boneIndex;
  }
  return false;
}

bool SameBones(const SkinVertex& a, const SkinVertex& b) {
  return !SameBonesBefore(a, b) && !SameBonesBefore(b, a);
}

// Offsets and weights of up to kLanes vertices, the last one repeated into
// the lanes left over.
void AppendBlock(const SkeletalModel& model, const int32_t* vertices, int count, int numWeights,
                 std::vector<float>& data) {
  for (int w = 0; w < numWeights; ++w) {
    size_t base = data.size();
    // Each weight of a block takes 4 * kLanes floats: 32 when kLanes is 8.
    data.resize(base + 4 * kLanes);
    for (int lane = 0; lane < kLanes; ++lane) {
      // Lanes at or past count read vertices[count - 1]. For example, count 3 fills lanes 3 to 7
      // with the third vertex, so padding lanes still compute a real position.
      const BoneWeight& weight = model.vertices[vertices[std::min(lane, count - 1)]].weights[w];
      data[base + lane] = weight.offset.x;
      data[base + kLanes + lane] = weight.offset.y;
      data[base + 2 * kLanes + lane] = weight.offset.z;
      data[base + 3 * kLanes + lane] = weight.weight;
    }
  }
}

}  // namespace

SkinBatches MakeSkinBatches(const SkeletalModel& model, const std::vector<int32_t>& vertices) {
  std::vector<int32_t> order = vertices;
  // The sort is stable, so vertices with equal bone lists keep their given order inside a batch
  // and in the output lanes.
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    return SameBonesBefore(model.vertices[a], model.vertices[b]);
  });
  SkinBatches result;
  for (size_t start = 0; start < order.size();) {
    const SkinVertex& first = model.vertices[order[start]];
    size_t end = start + 1;
    while (end < order.size() && SameBones(model.vertices[order[end]], first)) ++end;
    SkinBatches::Batch batch;
    batch.numWeights = first.numWeights;
    for (int w = 0; w < first.numWeights; ++w) batch.bones[w] = first.weights[w].boneIndex;
    batch.firstBlock = result.numBlocks;
    for (size_t k = start; k < end; k += kLanes) {
      // Only the last block of a batch can be partial. A run of 19 vertices gives blocks of 8, 8
      // and 3.
      int count = static_cast<int>(std::min<size_t>(kLanes, end - k));
      AppendBlock(model, &order[k], count, first.numWeights, result.data);
      ++batch.numBlocks;
    }
    result.numBlocks += batch.numBlocks;
    result.batches.push_back(batch);
    start = end;
  }
  return result;
}

void SkinBatchPositions(const SkinBatches& batches, const std::vector<BoneTransform>& bones, float* x,
                        float* y, float* z) {
  const float* data = batches.data.data();
  for (const SkinBatches::Batch& batch : batches.batches) {
    // The batch's lanes in the output arrays serve as the sums of
    // SkinnedPosition, one per lane: +0, then one weight after the other,
    // each over all blocks of the batch with the bone's values at hand.
    const size_t first = static_cast<size_t>(batch.firstBlock) * kLanes;
    // This is the number of floats in one block of the batch. With 3 weights it is 96, and values
    // steps by it to reach the same weight in the next block.
    const size_t stride = static_cast<size_t>(batch.numWeights) * 4 * kLanes;
    for (int32_t block = 0; block < batch.numBlocks; ++block) {
      for (int q = 0; q < kLanes; ++q) {
        x[first + block * kLanes + q] = 0.0f;
        y[first + block * kLanes + q] = 0.0f;
        z[first + block * kLanes + q] = 0.0f;
      }
    }
    for (int w = 0; w < batch.numWeights; ++w) {
      assert(batch.bones[w] >= 0 && static_cast<size_t>(batch.bones[w]) < bones.size());
      const BoneTransform& t = bones[batch.bones[w]];
      const float xx = t.axisX.x, xy = t.axisX.y, xz = t.axisX.z;
      const float yx = t.axisY.x, yy = t.axisY.y, yz = t.axisY.z;
      const float zx = t.axisZ.x, zy = t.axisZ.y, zz = t.axisZ.z;
      const float ox = t.origin.x, oy = t.origin.y, oz = t.origin.z;
      // Weight w's group of 4 * kLanes floats sits at offset w * 4 * kLanes inside each block.
      const float* values = data + static_cast<size_t>(w) * 4 * kLanes;
      for (int32_t block = 0; block < batch.numBlocks; ++block, values += stride) {
        // One Quad covers four lanes, so a block of kLanes 8 takes two passes, at h = 0 and h = 4.
        for (int h = 0; h < kLanes; h += 4) {
          float* sx = x + first + block * kLanes + h;
          float* sy = y + first + block * kLanes + h;
          float* sz = z + first + block * kLanes + h;
          const Quad vx = Load(values + h), vy = Load(values + kLanes + h), vz = Load(values + 2 * kLanes + h);
          const Quad vw = Load(values + 3 * kLanes + h);
          // This is offset.x times axisX, plus offset.y times axisY, plus offset.z times axisZ,
          // then the origin, added in the same order as the scalar transposed product.
          const Quad px = vx * xx + vy * yx + vz * zx + ox;
          const Quad py = vx * xy + vy * yy + vz * zy + oy;
          const Quad pz = vx * xz + vy * yz + vz * zz + oz;
          // Each sum is reloaded and added to once per weight, in the same order as the per-vertex
          // loop.
          Store(sx, Load(sx) + px * vw);
          Store(sy, Load(sy) + py * vw);
          Store(sz, Load(sz) + pz * vw);
        }
      }
    }
    // After this, data points at the next batch's first block, which matches that batch's
    // firstBlock.
    data += stride * static_cast<size_t>(batch.numBlocks);
  }
}

}  // namespace corvask
