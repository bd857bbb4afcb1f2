#include "compiler/model/skin_batches.h"

#include <algorithm>
#include <cassert>

namespace {

constexpr int kLanes = SkinBatches::kLanes;

// Whether a sorts before b by weight count, then bone by bone.
bool SameBonesBefore(const SkinVertex& a, const SkinVertex& b) {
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
    data.resize(base + 4 * kLanes);
    for (int lane = 0; lane < kLanes; ++lane) {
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
    for (int32_t block = 0; block < batch.numBlocks; ++block) {
      // The sums of SkinnedPosition, one per lane, starting from +0.
      float sx[kLanes] = {}, sy[kLanes] = {}, sz[kLanes] = {};
      for (int w = 0; w < batch.numWeights; ++w) {
        assert(batch.bones[w] >= 0 && static_cast<size_t>(batch.bones[w]) < bones.size());
        const BoneTransform& t = bones[batch.bones[w]];
        const float* ox = data;
        const float* oy = data + kLanes;
        const float* oz = data + 2 * kLanes;
        const float* wt = data + 3 * kLanes;
        for (int q = 0; q < kLanes; ++q) {
          float px = ox[q] * t.axisX.x + oy[q] * t.axisY.x + oz[q] * t.axisZ.x + t.origin.x;
          float py = ox[q] * t.axisX.y + oy[q] * t.axisY.y + oz[q] * t.axisZ.y + t.origin.y;
          float pz = ox[q] * t.axisX.z + oy[q] * t.axisY.z + oz[q] * t.axisZ.z + t.origin.z;
          sx[q] += px * wt[q];
          sy[q] += py * wt[q];
          sz[q] += pz * wt[q];
        }
        data += 4 * kLanes;
      }
      size_t at = static_cast<size_t>(batch.firstBlock + block) * kLanes;
      for (int q = 0; q < kLanes; ++q) {
        x[at + q] = sx[q];
        y[at + q] = sy[q];
        z[at + q] = sz[q];
      }
    }
  }
}
