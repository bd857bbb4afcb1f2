/*
 * Reduces each model vertex's weights in place, one vertex at a time. ReduceWeights walks the
 * vertices in index order, and ReduceVertex normalises, merges, thresholds and caps the weights of
 * one vertex. A vertex that ends with no usable weight is marked in invalidVertexMarks at its
 * sourceIndex. WeightCounts sums the figures over all vertices for the single verbose summary
 * line.
 */
#include "compiler/stages/weight_reduction.h"

#include <cstdio>

#include "compiler/console.h"

namespace corvask {

using namespace common;

namespace {

// seen counts entries before merging, kept counts those written back, and merged counts duplicates
// folded into an earlier entry of the same bone. seen minus kept is reported as removed.
struct WeightCounts {
  int32_t seen = 0;
  int32_t kept = 0;
  int32_t merged = 0;
};

// Rewrites one vertex's weights; returns true when the vertex is left without
// usable weights.
bool ReduceVertex(SkinVertex& vertex, int index, int32_t maxBones, float threshold,
                  const char* modelName, WeightCounts& counts) {
  // A vertex whose weights are all zero, negative or NaN gets equal weights.
  int nonPositive = 0;
  for (int w = 0; w < vertex.numWeights; ++w) {
    if (!(vertex.weights[w].weight > 0.0f)) ++nonPositive;
  }
  if (nonPositive == vertex.numWeights) {
    std::printf("** No valid weights on vertex %d.  Setting to average weight.\n", index);
    // For example, three weights become 1/3 each. With no weights at all the loop does nothing,
    // and the fatal check below fires.
    for (int w = 0; w < vertex.numWeights; ++w) vertex.weights[w].weight = 1.0f / vertex.numWeights;
  }

  const int count = vertex.numWeights;
  BoneWeight copy[MAX_WEIGHTS];
  float sum = 0.0f;
  for (int w = 0; w < count; ++w) {
    copy[w] = vertex.weights[w];
    sum += copy[w].weight;
  }
  if (count == 0 || sum == 0.0f) Fatal("Vertex %i has no weights\n", index);
  // Normalising first makes the threshold compare fractions of the vertex total: weights 2 and 6
  // become 0.25 and 0.75.
  if (sum != 1.0f) {
    float inverse = 1.0f / sum;
    for (int w = 0; w < count; ++w) copy[w].weight *= inverse;
  }

  counts.seen += count;
  vertex.numWeights = 0;
  float keptSum = 0.0f;
  for (int k = 0; k < count; ++k) {
    if (copy[k].boneIndex == -1) continue;  // merged into an earlier entry
    float total = copy[k].weight;
    Vec3 weighted = Scale(copy[k].offset, copy[k].weight);
    // Later entries of the same bone are folded in. Their weights add, and the offset becomes the
    // weight-averaged offset: offsets 0 and 2 at weight 0.25 each give a total of 0.5 and an
    // offset of 1.
    for (int l = k + 1; l < count; ++l) {
      if (copy[l].boneIndex != copy[k].boneIndex) continue;
      total += copy[l].weight;
      weighted = Add(weighted, Scale(copy[l].offset, copy[l].weight));
      copy[l] = BoneWeight{-1, Vec3{}, 0.0f};
      ++counts.merged;
    }
    // The threshold applies to the merged total, so two 0.05 entries of one bone pass a 0.08
    // threshold together.
    if (total == 0.0f || !(total > threshold)) continue;
    BoneWeight& kept = vertex.weights[vertex.numWeights++];
    kept.boneIndex = copy[k].boneIndex;
    kept.offset = {weighted.x / total, weighted.y / total, weighted.z / total};
    kept.weight = total;
    ++counts.kept;
    keptSum += total;
    // Tested after the append, so a maximum below 1 still keeps one weight.
    if (vertex.numWeights >= maxBones) break;
  }

  bool invalid = false;
  if (!(keptSum > 0.0f)) {
    std::printf(
        "Invalid totalweight %.2f on vertex %d when reducing number of blended bones, on model "
        "%s\n",
        keptSum, index, modelName);
    invalid = true;
  }
  if (vertex.numWeights < 1) {
    std::printf("No bones on vertex %d when reducing number of blended bones, on model %s.\n",
                index, modelName);
    invalid = true;
  }
  if (!invalid) {
    // Dropped weights leave a sum below one, so the kept weights are scaled back up: kept 0.5 and
    // 0.3 become 0.625 and 0.375.
    for (int w = 0; w < vertex.numWeights; ++w) vertex.weights[w].weight /= keptSum;
  }
  return invalid;
}

}  // namespace

void ReduceWeights(SkeletalModel& model, int32_t maxBones, float threshold) {
  // The marks are only ever grown, never shrunk, so marks set before this call survive.
  if (model.invalidVertexMarks.size() < static_cast<size_t>(model.numVertices)) {
    model.invalidVertexMarks.resize(model.numVertices, 0);
  }
  WeightCounts counts;
  for (int i = 0; i < model.numVertices; ++i) {
    SkinVertex& vertex = model.vertices[i];
    if (ReduceVertex(vertex, i, maxBones, threshold, model.name, counts)) {
      model.invalidVertexMarks[vertex.sourceIndex] = 1;
    }
  }
  Verbose("removed %d weights, %d remain.  merged %d weights.\n", counts.seen - counts.kept,
          counts.kept, counts.merged);
}

}  // namespace corvask
