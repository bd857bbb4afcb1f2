// Batched skinning against the one-vertex form: every lane of every block
// holds, bit for bit, the position SkinnedPosition gives one of the vertices
// asked for, and every vertex asked for shows up.
#include "compiler/model/skin_batches.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <set>
#include <tuple>

#include "compiler/model/pose.h"

using namespace corvask;
using namespace common;

namespace {

using Bits = std::tuple<uint32_t, uint32_t, uint32_t>;

Bits BitsOf(float x, float y, float z) {
  return {std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y), std::bit_cast<uint32_t>(z)};
}

// Bones with uneven axes and origins, vertices of 0 to 5 weights on a few
// bones (so that batches of equal bones form, some larger than a block),
// with offsets and weights whose sums round differently in another order.
SkeletalModel RandomModel(std::mt19937& random, int numVertices) {
  std::uniform_real_distribution<float> value(-50.0f, 50.0f);
  std::uniform_int_distribution<int> bone(0, 3), count(0, 5);
  SkeletalModel model;
  model.numBones = 4;
  model.bones.resize(4);
  model.numFrames = 1;
  model.frames.resize(1);
  for (int b = 0; b < 4; ++b) {
    BoneTransform t;
    t.axisX = {value(random) / 50, value(random) / 50, value(random) / 50};
    t.axisY = {value(random) / 50, value(random) / 50, value(random) / 50};
    t.axisZ = {value(random) / 50, value(random) / 50, value(random) / 50};
    t.origin = {value(random), value(random), value(random)};
    model.frames[0].boneTransforms.push_back(t);
  }
  for (int v = 0; v < numVertices; ++v) {
    SkinVertex vertex;
    vertex.numWeights = count(random) / 2 == 0 ? count(random) : 2;
    for (int w = 0; w < vertex.numWeights; ++w) {
      vertex.weights[w].boneIndex = bone(random);
      vertex.weights[w].offset = {value(random), value(random), value(random)};
      vertex.weights[w].weight = value(random) / 37;
    }
    vertex.sourceIndex = v;
    model.vertices.push_back(vertex);
  }
  model.numVertices = numVertices;
  return model;
}

TEST(SkinBatchesTest, EveryLaneIsTheOneVertexPositionBitForBit) {
  std::mt19937 random(7);
  for (int numVertices : {1, 7, 8, 9, 100, 1000}) {
    SCOPED_TRACE(numVertices);
    SkeletalModel model = RandomModel(random, numVertices);
    // Every other vertex, and one of them twice.
    std::vector<int32_t> wanted;
    for (int v = 0; v < numVertices; v += 2) wanted.push_back(v);
    wanted.push_back(0);

    FramePose pose;
    ComputeFramePositions(model, 0, pose);
    std::multiset<Bits> expected, lanes;
    std::set<Bits> allowed;
    for (int32_t v : wanted) {
      const Vec3& p = pose.positions[v];
      expected.insert(BitsOf(p.x, p.y, p.z));
      allowed.insert(BitsOf(p.x, p.y, p.z));
    }

    SkinBatches batches = MakeSkinBatches(model, wanted);
    size_t count = static_cast<size_t>(batches.numBlocks) * SkinBatches::kLanes;
    std::vector<float> x(count), y(count), z(count);
    SkinBatchPositions(batches, model.frames[0].boneTransforms, x.data(), y.data(), z.data());
    for (size_t i = 0; i < count; ++i) {
      Bits lane = BitsOf(x[i], y[i], z[i]);
      EXPECT_TRUE(allowed.count(lane)) << "lane " << i << " holds no wanted vertex";
      lanes.insert(lane);
    }
    for (const Bits& p : allowed) {
      EXPECT_GE(lanes.count(p), 1u);
    }
    // Padding repeats vertices, so no lane count is below the wanted count.
    EXPECT_GE(lanes.size(), expected.size());
  }
}

TEST(SkinBatchesTest, VerticesWithoutWeightsSitAtTheOrigin) {
  SkeletalModel model;
  model.numBones = 1;
  model.frames.resize(1);
  model.frames[0].boneTransforms.resize(1);
  model.frames[0].boneTransforms[0].origin = {5, 6, 7};
  model.vertices.resize(3);
  model.numVertices = 3;
  SkinBatches batches = MakeSkinBatches(model, {0, 1, 2});
  ASSERT_EQ(batches.numBlocks, 1);
  std::vector<float> x(8, 1.0f), y(8, 1.0f), z(8, 1.0f);
  SkinBatchPositions(batches, model.frames[0].boneTransforms, x.data(), y.data(), z.data());
  for (int q = 0; q < 8; ++q) {
    EXPECT_EQ(std::bit_cast<uint32_t>(x[q]), 0u);  // +0, not -0
    EXPECT_EQ(std::bit_cast<uint32_t>(y[q]), 0u);
    EXPECT_EQ(std::bit_cast<uint32_t>(z[q]), 0u);
  }
}

}  // namespace
