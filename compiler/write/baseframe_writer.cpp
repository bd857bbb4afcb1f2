// Base-frame output. Tag surfaces (any letter case) and the origin marker are
// left out; the model may list at most 64 surfaces, 32 may be written, each
// with at most 8000 triangles.
#include "compiler/write/baseframe_writer.h"

#include <cassert>
#include <cstdio>
#include <vector>

#include "compiler/console.h"
#include "compiler/write/file_layouts.h"
#include "compiler/write/output_file.h"
#include "compiler/write/shared_records.h"

namespace corvask {

namespace {

constexpr int kMaxModelSurfaces = 64;
constexpr int kMaxWrittenSurfaces = 32;
constexpr int kMaxSurfaceTriangles = 8000;

// Per model surface, this records whether it is written and where its sections lie relative to its
// own header. Unselected entries keep default offsets and are never read.
struct SurfaceLayout {
  bool selected = false;
  SurfaceOffsets offsets;
};

bool Selected(const Surface& surface, const char* originName) {
  // Surfaces without triangles are skipped before the name tests, so they never count toward the
  // written limit.
  if (surface.numTriangles == 0) return false;
  if (StartsWithNoCase(surface.name, "tag_")) return false;
  return CompareNoCase(surface.name, originName) != 0;
}

void WriteSurface(OutputFile& out, const Surface& surface, const SurfaceLayout& layout) {
  // The layout was computed from these tables; a count that disagrees with
  // its table would read past it.
  assert(surface.vertices.size() == static_cast<size_t>(surface.numVertices));
  assert(surface.triangles.size() == static_cast<size_t>(surface.numTriangles));
  assert(surface.collapseMap.size() >= static_cast<size_t>(surface.numVertices));
  // This is read only by the closing assert, which disappears under NDEBUG.
  [[maybe_unused]] int32_t headerPosition = out.Position();
  out.WriteBytes("SKL ", 4);
  out.WriteName(surface.name);
  out.WriteInt(surface.numTriangles);
  out.WriteInt(surface.numVertices);
  out.WriteInt(surface.minLodVertices);
  // The offsets are relative to this surface's header, as the closing assert checks: end must
  // equal the bytes written since headerPosition.
  out.WriteInt(static_cast<int32_t>(layout.offsets.triangles));
  out.WriteInt(static_cast<int32_t>(layout.offsets.vertices));
  out.WriteInt(static_cast<int32_t>(layout.offsets.collapseMap));
  out.WriteInt(static_cast<int32_t>(layout.offsets.end));
  WriteTriangles(out, surface.triangles);
  for (const SkinVertex& vertex : surface.vertices) WriteSkinVertex(out, vertex, 0);
  WriteCollapseMap(out, surface);
  assert(out.Position() - headerPosition == layout.offsets.end);
}

}  // namespace

void WriteBaseFrame(SkeletalModel& model, const std::string& path, const char* originName) {
  // The 64 limit covers every listed surface, selected or not. The 32 limit below counts only
  // selected ones.
  if (model.numSurfaces > kMaxModelSurfaces) Fatal("too many surfaces\n");

  std::printf("Saving baseframe to %s\n", path.c_str());
  CopyName(model.name, path.c_str());

  std::vector<SurfaceLayout> layouts(model.numSurfaces);
  std::vector<SurfaceCounts> counts;
  int numWritten = 0;
  for (int s = 0; s < model.numSurfaces; ++s) {
    const Surface& surface = model.surfaces[s];
    if (!Selected(surface, originName)) continue;
    // The test comes before the increment, so the 33rd selected surface is fatal.
    if (numWritten == kMaxWrittenSurfaces) Fatal("too many surfaces\n");
    if (surface.numTriangles > kMaxSurfaceTriangles) Fatal("too many faces\n");
    counts.push_back(CountSurface(surface, 0));
    layouts[s].selected = true;
    ++numWritten;
  }

  // counts was filled in model order of the selected surfaces, so the n-th surface offset belongs
  // to the n-th selected surface. The loop below walks the same order to hand them out.
  FileLayout file = LayOutBaseFrame(model.numBones, counts);
  CheckLayoutFits(file, path, "base frame");
  for (int s = 0, written = 0; s < model.numSurfaces; ++s) {
    if (layouts[s].selected) layouts[s].offsets = file.surfaceOffsets[written++];
  }

  OutputFile out(path);
  out.WriteBytes("SKL ", 4);
  out.WriteInt(3);
  out.WriteName(model.name);
  out.WriteInt(numWritten);
  out.WriteInt(model.numBones);
  out.WriteInt(static_cast<int32_t>(file.bones));
  out.WriteInt(static_cast<int32_t>(file.surfaces));
  out.WriteInt(static_cast<int32_t>(file.end));

  // Every bone is written, pruned or not, in index order, so each parentIndex refers to a position
  // in this list.
  for (const Bone& bone : model.bones) {
    out.WriteInt(bone.parentIndex);
    out.WriteInt(bone.flags);
    out.WriteInt(0);  // the torso weight is not stored
    out.WriteName(bone.name);
  }

  for (int s = 0; s < model.numSurfaces; ++s) {
    if (layouts[s].selected) WriteSurface(out, model.surfaces[s], layouts[s]);
  }

  // The bytes actually written must match the end value already stored in the header.
  assert(out.Position() == file.end);
  // The base frame reports every surface of the model, written or not.
  ReportWrittenFile(model.numSurfaces, model, out.Position());
  out.Finish();
}

}  // namespace corvask
