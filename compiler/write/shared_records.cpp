/*
 * Writes the records that the MDS and MD4 writers share: skinned vertices with their weights,
 * triangle corners, collapse maps and frame bounds, plus the verbose summary printed after a file.
 * The bytes written match the sizes the layout constants count, so the writers' closing position
 * asserts hold.
 */
#include "compiler/write/shared_records.h"

#include "compiler/console.h"

namespace corvask {

using namespace common;

// A vertex takes 24 + reservedBytes + 20 bytes per weight; MDS passes 8 and MD4 passes 0.
void WriteSkinVertex(OutputFile& out, const SkinVertex& vertex, size_t reservedBytes) {
  out.WriteVec3(vertex.normal);
  out.WriteFloat(vertex.texCoord[0]);
  out.WriteFloat(vertex.texCoord[1]);
  out.WriteInt(vertex.numWeights);
  out.WriteZeros(reservedBytes);
  for (int w = 0; w < vertex.numWeights; ++w) {
    const BoneWeight& weight = vertex.weights[w];
    out.WriteInt(weight.boneIndex);
    out.WriteFloat(weight.weight);
    out.WriteVec3(weight.offset);
  }
}

void WriteTriangles(OutputFile& out, const std::vector<std::array<int32_t, 3>>& triangles) {
  for (const std::array<int32_t, 3>& triangle : triangles) {
    for (int32_t corner : triangle) out.WriteInt(corner);
  }
}

// Reads numVertices entries, so collapseMap must hold at least that many.
void WriteCollapseMap(OutputFile& out, const Surface& surface) {
  for (int k = 0; k < surface.numVertices; ++k) out.WriteInt(surface.collapseMap[k]);
}

// The center written is the midpoint, so min (-2, 0, 4) and max (6, 2, 4) give (2, 1, 4); the
// record is 40 bytes.
void WriteFrameBounds(OutputFile& out, const Frame& frame) {
  out.WriteVec3(frame.boundsMin);
  out.WriteVec3(frame.boundsMax);
  out.WriteVec3(Vec3{(frame.boundsMin.x + frame.boundsMax.x) * 0.5f,
                     (frame.boundsMin.y + frame.boundsMax.y) * 0.5f,
                     (frame.boundsMin.z + frame.boundsMax.z) * 0.5f});
  out.WriteFloat(frame.radius);
}

void ReportWrittenFile(int numSurfaces, const SkeletalModel& model, int32_t fileSize) {
  Verbose("%4d surfaces\n", numSurfaces);
  Verbose("%4d bones\n", model.numBones);
  Verbose("%4d verts\n", model.numVertices);
  Verbose("file size: %d\n", fileSize);
  Verbose("---------------------\n");
}

}  // namespace corvask
