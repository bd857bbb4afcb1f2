// Skinning many vertices of one frame at once. Vertices whose weights name
// the same bones in the same order form a batch; within a batch every lane
// of a block runs the same operations as SkinnedPosition, in the same order,
// on its own vertex, so each position comes out bit for bit the same while
// the compiler turns the lanes into vector code.
#ifndef COMPILER_MODEL_SKIN_BATCHES_H_
#define COMPILER_MODEL_SKIN_BATCHES_H_

#include <cstdint>
#include <vector>

#include "compiler/model/skeletal_model.h"

namespace corvask {

struct SkinBatches {
  static constexpr int kLanes = 8;  // vertices per block

  struct Batch {
    int32_t numWeights = 0;
    int32_t bones[MAX_WEIGHTS] = {};  // the bone of each weight, in stored order
    int32_t firstBlock = 0;
    int32_t numBlocks = 0;
  };

  std::vector<Batch> batches;
  // Per block, per weight: kLanes offsets x, then y, then z, then weights.
  std::vector<float> data;
  int32_t numBlocks = 0;
};

// Batches of the given model vertices. A batch's last block is filled up
// with copies of its last vertex, so every lane holds the position of one of
// the given vertices.
SkinBatches MakeSkinBatches(const SkeletalModel& model, const std::vector<int32_t>& vertices);

// The skinned positions in a frame, given its bone transforms, of every lane
// of every block in block order: x, y and z each get numBlocks * kLanes
// values.
void SkinBatchPositions(const SkinBatches& batches, const std::vector<common::BoneTransform>& bones, float* x,
                        float* y, float* z);

}  // namespace corvask

#endif  // COMPILER_MODEL_SKIN_BATCHES_H_
