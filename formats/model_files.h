// Readers of the three compiled model files (MDS, MD4 and base frame). Each
// parses a whole file into plain structures and checks that the file is
// consistent in itself: every offset against the sizes of what precedes it,
// every count, the end offset against the file size, every index against
// its range. A reader returns "" for a consistent file, otherwise the first
// inconsistency found, as text.
#ifndef FORMATS_MODEL_FILES_H_
#define FORMATS_MODEL_FILES_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/vec_math.h"

namespace corvask {

struct FileWeight {
  int32_t boneIndex = 0;
  float weight = 0;
  common::Vec3 offset;
};

struct FileVertex {
  common::Vec3 normal;
  float texCoord[2] = {0, 0};
  std::vector<FileWeight> weights;  // numWeights entries
};

// ---- MDS ----

struct MdsCompressedBone {
  uint16_t orientation[3] = {0, 0, 0};  // pitch, yaw, roll
  uint16_t reserved = 0;
  uint16_t parentDirection[2] = {0, 0};  // pitch, yaw
};

struct MdsFrame {
  common::Vec3 boundsMin, boundsMax, boundsCenter;
  float radius = 0;
  common::Vec3 pelvisOrigin;
  std::vector<MdsCompressedBone> bones;
};

struct MdsBone {
  std::string name;
  int32_t parentIndex = 0;
  float torsoWeight = 0;
  float parentDistance = 0;
  int32_t flags = 0;
};

struct MdsSurface {
  int32_t filePosition = 0;  // where the header starts
  int32_t surfaceType = 0;
  std::string name;
  std::string shaderName;
  int32_t shaderIndex = 0;
  int32_t minLodVertices = 0;
  int32_t headerOffset = 0;
  int32_t numVertices = 0;
  int32_t verticesOffset = 0;
  int32_t numTriangles = 0;
  int32_t trianglesOffset = 0;
  int32_t collapseMapOffset = 0;
  int32_t numBoneRefs = 0;
  int32_t boneRefsOffset = 0;
  int32_t endOffset = 0;
  std::vector<FileVertex> vertices;
  std::vector<std::array<int32_t, 3>> triangles;
  std::vector<int32_t> collapseMap;
  std::vector<int32_t> boneRefs;
};

struct MdsTag {
  std::string name;
  float torsoWeight = 0;
  int32_t boneIndex = 0;
};

struct MdsFile {
  std::string name;
  int32_t version = 0;
  float lodScale = 0;
  float lodBias = 0;
  int32_t numFrames = 0;
  int32_t numBones = 0;
  int32_t framesOffset = 0;
  int32_t bonesOffset = 0;
  int32_t torsoParent = 0;
  int32_t numSurfaces = 0;
  int32_t surfacesOffset = 0;
  int32_t numTags = 0;
  int32_t tagsOffset = 0;
  int32_t endOffset = 0;
  std::vector<MdsFrame> frames;
  std::vector<MdsBone> bones;
  std::vector<MdsSurface> surfaces;
  std::vector<MdsTag> tags;
};

// ---- MD4 ----

struct Md4Frame {
  common::Vec3 boundsMin, boundsMax, boundsCenter;
  float radius = 0;
  std::string frameName;  // the 16 bytes as stored
  std::vector<std::array<float, 12>> bones;  // three rows of four floats
};

struct Md4Surface {
  int32_t filePosition = 0;
  std::string name;
  std::string shaderName;
  int32_t shaderIndex = 0;
  int32_t headerOffset = 0;
  int32_t numVertices = 0;
  int32_t verticesOffset = 0;
  int32_t numTriangles = 0;
  int32_t trianglesOffset = 0;
  int32_t numBoneRefs = 0;
  int32_t boneRefsOffset = 0;
  int32_t endOffset = 0;
  std::vector<FileVertex> vertices;
  std::vector<std::array<int32_t, 3>> triangles;
  std::vector<int32_t> boneRefs;
};

struct Md4Lod {
  int32_t filePosition = 0;
  int32_t numSurfaces = 0;
  int32_t surfacesOffset = 0;
  int32_t endOffset = 0;
  std::vector<Md4Surface> surfaces;
};

struct Md4File {
  std::string name;
  int32_t version = 0;
  int32_t numFrames = 0;
  int32_t numBones = 0;
  int32_t framesOffset = 0;
  int32_t numLods = 0;
  int32_t lodsOffset = 0;
  int32_t endOffset = 0;
  std::vector<Md4Frame> frames;
  std::vector<Md4Lod> lods;
};

// ---- Base frame ----

struct BaseFrameBone {
  int32_t parentIndex = 0;
  int32_t flags = 0;
  int32_t reserved = 0;
  std::string name;
};

struct BaseFrameSurface {
  int32_t filePosition = 0;
  std::string name;
  int32_t numTriangles = 0;
  int32_t numVertices = 0;
  int32_t minLodVertices = 0;
  int32_t trianglesOffset = 0;
  int32_t verticesOffset = 0;
  int32_t collapseMapOffset = 0;
  int32_t endOffset = 0;
  std::vector<std::array<int32_t, 3>> triangles;
  std::vector<FileVertex> vertices;
  std::vector<int32_t> collapseMap;
};

struct BaseFrameFile {
  std::string name;
  int32_t version = 0;
  int32_t numSurfaces = 0;
  int32_t numBones = 0;
  int32_t bonesOffset = 0;
  int32_t surfacesOffset = 0;
  int32_t endOffset = 0;
  std::vector<BaseFrameBone> bones;
  std::vector<BaseFrameSurface> surfaces;
};

enum class ModelFileKind { kUnknown, kMds, kMd4, kBaseFrame };

// The kind named by the first four bytes of the file's contents.
ModelFileKind ModelFileKindOf(const std::string& bytes);

// Parse file contents already in memory.
std::string ParseMds(const std::string& bytes, MdsFile& out);
std::string ParseMd4(const std::string& bytes, Md4File& out);
std::string ParseBaseFrame(const std::string& bytes, BaseFrameFile& out);

// Read and parse a file; a file that cannot be read gives
// "cannot read <path>".
std::string ReadMdsFile(const std::string& path, MdsFile& out);
std::string ReadMd4File(const std::string& path, Md4File& out);
std::string ReadBaseFrameFile(const std::string& path, BaseFrameFile& out);

// Whole contents of a file into bytes; false when it cannot be read.
bool LoadFileBytes(const std::string& path, std::string& bytes);

}  // namespace corvask

#endif  // FORMATS_MODEL_FILES_H_
