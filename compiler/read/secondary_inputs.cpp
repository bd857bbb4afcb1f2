// The ignore file reader, the surface grab and the bone merge.
#include "compiler/read/secondary_inputs.h"

#include <vector>

#include "compiler/console.h"
#include "compiler/read/script.h"

namespace corvask {

using namespace common;

namespace {

// Two bones whose names are equal without regard to letter case would map
// to one position in the merge, losing a pose; such a model is refused.
void CheckDistinctBoneNames(const SkeletalModel& model) {
  for (int32_t i = 0; i < model.numBones; ++i) {
    for (int32_t j = i + 1; j < model.numBones; ++j) {
      if (CompareNoCase(model.bones[i].name, model.bones[j].name) == 0) {
        Fatal("Bones %d '%s' and %d '%s' of %s have the same name without regard to letter case, re-export.\n", i,
              model.bones[i].name, j, model.bones[j].name, model.name);
      }
    }
  }
}

}  // namespace

Container<TextString> ReadIgnoreFile(const std::string& path) {
  Container<TextString> names;
  Script script;
  script.LoadFile(path);
  while (script.MoreTokens(true)) names.Append(script.ReadToken(true));
  return names;
}

void GrabSurfaces(SkeletalModel& main, const SkeletalModel& secondary) {
  main.surfaces = secondary.surfaces;
  main.numSurfaces = secondary.numSurfaces;
  if (main.numTriangles != secondary.numTriangles) {
    Fatal("Base model has different number of faces than model %s, re-export.\n", main.name);
  }
  main.triangles = secondary.triangles;
  if (main.numVertices != secondary.numVertices) {
    Fatal("Base model has different number of verts than model %s, re-export.\n", main.name);
  }
}

void MergeBones(SkeletalModel& main, const SkeletalModel& secondary) {
  if (main.numBones != secondary.numBones) {
    Fatal("%s has different number of bones than %s, re-export.\n", secondary.name, main.name);
  }
  CheckDistinctBoneNames(secondary);
  CheckDistinctBoneNames(main);

  // boneMap[i]: the position in the bones file of the main model's bone i.
  std::vector<int32_t> boneMap(main.numBones);
  for (int32_t i = 0; i < main.numBones; ++i) {
    int32_t found = -1;
    for (int32_t j = 0; j < secondary.numBones && found < 0; ++j) {
      if (CompareNoCase(main.bones[i].name, secondary.bones[j].name) == 0) found = j;
    }
    if (found < 0) Fatal("Bone '%s' not found in source model.\n", main.bones[i].name);
    boneMap[i] = found;
  }

  main.bones = secondary.bones;
  for (SkinVertex& vertex : main.vertices) {
    for (int32_t w = 0; w < vertex.numWeights; ++w) {
      vertex.weights[w].boneIndex = boneMap[vertex.weights[w].boneIndex];
    }
  }
  std::vector<BoneTransform> poses;
  for (Frame& frame : main.frames) {
    poses = frame.boneTransforms;
    for (int32_t i = 0; i < main.numBones; ++i) frame.boneTransforms[boneMap[i]] = poses[i];
  }
}

}  // namespace corvask
