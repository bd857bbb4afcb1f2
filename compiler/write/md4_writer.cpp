// MD4 output. Every non-empty surface is written, whatever its name; the
// bone-reference lists are sized to the surface, so a surface may use any
// number of bones. Only the 33rd written surface stops the build.
#include "compiler/write/md4_writer.h"

#include <cassert>
#include <cstdio>
#include <vector>

#include "compiler/console.h"
#include "compiler/write/file_layouts.h"
#include "compiler/write/output_file.h"
#include "compiler/write/shared_records.h"

namespace corvask {

using namespace common;

namespace {

constexpr int kMaxWrittenSurfaces = 32;

struct SurfaceLayout {
  bool selected = false;
  std::vector<int32_t> boneRefs;  // in order of first use
  SurfaceOffsets offsets;
};

void ListBoneRefs(const Surface& surface, SurfaceLayout& layout) {
  layout.boneRefs.clear();
  for (const SkinVertex& vertex : surface.vertices) {
    for (int w = 0; w < vertex.numWeights; ++w) {
      int32_t bone = vertex.weights[w].boneIndex;
      bool listed = false;
      for (int32_t b : layout.boneRefs) listed = listed || b == bone;
      if (!listed) layout.boneRefs.push_back(bone);
    }
  }
}

void WriteFrame(OutputFile& out, const SkeletalModel& model, const Frame& frame) {
  WriteFrameBounds(out, frame);
  out.WriteBytes(model.name, 16);  // the first 16 bytes of the name field
  assert(frame.boneTransforms.size() >= static_cast<size_t>(model.numBones));
  for (int k = 0; k < model.numBones; ++k) {
    const BoneTransform& t = frame.boneTransforms[k];
    for (int r = 0; r < 3; ++r) {
      out.WriteFloat(t.axisX[r]);
      out.WriteFloat(t.axisY[r]);
      out.WriteFloat(t.axisZ[r]);
      out.WriteFloat(t.origin[r]);
    }
  }
}

void WriteSurface(OutputFile& out, const Surface& surface, const SurfaceLayout& layout) {
  // The layout was computed from these tables; a count that disagrees with
  // its table would read past it.
  assert(surface.vertices.size() == static_cast<size_t>(surface.numVertices));
  assert(surface.triangles.size() == static_cast<size_t>(surface.numTriangles));
  int32_t headerPosition = out.Position();
  out.WriteBytes("NXP4", 4);
  out.WriteName(surface.name);
  out.WriteZeros(64);  // shader name
  out.WriteInt(0);     // shader index
  out.WriteInt(-headerPosition);
  out.WriteInt(surface.numVertices);
  out.WriteInt(static_cast<int32_t>(layout.offsets.vertices));
  out.WriteInt(surface.numTriangles);
  out.WriteInt(static_cast<int32_t>(layout.offsets.triangles));
  out.WriteInt(static_cast<int32_t>(layout.boneRefs.size()));
  out.WriteInt(static_cast<int32_t>(layout.offsets.boneRefs));
  out.WriteInt(static_cast<int32_t>(layout.offsets.end));
  for (const SkinVertex& vertex : surface.vertices) WriteSkinVertex(out, vertex, 0);
  WriteTriangles(out, surface.triangles);
  for (int32_t bone : layout.boneRefs) out.WriteInt(bone);
  assert(out.Position() - headerPosition == layout.offsets.end);
}

}  // namespace

void WriteMd4(SkeletalModel& model, const std::string& path, bool loop) {
  int numFrames = model.numFrames;
  if (loop && numFrames > 1) numFrames = model.numFrames - 1;

  std::printf("Saving MD4 to %s\n", path.c_str());
  CopyName(model.name, path.c_str());

  std::vector<SurfaceLayout> layouts(model.numSurfaces);
  std::vector<SurfaceCounts> counts;
  int numWritten = 0;
  for (int s = 0; s < model.numSurfaces; ++s) {
    const Surface& surface = model.surfaces[s];
    if (surface.numTriangles == 0) continue;
    if (numWritten == kMaxWrittenSurfaces) Fatal("too many surfaces\n");
    ListBoneRefs(surface, layouts[s]);
    counts.push_back(CountSurface(surface, static_cast<int64_t>(layouts[s].boneRefs.size())));
    layouts[s].selected = true;
    ++numWritten;
  }

  FileLayout file = LayOutMd4(numFrames, model.numBones, counts);
  CheckLayoutFits(file, path, "MD4");
  for (int s = 0, written = 0; s < model.numSurfaces; ++s) {
    if (layouts[s].selected) layouts[s].offsets = file.surfaceOffsets[written++];
  }

  assert(model.frames.size() >= static_cast<size_t>(numFrames));
  OutputFile out(path);
  out.WriteBytes("NXP4", 4);
  out.WriteInt(1);
  out.WriteName(model.name);
  out.WriteInt(numFrames);
  out.WriteInt(model.numBones);
  out.WriteInt(static_cast<int32_t>(file.frames));
  out.WriteInt(1);  // level-of-detail blocks
  out.WriteInt(static_cast<int32_t>(file.lods));
  out.WriteInt(static_cast<int32_t>(file.end));

  for (int f = 0; f < numFrames; ++f) WriteFrame(out, model, model.frames[f]);

  // The level-of-detail header's offsets count from its own start.
  out.WriteInt(numWritten);
  out.WriteInt(static_cast<int32_t>(file.surfaces - file.lods));
  out.WriteInt(static_cast<int32_t>(file.end - file.lods));
  for (int s = 0; s < model.numSurfaces; ++s) {
    if (layouts[s].selected) WriteSurface(out, model.surfaces[s], layouts[s]);
  }

  assert(out.Position() == file.end);
  // MD4 reports every surface of the model, written or not.
  ReportWrittenFile(model.numSurfaces, model, out.Position());
  out.Finish();
}

}  // namespace corvask
