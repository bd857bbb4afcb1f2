/*
 * Checks ReduceWeights(model, maxBones, threshold) on models of one or a few vertices. The weights
 * are rescaled to sum 1, weights on the same bone are merged, those at or below the threshold are
 * dropped, at most maxBones are kept in list order with at least one kept, and what remains is
 * renormalised. All-zero weights become an even average. A vertex left with nothing is emptied and
 * marked invalid. A vertex with no weights, or with weights summing to zero, is fatal.
 */
#include "compiler/stages/weight_reduction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "compiler/console.h"
#include "tests/model_builder.h"
#include "tests/test_support.h"

using namespace corvask;
using namespace common;

namespace {

// One weight as a test writes it: the bone index, the weight and the offset from that bone.
struct In {
  int bone;
  float weight;
  Vec3 offset;
};

// A model with one vertex carrying the given weights.
SkeletalModel OneVertex(const std::vector<In>& weights) {
  SkeletalModel model = MakeModel(16, 1);
  int v = AddVertex(model, {0, 0, 0});
  SkinVertex& vertex = model.vertices[v];
  vertex.numWeights = static_cast<int>(weights.size());
  for (size_t i = 0; i < weights.size(); ++i) {
    vertex.weights[i].boneIndex = weights[i].bone;
    vertex.weights[i].weight = weights[i].weight;
    vertex.weights[i].offset = weights[i].offset;
  }
  return model;
}

class WeightReductionTest : public CompilerTest {};

TEST_F(WeightReductionTest, KeepsMergesDropsAndRenormalises) {
  struct Case {
    const char* what;
    std::vector<In> in;
    int maxBones;
    float threshold;
    std::vector<In> out;
  };
  // Rescaled: 2, 1 and 1 sum to 4, giving 0.5, 0.25 and 0.25. The threshold 0.3 then drops both
  // 0.25s, and 0.5 renormalises to 1; unscaled, the two weights of 1 would have passed. Merged:
  // 0.25 and 0.75 on bone 3 give 1 at the weighted offset 0.25·0 + 0.75·4 = 3, and bone 1's 0 is
  // dropped.
  const Case cases[] = {
      {"sum one, unchanged", {{0, 0.5f, {1, 0, 0}}, {1, 0.25f, {}}, {2, 0.25f, {}}}, 8, 0.01f,
       {{0, 0.5f, {1, 0, 0}}, {1, 0.25f, {}}, {2, 0.25f, {}}}},
      {"rescaled before the threshold", {{0, 2, {}}, {1, 1, {}}, {2, 1, {}}}, 8, 0.3f,
       {{0, 1.0f, {}}}},
      {"same bone merged in place of the first",
       {{3, 0.25f, {0, 0, 0}}, {1, 0.0f, {}}, {3, 0.75f, {4, 0, 0}}}, 8, 0.01f,
       {{3, 1.0f, {3, 0, 0}}}},
      {"weight equal to the threshold removed", {{0, 0.75f, {}}, {1, 0.25f, {}}}, 8, 0.25f,
       {{0, 1.0f, {}}}},
      {"maxbones 2 keeps the first two, not the heaviest",
       {{0, 0.125f, {}}, {1, 0.375f, {}}, {2, 0.5f, {}}}, 2, 0.01f,
       {{0, 0.25f, {}}, {1, 0.75f, {}}}},
      {"maxbones 0 keeps one", {{0, 0.005f, {}}, {1, 0.4f, {}}, {2, 0.595f, {}}}, 0, 0.01f,
       {{1, 1.0f, {}}}},
      {"all zero weights averaged", {{0, 0, {}}, {1, 0, {}}, {2, 0, {}}, {3, 0, {}}}, 8, 0.01f,
       {{0, 0.25f, {}}, {1, 0.25f, {}}, {2, 0.25f, {}}, {3, 0.25f, {}}}},
  };
  // maxbones 2: bones 0 and 1 keep 0.125 and 0.375, which renormalise to 0.25 and 0.75. maxbones
  // 0: 0.005 falls below 0.01, and the first weight left, on bone 1, takes all the weight.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SkeletalModel model = OneVertex(c.in);
    // The output is captured only to keep it out of the test log.
    CaptureOutput([&] { ReduceWeights(model, c.maxBones, c.threshold); });
    const SkinVertex& vertex = model.vertices[0];
    ASSERT_EQ(vertex.numWeights, static_cast<int>(c.out.size()));
    for (size_t i = 0; i < c.out.size(); ++i) {
      EXPECT_EQ(vertex.weights[i].boneIndex, c.out[i].bone);
      EXPECT_FLOAT_EQ(vertex.weights[i].weight, c.out[i].weight);
      EXPECT_EQ(vertex.weights[i].offset, c.out[i].offset);
    }
    // None of these cases leaves a vertex invalid.
    EXPECT_EQ(model.invalidVertexMarks[0], 0);
  }
}

