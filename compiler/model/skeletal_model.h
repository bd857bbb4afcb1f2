// SkeletalModel: the in-memory character that every stage rewrites in
// place. Counts are kept beside their arrays; each array holds exactly its
// count of entries, except that the model's triangle list is released by
// surface building while numTriangles keeps its value.
#ifndef COMPILER_MODEL_SKELETAL_MODEL_H_
#define COMPILER_MODEL_SKELETAL_MODEL_H_

#include <array>
#include <cstdint>
#include <vector>

#include "common/container.h"
#include "common/text_string.h"
#include "common/vec_math.h"

namespace corvask {

constexpr int MAX_BONES = 256;             // bones in a model as read
constexpr int MAX_VERTICES = 4096;         // vertices in a model
constexpr int MAX_SURFACE_TRIANGLES = 8192;
constexpr int MAX_SURFACE_VERTICES = 4096;
constexpr int MAX_WEIGHTS = 16;            // room per vertex; 15 as read
constexpr int NAME_SIZE = 64;              // name fields: 63 characters

enum BoneFlags : int32_t {
  LegBoneFlag = 1,
  TorsoBoneFlag = 2,
};

struct BoneWeight {
  int32_t boneIndex = 0;
  common::Vec3 offset;  // the vertex position in the bone's frame
  float weight = 0;
};

struct SkinVertex {
  int32_t numWeights = 0;
  BoneWeight weights[MAX_WEIGHTS];
  common::Vec3 normal;
  int32_t sourceIndex = 0;  // position in the model's vertex list
  float texCoord[2] = {0, 0};
};

struct TriangleCorner {
  int32_t vertexIndex = 0;
  float texCoord[2] = {0, 0};
};

struct Triangle {
  int32_t materialNumber = 0;
  TriangleCorner corners[3];
};

struct Bone {
  int32_t parentIndex = -1;
  int32_t flags = 0;
  float torsoWeight = 0;  // read only when TorsoBoneFlag is set
  char name[NAME_SIZE] = {};
};

struct Frame {
  std::vector<common::BoneTransform> boneTransforms;  // numBones entries
  common::Vec3 boundsMin, boundsMax;
  float radius = 0;
};

struct Tag {
  char name[NAME_SIZE] = {};
  int32_t parentBone = 0;
};

struct Surface {
  int32_t materialNumber = 0;
  char name[NAME_SIZE] = {};
  int32_t numTriangles = 0;
  int32_t numVertices = 0;
  int32_t minLodVertices = 0;
  std::vector<int32_t> collapseMap;               // numVertices entries
  std::vector<std::array<int32_t, 3>> triangles;  // numTriangles entries
  std::vector<SkinVertex> vertices;               // numVertices entries
};

struct SkeletalModel {
  common::Container<common::TextString> ignoreList;  // survives clearing and reloading
  char name[NAME_SIZE] = {};
  float frameRate = 0;
  int32_t numVertices = 0;
  int32_t numTriangles = 0;
  int32_t numBones = 0;
  int32_t numFrames = 0;
  int32_t numSurfaces = 0;
  int32_t numTags = 0;
  int32_t torsoParent = 0;
  int32_t pelvisBone = 0;
  int32_t lodFrame = 0;
  float lodScale = 0;
  float lodBias = 0;
  int32_t isBodyModel = 0;
  std::vector<SkinVertex> vertices;
  std::vector<Triangle> triangles;
  std::vector<Frame> frames;
  std::vector<Bone> bones;
  std::vector<Surface> surfaces;
  std::vector<Tag> tags;
  // One byte per model vertex, indexed by sourceIndex: non-zero when weight
  // reduction left the vertex without usable weights.
  std::vector<uint8_t> invalidVertexMarks;
};

// Releases every array and sets every field except the ignore list back to
// zero or empty.
void ClearModel(SkeletalModel& model);

// True when name is non-empty and equals an ignore-list entry without regard
// to ASCII letter case.
bool IsIgnored(const SkeletalModel& model, const char* name);

// Copies text into a name field, keeping at most 63 characters and zeroing
// the rest of the field.
void CopyName(char (&field)[NAME_SIZE], const char* text);

}  // namespace corvask

#endif  // COMPILER_MODEL_SKELETAL_MODEL_H_
