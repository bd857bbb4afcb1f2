// Where everything goes in the three model files, computed in 64 bits from
// the counts alone, so that a model too large for the files' 32-bit offset
// fields is caught before a byte is written instead of wrapping into a
// corrupt header.
#ifndef COMPILER_WRITE_FILE_LAYOUTS_H_
#define COMPILER_WRITE_FILE_LAYOUTS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace corvask {

struct Surface;

// What sizes one written surface.
struct SurfaceCounts {
  int64_t numVertices = 0;
  int64_t numWeights = 0;    // summed over the vertices
  int64_t numTriangles = 0;
  int64_t numBoneRefs = 0;   // MDS and MD4 only
};

// Offsets of a surface's blocks from the start of its header; end is its
// size. A block the format lacks stays 0.
struct SurfaceOffsets {
  int64_t vertices = 0;
  int64_t triangles = 0;
  int64_t collapseMap = 0;
  int64_t boneRefs = 0;
  int64_t end = 0;
};

// Offsets from the start of the file; a block the format lacks stays 0.
// surfaces holds the written surfaces in file order.
struct FileLayout {
  int64_t frames = 0;    // MDS and MD4: the header's size
  int64_t bones = 0;
  int64_t lods = 0;      // MD4: the level-of-detail header
  int64_t surfaces = 0;  // the first surface header
  int64_t surfaceBytes = 0;
  int64_t tags = 0;
  int64_t end = 0;       // the file's size
  std::vector<SurfaceOffsets> surfaceOffsets;
};

// The counts of a surface whose bone-reference list has numBoneRefs entries.
SurfaceCounts CountSurface(const Surface& surface, int64_t numBoneRefs);

// MDS: header, numFrames compressed frames, bone records, surfaces, tags.
FileLayout LayOutMds(int64_t numFrames, int64_t numBones, int64_t numTags,
                     const std::vector<SurfaceCounts>& surfaces);
// MD4: header, numFrames matrix frames, one level-of-detail header, surfaces.
FileLayout LayOutMd4(int64_t numFrames, int64_t numBones, const std::vector<SurfaceCounts>& surfaces);
// Base frame: header, bone records, surfaces.
FileLayout LayOutBaseFrame(int64_t numBones, const std::vector<SurfaceCounts>& surfaces);

// Fatal when the file's size does not fit a 32-bit offset field (every other
// offset is smaller): "%s is too large for the %s format (%lld bytes)" with
// path, format and layout.end.
void CheckLayoutFits(const FileLayout& layout, const std::string& path, const char* format);

}  // namespace corvask

#endif  // COMPILER_WRITE_FILE_LAYOUTS_H_
