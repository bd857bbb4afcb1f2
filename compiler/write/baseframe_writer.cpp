// Base-frame output. Tag surfaces (any letter case) and the origin marker are
// left out; the model may list at most 64 surfaces, 32 may be written, each
// with at most 8000 triangles.
#include "compiler/write/baseframe_writer.h"

#include <cassert>
#include <cstdio>
#include <vector>

#include "compiler/console.h"
#include "compiler/write/output_file.h"
#include "compiler/settings.h"

namespace {

constexpr int kMaxModelSurfaces = 64;
constexpr int kMaxWrittenSurfaces = 32;
constexpr int kMaxSurfaceTriangles = 8000;
constexpr int kHeaderSize = 92;
constexpr int kBoneRecordSize = 76;
constexpr int kSurfaceHeaderSize = 96;

struct SurfaceLayout {
  bool selected = false;
  int32_t verticesOffset = 0;
  int32_t collapseMapOffset = 0;
  int32_t endOffset = 0;
};

bool Selected(const Surface& surface) {
  if (surface.numTriangles == 0) return false;
  if (StartsWithNoCase(surface.name, "tag_")) return false;
  return CompareNoCase(surface.name, gSettings.originName.Text()) != 0;
}

void LayOutSurface(const Surface& surface, SurfaceLayout& layout) {
  layout.verticesOffset = kSurfaceHeaderSize + 12 * surface.numTriangles;
  int32_t offset = layout.verticesOffset;
  for (const SkinVertex& vertex : surface.vertices) offset += 24 + 20 * vertex.numWeights;
  layout.collapseMapOffset = offset;
  layout.endOffset = layout.collapseMapOffset + 4 * surface.numVertices;
}

void WriteSurface(OutputFile& out, const Surface& surface, const SurfaceLayout& layout) {
  // The layout was computed from these tables; a count that disagrees with
  // its table would read past it.
  assert(surface.vertices.size() == static_cast<size_t>(surface.numVertices));
  assert(surface.triangles.size() == static_cast<size_t>(surface.numTriangles));
  assert(surface.collapseMap.size() >= static_cast<size_t>(surface.numVertices));
  [[maybe_unused]] int32_t headerPosition = out.Position();
  out.WriteBytes("SKL ", 4);
  out.WriteName(surface.name);
  out.WriteInt(surface.numTriangles);
  out.WriteInt(surface.numVertices);
  out.WriteInt(surface.minLodVertices);
  out.WriteInt(kSurfaceHeaderSize);
  out.WriteInt(layout.verticesOffset);
  out.WriteInt(layout.collapseMapOffset);
  out.WriteInt(layout.endOffset);
  for (const auto& triangle : surface.triangles) {
    for (int32_t corner : triangle) out.WriteInt(corner);
  }
  for (const SkinVertex& vertex : surface.vertices) {
    out.WriteVec3(vertex.normal);
    out.WriteFloat(vertex.texCoord[0]);
    out.WriteFloat(vertex.texCoord[1]);
    out.WriteInt(vertex.numWeights);
    for (int w = 0; w < vertex.numWeights; ++w) {
      const BoneWeight& weight = vertex.weights[w];
      out.WriteInt(weight.boneIndex);
      out.WriteFloat(weight.weight);
      out.WriteVec3(weight.offset);
    }
  }
  for (int k = 0; k < surface.numVertices; ++k) out.WriteInt(surface.collapseMap[k]);
  assert(out.Position() - headerPosition == layout.endOffset);
}

}  // namespace

void WriteBaseFrame(SkeletalModel& model, const std::string& path) {
  if (model.numSurfaces > kMaxModelSurfaces) Fatal("too many surfaces\n");

  std::printf("Saving baseframe to %s\n", path.c_str());
  CopyName(model.name, path.c_str());

  std::vector<SurfaceLayout> layouts(model.numSurfaces);
  int numWritten = 0;
  int32_t surfaceBytes = 0;
  for (int s = 0; s < model.numSurfaces; ++s) {
    const Surface& surface = model.surfaces[s];
    if (!Selected(surface)) continue;
    if (numWritten == kMaxWrittenSurfaces) Fatal("too many surfaces\n");
    if (surface.numTriangles > kMaxSurfaceTriangles) Fatal("too many faces\n");
    LayOutSurface(surface, layouts[s]);
    layouts[s].selected = true;
    ++numWritten;
    surfaceBytes += layouts[s].endOffset;
  }

  int32_t surfacesOffset = kHeaderSize + kBoneRecordSize * model.numBones;

  OutputFile out(path);
  out.WriteBytes("SKL ", 4);
  out.WriteInt(3);
  out.WriteName(model.name);
  out.WriteInt(numWritten);
  out.WriteInt(model.numBones);
  out.WriteInt(kHeaderSize);
  out.WriteInt(surfacesOffset);
  out.WriteInt(surfacesOffset + surfaceBytes);

  for (const Bone& bone : model.bones) {
    out.WriteInt(bone.parentIndex);
    out.WriteInt(bone.flags);
    out.WriteInt(0);  // the torso weight is not stored
    out.WriteName(bone.name);
  }

  for (int s = 0; s < model.numSurfaces; ++s) {
    if (layouts[s].selected) WriteSurface(out, model.surfaces[s], layouts[s]);
  }

  assert(out.Position() == surfacesOffset + surfaceBytes);
  Verbose("%4d surfaces\n", model.numSurfaces);
  Verbose("%4d bones\n", model.numBones);
  Verbose("%4d verts\n", model.numVertices);
  Verbose("file size: %d\n", out.Position());
  Verbose("---------------------\n");
  out.Finish();
}
