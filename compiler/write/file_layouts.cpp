// Record sizes of the three model files and the offsets they add up to.
#include "compiler/write/file_layouts.h"

#include <cstdint>

#include "compiler/console.h"
#include "compiler/model/skeletal_model.h"

namespace corvask {

namespace {

// MDS
constexpr int64_t kMdsHeaderSize = 120;
// Each MDS frame starts with this header: 40 bytes of bounds, center and radius, then the 12-byte
// pelvis origin. One 12-byte record per bone follows it, made of three angle shorts, a zero short
// and two parent-direction shorts.
constexpr int64_t kMdsFrameHeaderSize = 52;
constexpr int64_t kMdsCompressedBoneSize = 12;
constexpr int64_t kMdsBoneRecordSize = 80;
constexpr int64_t kMdsSurfaceHeaderSize = 176;
// 32 bytes is normal 12, texture coordinates 8, weight count 4 and 8 reserved bytes. The 24-byte
// MD4 and base-frame vertices lack the reserved bytes. Each vertex's weights follow it at
// kWeightSize apiece.
constexpr int64_t kMdsVertexSize = 32;
constexpr int64_t kMdsTagRecordSize = 72;
// MD4
constexpr int64_t kMd4HeaderSize = 96;
// An MD4 frame header is the 40 bytes of bounds and radius plus 16 bytes of the model name; each
// bone then takes twelve floats.
constexpr int64_t kMd4FrameHeaderSize = 56;
constexpr int64_t kMd4BoneMatrixSize = 48;
constexpr int64_t kMd4LodHeaderSize = 12;
constexpr int64_t kMd4SurfaceHeaderSize = 168;
constexpr int64_t kMd4VertexSize = 24;
// Base frame
constexpr int64_t kBaseFrameHeaderSize = 92;
constexpr int64_t kBaseFrameBoneRecordSize = 76;
constexpr int64_t kBaseFrameSurfaceHeaderSize = 96;
constexpr int64_t kBaseFrameVertexSize = 24;
// Shared by all three
constexpr int64_t kWeightSize = 20;
constexpr int64_t kTriangleSize = 12;
constexpr int64_t kIndexSize = 4;

// Surfaces sit back to back, so their total size is the sum of each one's end. It is kept in
// surfaceBytes and returned for the caller to add to the first surface's offset, so surfaceOffsets
// must be filled first.
int64_t AddSurfaces(FileLayout& layout) {
  int64_t total = 0;
  for (const SurfaceOffsets& s : layout.surfaceOffsets) total += s.end;
  layout.surfaceBytes = total;
  return total;
}

}  // namespace

// Vertex and triangle counts come from the count fields, not the table sizes; the writers assert
// the two agree. Weights are summed, so vertices with 1, 2 and 4 weights give 7.
SurfaceCounts CountSurface(const Surface& surface, int64_t numBoneRefs) {
  SurfaceCounts counts;
  counts.numVertices = surface.numVertices;
  for (const SkinVertex& vertex : surface.vertices) counts.numWeights += vertex.numWeights;
  counts.numTriangles = surface.numTriangles;
  counts.numBoneRefs = numBoneRefs;
  return counts;
}

FileLayout LayOutMds(int64_t numFrames, int64_t numBones, int64_t numTags,
                     const std::vector<SurfaceCounts>& surfaces) {
  FileLayout layout;
  for (const SurfaceCounts& c : surfaces) {
    SurfaceOffsets s;
    s.vertices = kMdsSurfaceHeaderSize;
    // Weights are stored inside the vertex block, so the triangles start after both.
    s.triangles = s.vertices + kMdsVertexSize * c.numVertices + kWeightSize * c.numWeights;
    s.collapseMap = s.triangles + kTriangleSize * c.numTriangles;
    s.boneRefs = s.collapseMap + kIndexSize * c.numVertices;
    s.end = s.boneRefs + kIndexSize * c.numBoneRefs;
    layout.surfaceOffsets.push_back(s);
  }
  layout.frames = kMdsHeaderSize;
  // With 10 frames and 20 bones, frames sit at 120, bones at 120 + 10 × (52 + 12 × 20) = 3040 and
  // surfaces at 3040 + 80 × 20 = 4640.
  layout.bones = layout.frames + numFrames * (kMdsFrameHeaderSize + kMdsCompressedBoneSize * numBones);
  layout.surfaces = layout.bones + kMdsBoneRecordSize * numBones;
  layout.tags = layout.surfaces + AddSurfaces(layout);
  layout.end = layout.tags + kMdsTagRecordSize * numTags;
  return layout;
}

FileLayout LayOutMd4(int64_t numFrames, int64_t numBones, const std::vector<SurfaceCounts>& surfaces) {
  FileLayout layout;
  for (const SurfaceCounts& c : surfaces) {
    SurfaceOffsets s;
    s.vertices = kMd4SurfaceHeaderSize;
    s.triangles = s.vertices + kMd4VertexSize * c.numVertices + kWeightSize * c.numWeights;
    s.boneRefs = s.triangles + kTriangleSize * c.numTriangles;
    s.end = s.boneRefs + kIndexSize * c.numBoneRefs;
    layout.surfaceOffsets.push_back(s);
  }
  layout.frames = kMd4HeaderSize;
  layout.lods = layout.frames + numFrames * (kMd4FrameHeaderSize + kMd4BoneMatrixSize * numBones);
  // A single level-of-detail header lies between the frames and the surfaces.
  layout.surfaces = layout.lods + kMd4LodHeaderSize;
  layout.end = layout.surfaces + AddSurfaces(layout);
  return layout;
}

FileLayout LayOutBaseFrame(int64_t numBones, const std::vector<SurfaceCounts>& surfaces) {
  FileLayout layout;
  for (const SurfaceCounts& c : surfaces) {
    SurfaceOffsets s;
    // Base-frame surfaces put triangles before vertices, the reverse of MDS and MD4, and carry no
    // bone-reference list.
    s.triangles = kBaseFrameSurfaceHeaderSize;
    s.vertices = s.triangles + kTriangleSize * c.numTriangles;
    s.collapseMap = s.vertices + kBaseFrameVertexSize * c.numVertices + kWeightSize * c.numWeights;
    s.end = s.collapseMap + kIndexSize * c.numVertices;
    layout.surfaceOffsets.push_back(s);
  }
  layout.bones = kBaseFrameHeaderSize;
  layout.surfaces = layout.bones + kBaseFrameBoneRecordSize * numBones;
  layout.end = layout.surfaces + AddSurfaces(layout);
  return layout;
}

void CheckLayoutFits(const FileLayout& layout, const std::string& path, const char* format) {
  // Every other offset is at most end, so this single test covers all the 32-bit casts the writers
  // make.
  if (layout.end > INT32_MAX) {
    Fatal("%s is too large for the %s format (%lld bytes)", path.c_str(), format,
          static_cast<long long>(layout.end));
  }
}

}  // namespace corvask