TEST_F(WeightReductionTest, MessagesAndStatistics) {
  VerboseOutput verbose(true);
  // Vertex 0: averaged; vertex 1: two weights of bone 0 merged; vertex 2:
  // one weight dropped.
  SkeletalModel model = OneVertex({{0, 0, {}}, {1, -1, {}}});
  AddVertex(model, {});
  model.vertices[1].numWeights = 2;
  model.vertices[1].weights[1] = model.vertices[1].weights[0];
  AddVertex(model, {});
  model.vertices[2].numWeights = 2;
  model.vertices[2].weights[1] = {1, {}, 0.001f};

  std::string out = CaptureOutput([&] { ReduceWeights(model, 8, 0.01f); });

  // Vertex 0 has no weight above zero (0 and -1), so both get 0.5. In all, 2+2+2 weights go in and
  // 2+1+1 remain. "removed 2" therefore counts the weight merged on vertex 1 as well as vertex 2's
  // dropped 0.001.
  EXPECT_EQ(out,
            "** No valid weights on vertex 0.  Setting to average weight.\n"
            "removed 2 weights, 4 remain.  merged 1 weights.\n");
}

TEST_F(WeightReductionTest, NothingAboveTheThresholdMarksTheVertexInvalid) {
  // Fifteen even weights of 1/15, about 0.067, all fall under 0.1. The total left is 0, so the
  // vertex ends with no weights and mark 1.
  std::vector<In> fifteen(15, In{0, 1.0f / 15, {1, 1, 1}});
  for (int i = 0; i < 15; ++i) fifteen[i].bone = i;
  SkeletalModel model = OneVertex(fifteen);
  AddVertex(model, {});  // a healthy vertex after it stays valid

  std::string out = CaptureOutput([&] { ReduceWeights(model, 8, 0.1f); });

  EXPECT_EQ(out,
            "Invalid totalweight 0.00 on vertex 0 when reducing number of blended bones, on model "
            "test.skl\n"
            "No bones on vertex 0 when reducing number of blended bones, on model test.skl.\n");
  EXPECT_EQ(model.invalidVertexMarks[0], 1);
  EXPECT_EQ(model.vertices[0].numWeights, 0);
  EXPECT_EQ(model.invalidVertexMarks[1], 0);
}

TEST_F(WeightReductionTest, NaNWeightsNeverPassAndNeverCrash) {
  // A sum that includes NaN is NaN, so no weight passes. The vertex ends empty and marked invalid,
  // with no fatal error.
  SkeletalModel model = OneVertex({{0, 0.5f, {}}, {1, std::nanf(""), {}}});
  CaptureOutput([&] { ReduceWeights(model, 8, 0.01f); });
  EXPECT_EQ(model.vertices[0].numWeights, 0);
  EXPECT_EQ(model.invalidVertexMarks[0], 1);
}

TEST_F(WeightReductionTest, VertexWithoutWeightsIsFatal) {
  // One empty list and one whose weights cancel to a zero sum. Vertex 0 is valid, so the message
  // must name vertex 1.
  const std::vector<In> cases[] = {{}, {{0, 0.5f, {}}, {1, -0.5f, {}}}};
  for (const std::vector<In>& weights : cases) {
    SkeletalModel model = OneVertex({{0, 1, {}}});
    AddVertex(model, {});
    model.vertices[1].numWeights = static_cast<int>(weights.size());
    for (size_t i = 0; i < weights.size(); ++i) {
      model.vertices[1].weights[i] = {weights[i].bone, {}, weights[i].weight};
    }
    EXPECT_EQ(FatalMessage([&] { CaptureOutput([&] { ReduceWeights(model, 8, 0.01f); }); }),
              "Vertex 1 has no weights\n");
  }
}

}  // namespace
