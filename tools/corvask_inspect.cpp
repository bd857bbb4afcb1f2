// corvask-inspect FILE: prints a readable summary of a compiled model file
// (MDS, MD4 or base frame) and checks that it is consistent in itself.
// Exits 1 with the first inconsistency found.
#include <cstdio>
#include <string>

#include "formats/model_files.h"

namespace {

void PrintBounds(int index, const Vec3& mins, const Vec3& maxs, float radius) {
  std::printf("  frame %3d: bounds (%g %g %g) - (%g %g %g) radius %g\n", index, mins.x, mins.y, mins.z,
              maxs.x, maxs.y, maxs.z, radius);
}

void PrintMds(const MdsFile& f) {
  std::printf("MDS version %d \"%s\"\n", f.version, f.name.c_str());
  std::printf("  lodScale %g, lodBias %g, torsoParent %d\n", f.lodScale, f.lodBias, f.torsoParent);
  std::printf("  %d frames, %d bones, %d surfaces, %d tags, %d bytes\n", f.numFrames, f.numBones,
              f.numSurfaces, f.numTags, f.endOffset);
  std::printf("frames:\n");
  for (int i = 0; i < f.numFrames; ++i) {
    const MdsFrame& frame = f.frames[i];
    PrintBounds(i, frame.boundsMin, frame.boundsMax, frame.radius);
  }
  std::printf("bones:\n");
  for (int i = 0; i < f.numBones; ++i) {
    const MdsBone& b = f.bones[i];
    std::printf("  %3d %-32s parent %3d  distance %-10g torso %-6g%s\n", i, b.name.c_str(), b.parentIndex,
                b.parentDistance, b.torsoWeight, b.flags ? "  tag" : "");
  }
  std::printf("surfaces:\n");
  for (const MdsSurface& s : f.surfaces) {
    std::printf("  %-32s %5d verts %5d tris  min LOD %5d  %3d bone refs\n", s.name.c_str(), s.numVertices,
                s.numTriangles, s.minLodVertices, s.numBoneRefs);
  }
  std::printf("tags:\n");
  for (const MdsTag& t : f.tags) {
    std::printf("  %-32s bone %3d  torso %g\n", t.name.c_str(), t.boneIndex, t.torsoWeight);
  }
}

void PrintMd4(const Md4File& f) {
  std::printf("MD4 version %d \"%s\"\n", f.version, f.name.c_str());
  std::printf("  %d frames, %d bones, %d lods, %d bytes\n", f.numFrames, f.numBones, f.numLods, f.endOffset);
  std::printf("frames:\n");
  for (int i = 0; i < f.numFrames; ++i) {
    const Md4Frame& frame = f.frames[i];
    PrintBounds(i, frame.boundsMin, frame.boundsMax, frame.radius);
  }
  for (size_t l = 0; l < f.lods.size(); ++l) {
    std::printf("lod %zu surfaces:\n", l);
    for (const Md4Surface& s : f.lods[l].surfaces) {
      std::printf("  %-32s %5d verts %5d tris  %3d bone refs\n", s.name.c_str(), s.numVertices, s.numTriangles,
                  s.numBoneRefs);
    }
  }
}

void PrintBaseFrame(const BaseFrameFile& f) {
  std::printf("base frame version %d \"%s\"\n", f.version, f.name.c_str());
  std::printf("  %d bones, %d surfaces, %d bytes\n", f.numBones, f.numSurfaces, f.endOffset);
  std::printf("bones:\n");
  for (int i = 0; i < f.numBones; ++i) {
    const BaseFrameBone& b = f.bones[i];
    std::printf("  %3d %-32s parent %3d  flags %d\n", i, b.name.c_str(), b.parentIndex, b.flags);
  }
  std::printf("surfaces:\n");
  for (const BaseFrameSurface& s : f.surfaces) {
    std::printf("  %-32s %5d verts %5d tris  min LOD %5d\n", s.name.c_str(), s.numVertices, s.numTriangles,
                s.minLodVertices);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::printf("usage: corvask-inspect FILE\n");
    return 1;
  }
  std::string path = argv[1];
  std::string bytes;
  if (!LoadFileBytes(path, bytes)) {
    std::printf("%s: cannot read the file\n", path.c_str());
    return 1;
  }
  std::string problem;
  switch (ModelFileKindOf(bytes)) {
    case ModelFileKind::kMds: {
      MdsFile file;
      problem = ParseMds(bytes, file);
      if (problem.empty()) PrintMds(file);
      break;
    }
    case ModelFileKind::kMd4: {
      Md4File file;
      problem = ParseMd4(bytes, file);
      if (problem.empty()) PrintMd4(file);
      break;
    }
    case ModelFileKind::kBaseFrame: {
      BaseFrameFile file;
      problem = ParseBaseFrame(bytes, file);
      if (problem.empty()) PrintBaseFrame(file);
      break;
    }
    case ModelFileKind::kUnknown:
      problem = "not an MDS, MD4 or base-frame file";
      break;
  }
  if (!problem.empty()) {
    std::printf("%s: inconsistent: %s\n", path.c_str(), problem.c_str());
    return 1;
  }
  return 0;
}
