// Printing of the file summaries.
#include "tools/inspect/summary.h"

#include <vector>

namespace corvask {

using namespace common;

namespace {

// The frame bounds shared by MDS and MD4 frames, so that one PrintFrames serves both formats.
struct FrameBounds {
  Vec3 mins, maxs;
  float radius;
};

void PrintBounds(std::FILE* out, int index, const FrameBounds& b, const char* note) {
  std::fprintf(out, "  frame %3d: bounds (%g %g %g) - (%g %g %g) radius %g%s\n", index, b.mins.x, b.mins.y,
               b.mins.z, b.maxs.x, b.maxs.y, b.maxs.z, b.radius, note);
}

// Without everyFrame, a long animation is cut to three lines. For 30 frames these are indices 0
// and 29 and the index with the largest radius. That index may equal 0 or 29, in which case the
// same frame is printed twice with different notes.
void PrintFrames(std::FILE* out, const std::vector<FrameBounds>& frames, bool everyFrame) {
  int count = static_cast<int>(frames.size());
  // Zero frames also takes this branch and prints only the heading, so frames[0] below is never
  // read from an empty list.
  if (everyFrame || count <= 3) {
    std::fprintf(out, "frames:\n");
    for (int i = 0; i < count; ++i) PrintBounds(out, i, frames[i], "");
    return;
  }
  int largest = 0;
  for (int i = 1; i < count; ++i) {
    // Strict greater-than keeps the earliest of frames with equal radius.
    if (frames[i].radius > frames[largest].radius) largest = i;
  }
  std::fprintf(out, "frames (first, last, largest bounds; --frames lists all %d):\n", count);
  PrintBounds(out, 0, frames[0], "  first");
  PrintBounds(out, count - 1, frames[count - 1], "  last");
  PrintBounds(out, largest, frames[largest], "  largest");
}

}  // namespace

// The header counts are the file's stored fields, while the lists below walk the parsed vectors.
// The two are printed side by side, so they can be compared.
void PrintMdsSummary(std::FILE* out, const MdsFile& f, bool everyFrame) {
  std::fprintf(out, "MDS version %d \"%s\"\n", f.version, f.name.c_str());
  std::fprintf(out, "  lodScale %g, lodBias %g, torsoParent %d\n", f.lodScale, f.lodBias, f.torsoParent);
  // endOffset is printed as the file's size in bytes.
  std::fprintf(out, "  %d frames, %d bones, %d surfaces, %d tags, %d bytes\n", f.numFrames, f.numBones,
               f.numSurfaces, f.numTags, f.endOffset);
  std::vector<FrameBounds> frames;
  for (const MdsFrame& frame : f.frames) frames.push_back({frame.boundsMin, frame.boundsMax, frame.radius});
  PrintFrames(out, frames, everyFrame);
  std::fprintf(out, "bones:\n");
  for (size_t i = 0; i < f.bones.size(); ++i) {
    const MdsBone& b = f.bones[i];
    // A nonzero flags value is shown only as the word "tag". The index uses %zu because it is a
    // size_t.
    std::fprintf(out, "  %3zu %-32s parent %3d  distance %-10g torso %-6g%s\n", i, b.name.c_str(), b.parentIndex,
                 b.parentDistance, b.torsoWeight, b.flags ? "  tag" : "");
  }
  std::fprintf(out, "surfaces:\n");
  for (const MdsSurface& s : f.surfaces) {
    std::fprintf(out, "  %-32s %5d verts %5d tris  min LOD %5d  %3d bone refs\n", s.name.c_str(), s.numVertices,
                 s.numTriangles, s.minLodVertices, s.numBoneRefs);
  }
  std::fprintf(out, "tags:\n");
  for (const MdsTag& t : f.tags) {
    std::fprintf(out, "  %-32s bone %3d  torso %g\n", t.name.c_str(), t.boneIndex, t.torsoWeight);
  }
}

// MD4 keeps its surfaces per LOD, so each LOD gets its own surface list, headed by its index. No
// bone or tag list is printed.
void PrintMd4Summary(std::FILE* out, const Md4File& f, bool everyFrame) {
  std::fprintf(out, "MD4 version %d \"%s\"\n", f.version, f.name.c_str());
  std::fprintf(out, "  %d frames, %d bones, %d lods, %d bytes\n", f.numFrames, f.numBones, f.numLods, f.endOffset);
  std::vector<FrameBounds> frames;
  for (const Md4Frame& frame : f.frames) frames.push_back({frame.boundsMin, frame.boundsMax, frame.radius});
  PrintFrames(out, frames, everyFrame);
  for (size_t l = 0; l < f.lods.size(); ++l) {
    std::fprintf(out, "lod %zu surfaces:\n", l);
    for (const Md4Surface& s : f.lods[l].surfaces) {
      std::fprintf(out, "  %-32s %5d verts %5d tris  %3d bone refs\n", s.name.c_str(), s.numVertices,
                   s.numTriangles, s.numBoneRefs);
    }
  }
}

// A base frame file has no animation frames, so unlike the other two summaries it prints no frame
// bounds.
void PrintBaseFrameSummary(std::FILE* out, const BaseFrameFile& f) {
  std::fprintf(out, "base frame version %d \"%s\"\n", f.version, f.name.c_str());
  std::fprintf(out, "  %d bones, %d surfaces, %d bytes\n", f.numBones, f.numSurfaces, f.endOffset);
  std::fprintf(out, "bones:\n");
  for (size_t i = 0; i < f.bones.size(); ++i) {
    const BaseFrameBone& b = f.bones[i];
    std::fprintf(out, "  %3zu %-32s parent %3d  flags %d\n", i, b.name.c_str(), b.parentIndex, b.flags);
  }
  std::fprintf(out, "surfaces:\n");
  for (const BaseFrameSurface& s : f.surfaces) {
    std::fprintf(out, "  %-32s %5d verts %5d tris  min LOD %5d\n", s.name.c_str(), s.numVertices, s.numTriangles,
                 s.minLodVertices);
  }
}

}  // namespace corvask
