#include "compiler/stages/bone_pruning.h"

#include <cassert>
#include <vector>

#include "compiler/console.h"

namespace corvask {

namespace {

enum Mark : uint8_t { kUnmarked, kOnChain, kKept };

// Marks a bone and every ancestor as kept. The chain is walked up to the
// first kept bone or root, then marked top down, so a long hierarchy needs no
// recursion and a chain that comes back on itself is caught.
void KeepBone(const SkeletalModel& model, int bone, std::vector<uint8_t>& marks,
              std::vector<int>& chain) {
  chain.clear();
  for (int b = bone; b >= 0 && marks[b] != kKept; b = model.bones[b].parentIndex) {
    const Bone& record = model.bones[b];
    if (record.parentIndex == b) {
      Fatal(
          "Bone %d (%s) is it's own parent.\n       Make sure this object has a physique modifier "
          "in 3dsMAX\n",
          b, record.name);
    }
    if (marks[b] == kOnChain) {
      Fatal("Bone %d (%s) is its own ancestor: its parent chain loops.\n", b, record.name);
    }
    if (record.parentIndex >= model.numBones) {
      Fatal("Bone %d (%s) has parent %d, but the model has %d bones.\n", b, record.name,
            record.parentIndex, model.numBones);
    }
    marks[b] = kOnChain;
    chain.push_back(b);
  }
  for (int b : chain) marks[b] = kKept;
}

int NewIndex(const std::vector<int>& newIndex, int oldIndex) {
  if (oldIndex < 0 || oldIndex >= static_cast<int>(newIndex.size())) return oldIndex;
  return newIndex[oldIndex];
}

void RenumberWeights(SkinVertex& vertex, const std::vector<int>& newIndex) {
  for (int w = 0; w < vertex.numWeights; ++w) {
    vertex.weights[w].boneIndex = NewIndex(newIndex, vertex.weights[w].boneIndex);
  }
}

}  // namespace

void PruneBones(SkeletalModel& model, const char* originName, bool ignoreFlags) {
  const int oldCount = model.numBones;
  std::vector<uint8_t> marks(oldCount, kUnmarked);
  std::vector<int> chain;

  for (const Surface& surface : model.surfaces) {
    for (const SkinVertex& vertex : surface.vertices) {
      for (int w = 0; w < vertex.numWeights; ++w) {
        KeepBone(model, vertex.weights[w].boneIndex, marks, chain);
      }
    }
  }
  if (!ignoreFlags) {
    for (int b = 0; b < oldCount; ++b) {
      const char* name = model.bones[b].name;
      if (CompareNoCase(name, originName) == 0 || StartsWithNoCase(name, "tag_")) {
        KeepBone(model, b, marks, chain);
      }
    }
  }

  // Removed bones map to 0. A kept bone's new index never exceeds its old
  // one, so moving each kept bone down in ascending order overwrites only
  // slots already read, and the lists compact in place. Parents are renumbered
  // through newIndex, not through the moved records, so their order does not
  // matter.
  std::vector<int> newIndex(oldCount, 0);
  int kept = 0;
  for (int b = 0; b < oldCount; ++b) {
    if (marks[b] != kKept) {
      Verbose("Bone #%d (%s) unused.\n", b, model.bones[b].name);
      continue;
    }
    newIndex[b] = kept++;
  }

  for (SkinVertex& vertex : model.vertices) RenumberWeights(vertex, newIndex);
  // With no bone kept (a model whose vertices lie in no surface) there is no
  // bone 0 for those vertices to point at: they lose their weights and sit at
  // the origin, which nothing reads.
  if (kept == 0) {
    for (SkinVertex& vertex : model.vertices) vertex.numWeights = 0;
  }
  for (Surface& surface : model.surfaces) {
    for (SkinVertex& vertex : surface.vertices) RenumberWeights(vertex, newIndex);
  }
  // A tag without parent keeps -1.
  for (Tag& tag : model.tags) tag.parentBone = NewIndex(newIndex, tag.parentBone);

  for (int b = 0; b < oldCount; ++b) {
    if (marks[b] != kKept) continue;
    assert(newIndex[b] <= b);
    Bone bone = model.bones[b];
    if (bone.parentIndex >= 0) bone.parentIndex = newIndex[bone.parentIndex];
    model.bones[newIndex[b]] = bone;
    for (Frame& frame : model.frames) {
      frame.boneTransforms[newIndex[b]] = frame.boneTransforms[b];
    }
  }
  model.bones.resize(kept);
  for (Frame& frame : model.frames) frame.boneTransforms.resize(kept);

  Verbose("removed %d bones, %d remain\n", oldCount - kept, kept);
  model.numBones = kept;
}

}  // namespace corvask
