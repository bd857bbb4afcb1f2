#include "compiler/stages/tags.h"

#include <vector>

#include "compiler/console.h"
#include "compiler/model/pose.h"

namespace corvask {

using namespace common;

namespace {

bool IsTagName(const char* name) { return StartsWithNoCase(name, "tag_"); }

bool IsOriginName(const char* name, const char* originName) { return CompareNoCase(name, originName) == 0; }

// The surface vertex at a position of the surface's corner list taken flat;
// positions beyond the corners the surface has read as surface vertex 0.
int FlatCorner(const Surface& surface, int position) {
  if (position < 0 || position >= 3 * surface.numTriangles) return 0;
  return surface.triangles[position / 3][position % 3];
}

// The three corners of the surface's first triangle, as surface vertices. A
// surface without triangles gives vertex 0 three times, so its marker has
// zero-length sides.
void FirstTriangle(const Surface& surface, int corners[3]) {
  for (int k = 0; k < 3; ++k) corners[k] = surface.numTriangles > 0 ? surface.triangles[0][k] : 0;
}

// Skinned positions, in the evaluated frame, of the model vertices behind
// the corners of the first triangle. Only these few vertices are skinned.
void CornerPositions(const SkeletalModel& model, const Surface& surface, const int corners[3],
                     const FramePose& pose, Vec3 positions[3]) {
  for (int k = 0; k < 3; ++k) {
    positions[k] =
        surface.numVertices > 0
            ? SkinnedPosition(model.vertices[surface.vertices[corners[k]].sourceIndex], pose)
            : Vec3{};
  }
}

int FindBone(const SkeletalModel& model, const char* name) {
  for (int b = 0; b < model.numBones; ++b) {
    if (CompareNoCase(model.bones[b].name, name) == 0) return b;
  }
  return -1;
}

// The bone of the heaviest weight over the corners' vertices, the first met
// on ties; -1 when no corner has a weight.
int HeaviestBone(const Surface& surface, const int corners[3]) {
  int parent = -1;
  float heaviest = 0.0f;
  if (surface.numVertices == 0) return parent;
  for (int k = 0; k < 3; ++k) {
    const SkinVertex& vertex = surface.vertices[corners[k]];
    for (int w = 0; w < vertex.numWeights; ++w) {
      if (parent < 0 || vertex.weights[w].weight > heaviest) {
        heaviest = vertex.weights[w].weight;
        parent = vertex.weights[w].boneIndex;
      }
    }
  }
  return parent;
}

// The parent of an existing tag bone: the first weight's bone of the
// surface vertex at the bone's number taken as a flat corner position.
void SetTagParent(SkeletalModel& model, const Surface& surface, int bone) {
  if (surface.numVertices > 0) {
    const SkinVertex& vertex = surface.vertices[FlatCorner(surface, bone)];
    model.bones[bone].parentIndex = vertex.weights[0].boneIndex;
  }
}

// Finds or creates the tag bone of a marker surface and sets its parent.
// known is the bone found in an earlier frame, or -1: names neither change
// nor move, and bones are only appended, so the search would find it again.
int TagBone(SkeletalModel& model, const Surface& surface, const int corners[3], int known) {
  int bone = known >= 0 ? known : FindBone(model, surface.name);
  if (bone < 0) return AddBone(model, HeaviestBone(surface, corners), surface.name);
  SetTagParent(model, surface, bone);
  return bone;
}

// Places the tag bone of a marker surface in a frame; tagBone keeps the
// bone from one frame to the next.
void PlaceTag(SkeletalModel& model, Surface& surface, int frame, const FramePose& pose, int& tagBone) {
  int corners[3];
  FirstTriangle(surface, corners);
  Vec3 positions[3];
  CornerPositions(model, surface, corners, pose, positions);

  int bone = TagBone(model, surface, corners, tagBone);
  tagBone = bone;
  BoneTransform& transform = model.frames[frame].boneTransforms[bone];
  if (!ComputeTagFromTri(positions[0], positions[1], positions[2], transform)) {
    Fatal("Cannot create Tag \"%s\"\n", surface.name);
  }
  // In the last frame the marker's vertices are re-expressed in the tag
  // bone's axes through the first weight of each corner.
  if (frame == model.numFrames - 1) {
    Mat3 axes = transform.Axes();
    for (int k = 0; k < 3; ++k) {
      SkinVertex& vertex = surface.vertices[corners[k]];
      vertex.weights[0].offset = MultiplyVector(axes, Subtract(positions[k], transform.origin));
    }
  }
}

void CheckOrigin(const SkeletalModel& model, const Surface& surface, const FramePose& pose) {
  int corners[3];
  FirstTriangle(surface, corners);
  Vec3 positions[3];
  CornerPositions(model, surface, corners, pose, positions);
  BoneTransform unused;
  if (!ComputeTagFromTri(positions[0], positions[1], positions[2], unused)) {
    Fatal("Cannot create Tag \"%s\"\n", surface.name);
  }
}

}  // namespace

int AddBone(SkeletalModel& model, int parent, const char* name) {
  Bone bone;
  bone.parentIndex = parent;
  bone.flags = 0;
  CopyName(bone.name, name);
  model.bones.push_back(bone);
  BoneTransform identity;
  identity.axisX = {1, 0, 0};
  identity.axisY = {0, 1, 0};
  identity.axisZ = {0, 0, 1};
  for (Frame& frame : model.frames) frame.boneTransforms.push_back(identity);
  int index = model.numBones++;
  Verbose("Created new bone %s.  Total bones %d.\n", name, model.numBones);
  return index;
}

void BuildTags(SkeletalModel& model, const char* originName) {
  for (int b = 0; b < model.numBones; ++b) {
    if (!IsTagName(model.bones[b].name)) continue;
    Tag tag;
    CopyName(tag.name, model.bones[b].name);
    tag.parentBone = model.bones[b].parentIndex;
    model.tags.push_back(tag);
    ++model.numTags;
  }

  // Frames are evaluated only when some surface is a marker.
  bool hasMarker = false;
  for (const Surface& surface : model.surfaces) {
    if (IsTagName(surface.name) || IsOriginName(surface.name, originName)) hasMarker = true;
  }
  if (!hasMarker) return;

  // The bones of each frame are taken before any tag bone of that frame is
  // placed, so every marker of a frame sees the same pose. Only the bones
  // that the markers' corners hang on are read; bones added for tags carry
  // no weights.
  std::vector<int32_t> used;
  std::vector<uint8_t> isUsed(model.numBones, 0);
  for (const Surface& surface : model.surfaces) {
    if (!IsTagName(surface.name) && !IsOriginName(surface.name, originName)) continue;
    if (surface.numVertices == 0) continue;
    int corners[3];
    FirstTriangle(surface, corners);
    for (int k = 0; k < 3; ++k) {
      const SkinVertex& vertex = model.vertices[surface.vertices[corners[k]].sourceIndex];
      for (int w = 0; w < vertex.numWeights; ++w) {
        int32_t bone = vertex.weights[w].boneIndex;
        if (bone >= 0 && bone < model.numBones && !isUsed[bone]) {
          isUsed[bone] = 1;
          used.push_back(bone);
        }
      }
    }
  }
  FramePose pose;
  std::vector<int> tagBones(model.surfaces.size(), -1);
  for (int f = 0; f < model.numFrames; ++f) {
    GetFrameBones(model, f, used, pose);
    for (size_t s = 0; s < model.surfaces.size(); ++s) {
      Surface& surface = model.surfaces[s];
      if (IsTagName(surface.name)) PlaceTag(model, surface, f, pose, tagBones[s]);
      if (IsOriginName(surface.name, originName)) CheckOrigin(model, surface, pose);
    }
  }
}

}  // namespace corvask
