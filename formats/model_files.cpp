// Parsing and consistency checks of the compiled model files. A parser walks
// the file with a bounds-checked cursor; the first failed check throws an
// Inconsistency, which the entry points turn into the returned text.
#include "formats/model_files.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "common/little_endian.h"

namespace corvask {

using namespace common;

namespace {

// The one exception type of the parsers. Only Fail throws it and only Guarded catches it, so each
// public entry point turns the first failed check into its returned text.
struct Inconsistency {
  std::string text;
};

[[noreturn]] void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The message is formatted into 512 bytes, and vsnprintf cuts off anything longer. Every check
// calls this, and none continues after it.
void Fail(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  throw Inconsistency{text};
}

// Little-endian reads at a position, each checked against the file size.
class Cursor {
 public:
  // Holds a reference, not a copy, so the string must outlive the cursor. Reads start at offset 0.
  explicit Cursor(const std::string& bytes) : bytes_(bytes) {}

  int64_t Size() const { return static_cast<int64_t>(bytes_.size()); }
  int32_t Position() const { return static_cast<int32_t>(pos_); }
  // Accepts any position from 0 up to and including the file size, so seeking to the very end is
  // allowed.
  void Seek(int64_t position) {
    if (position < 0 || position > Size()) Fail("offset %lld lies outside the file", static_cast<long long>(position));
    pos_ = static_cast<size_t>(position);
  }

  const uint8_t* Take(size_t count, const char* what) {
    // Written as count > size - pos so no sum can wrap. pos never exceeds the size, so the
    // subtraction cannot go below zero, whereas pos + count could overflow for a huge count.
    if (count > bytes_.size() - pos_) Fail("%s at %zu runs past the end of the file", what, pos_);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes_.data()) + pos_;
    pos_ += count;
    return p;
  }
  // The four bytes are read unsigned and reinterpreted as signed, so counts and offsets can come
  // out negative and are checked later.
  int32_t Int(const char* what) { return static_cast<int32_t>(LoadLittle32(Take(4, what))); }
  uint16_t Short(const char* what) { return LoadLittle16(Take(2, what)); }
  float Float(const char* what) { return LoadLittleFloat(Take(4, what)); }
  Vec3 Vector(const char* what) {
    Vec3 v;
    v.x = Float(what);
    v.y = Float(what);
    v.z = Float(what);
    return v;
  }
  std::string Raw(size_t count, const char* what) {
    const uint8_t* p = Take(count, what);
    return std::string(reinterpret_cast<const char*>(p), count);
  }
  // A 64-byte name field: terminated inside the field, zeros after it.
  std::string Name(const char* what) {
    // For example "abc" followed by 61 zero bytes gives "abc". A stray non-zero byte after the
    // first zero fails, and so do 64 non-zero bytes.
    std::string field = Raw(64, what);
    size_t end = field.find('\0');
    if (end == std::string::npos) Fail("%s has no terminator", what);
    if (field.find_first_not_of('\0', end) != std::string::npos) Fail("%s is not zero-padded", what);
    return field.substr(0, end);
  }

 private:
  const std::string& bytes_;
  size_t pos_ = 0;
};

// Both sides are 64-bit, so expected offsets computed as 64-bit sums and products are compared
// without truncation against the 32-bit stored fields.
void CheckEqual(int64_t found, int64_t expected, const char* what) {
  if (found != expected) {
    Fail("%s is %lld, expected %lld", what, static_cast<long long>(found), static_cast<long long>(expected));
  }
}

// Zero passes, so empty tables are allowed everywhere this is used.
void CheckCount(int32_t count, const char* what) {
  if (count < 0) Fail("%s is negative (%d)", what, count);
}

// Fails unless count records of recordSize bytes each fit in the file. Run
// before anything is sized by the count or multiplied with it: after it,
// count * recordSize is at most the file size, so products and sums of such
// figures stay far inside 64 bits.
void CheckFits(const Cursor& in, int64_t count, int64_t recordSize, const char* what) {
  // Dividing the size, instead of multiplying count by recordSize, keeps the test itself from
  // overflowing. Every caller passes a positive record size. Example: in a 100-byte file at most 8
  // records of 12 bytes can fit.
  if (count > in.Size() / recordSize) {
    Fail("%s (%lld of %lld bytes each) cannot fit a file of %lld bytes", what, static_cast<long long>(count),
         static_cast<long long>(recordSize), static_cast<long long>(in.Size()));
  }
}

// Compares four raw bytes, so "SKL " needs its trailing space, and a zero byte in the field never
// matches.
void CheckMagic(Cursor& in, const char* magic, const char* what) {
  std::string found = in.Raw(4, what);
  if (found != magic) Fail("%s is not \"%s\"", what, magic);
}

// A vertex: normal, texture coordinates, weight count, optional reserved
// bytes, then the weights.
FileVertex ReadVertex(Cursor& in, int reservedBytes, int32_t numBones, const std::string& surface) {
  // The fixed part is 24 bytes: a 12-byte normal, two 4-byte texture coordinates and a 4-byte
  // weight count. MDS adds 8 reserved bytes. Each weight is 20 bytes: bone, weight and a 12-byte
  // offset.
  FileVertex vertex;
  vertex.normal = in.Vector("vertex normal");
  vertex.texCoord[0] = in.Float("texture coordinate");
  vertex.texCoord[1] = in.Float("texture coordinate");
  int32_t numWeights = in.Int("weight count");
  // A vertex needs at least one weight, so zero and negative counts fail here before anything is
  // sized by them.
  if (numWeights < 1) Fail("surface %s: a vertex has %d weights", surface.c_str(), numWeights);
  for (int i = 0; i < reservedBytes; ++i) {
    if (in.Take(1, "reserved vertex bytes")[0] != 0) Fail("surface %s: reserved vertex bytes not zero", surface.c_str());
  }
  // Bounds the count by the bytes left at 20 per weight before the resize, so a damaged count
  // cannot cause a large allocation.
  if (numWeights > (in.Size() - in.Position()) / 20) Fail("surface %s: weights run past the end of the file", surface.c_str());
  vertex.weights.resize(numWeights);
  for (FileWeight& w : vertex.weights) {
    w.boneIndex = in.Int("weight bone");
    w.weight = in.Float("weight");
    w.offset = in.Vector("weight offset");
    // Only the range is checked here. CheckWeightsReferenced later ties each weight to the
    // surface's own bone list.
    if (w.boneIndex < 0 || w.boneIndex >= numBones) {
      Fail("surface %s: weight bone %d out of range (%d bones)", surface.c_str(), w.boneIndex, numBones);
    }
  }
  return vertex;
}

// Vertices from the cursor up to end; returns the position after them.
std::vector<FileVertex> ReadVertices(Cursor& in, int32_t count, int reservedBytes, int32_t numBones,
                                     const std::string& surface) {
  // Returns the vertices themselves. The cursor ends just after the last one.
  std::vector<FileVertex> vertices;
  // 24 bytes is the smallest vertex that could be stored, so a count that passes here cannot
  // reserve more entries than the file could hold.
  if (count > in.Size() / 24) Fail("surface %s: %d vertices cannot fit the file", surface.c_str(), count);
  vertices.reserve(count);
  for (int32_t i = 0; i < count; ++i) vertices.push_back(ReadVertex(in, reservedBytes, numBones, surface));
  return vertices;
}

std::vector<std::array<int32_t, 3>> ReadTriangles(Cursor& in, int32_t count, int32_t numVertices,
                                                  const std::string& surface) {
  if (count > in.Size() / 12) Fail("surface %s: %d triangles cannot fit the file", surface.c_str(), count);
  // A corner must index a vertex of the same surface, so a surface with no vertices cannot have
  // any triangle.
  std::vector<std::array<int32_t, 3>> triangles(count);
  for (auto& triangle : triangles) {
    for (int32_t& corner : triangle) {
      corner = in.Int("triangle");
      if (corner < 0 || corner >= numVertices) {
        Fail("surface %s: triangle corner %d out of range (%d vertices)", surface.c_str(), corner, numVertices);
      }
    }
  }
  return triangles;
}

// Either the identity (no level of detail), or map[0] = 0 and map[k] < k.
std::vector<int32_t> ReadCollapseMap(Cursor& in, int32_t count, int32_t minLodVertices,
                                     const std::string& surface) {
  // No fit check is needed here, because count is always the surface's vertex count, which
  // ReadVertices has already bounded by the file size.
  std::vector<int32_t> map(count);
  bool identity = true;
  for (int32_t k = 0; k < count; ++k) {
    map[k] = in.Int("collapse map");
    identity = identity && map[k] == k;
  }
  // minLodVertices may lie anywhere in 0..count, including 0 and count itself.
  if (minLodVertices < 0 || minLodVertices > count) {
    Fail("surface %s: minLodVertices %d outside 0..%d", surface.c_str(), minLodVertices, count);
  }
  // The identity map passes without the ordering rule. Example: [0, 0, 1] passes as well, while
  // [0, 2, 1] fails at k = 1 because 2 is not below 1.
  if (identity) return map;
  for (int32_t k = 0; k < count; ++k) {
    if (k == 0 ? map[k] != 0 : (map[k] < 0 || map[k] >= k)) {
      Fail("surface %s: collapse map[%d] is %d", surface.c_str(), k, map[k]);
    }
  }
  return map;
}

// The references in file order; sorted holds the same numbers in increasing
// order for the lookups below, which stay fast however many there are.
std::vector<int32_t> ReadBoneRefs(Cursor& in, int32_t count, int32_t numBones, const std::string& surface,
                                  std::vector<int32_t>& sorted) {
  // Each reference is 4 bytes. The check comes before the vector is sized by the count.
  if (count > in.Size() / 4) Fail("surface %s: %d bone references cannot fit the file", surface.c_str(), count);
  std::vector<int32_t> refs(count);
  for (int32_t i = 0; i < count; ++i) {
    refs[i] = in.Int("bone reference");
    if (refs[i] < 0 || refs[i] >= numBones) {
      Fail("surface %s: bone reference %d out of range (%d bones)", surface.c_str(), refs[i], numBones);
    }
  }
  sorted = refs;
  std::sort(sorted.begin(), sorted.end());
  // After sorting, a bone named twice sits next to itself. For example, refs [5, 2, 5] sort to [2,
  // 5, 5], and the message names bone 5.
  auto twice = std::adjacent_find(sorted.begin(), sorted.end());
  if (twice != sorted.end()) Fail("surface %s: bone %d referenced twice", surface.c_str(), *twice);
  return refs;
}

void CheckWeightsReferenced(const std::vector<FileVertex>& vertices, const std::vector<int32_t>& sortedRefs,
                            const std::string& surface) {
  for (const FileVertex& vertex : vertices) {
    for (const FileWeight& w : vertex.weights) {
      // binary_search needs the sorted copy from ReadBoneRefs. Each lookup costs about log2 of the
      // reference count, however many references there are.
      if (!std::binary_search(sortedRefs.begin(), sortedRefs.end(), w.boneIndex)) {
        Fail("surface %s: weight bone %d missing from the bone references", surface.c_str(), w.boneIndex);
      }
    }
  }
}

// Recomputes a surface's vertex section size from the weights actually read. Example: with
// fixedSize 32 (MDS), vertices with 1 and 3 weights take 52 + 92 = 144 bytes.
int64_t VertexBytes(const std::vector<FileVertex>& vertices, int fixedSize) {
  int64_t total = 0;
  for (const FileVertex& v : vertices) total += fixedSize + 20 * static_cast<int64_t>(v.weights.size());
  return total;
}

// ---- MDS ----

constexpr int kMdsHeader = 120, kMdsFrameHeader = 52, kMdsBone = 12, kMdsBoneRecord = 80;
// The sizes follow the fields read. A surface header is a 4-byte type, two 64-byte names and 11
// ints, which gives 176 bytes. A tag is a 64-byte name, a torso weight and a bone, which gives 72
// bytes.
constexpr int kMdsSurfaceHeader = 176, kMdsTag = 72;

// Offsets inside a surface count from its own start, and each section must begin exactly where the
// previous one ends. The sections run in order: header, vertices, triangles, collapse map, bone
// references. headerOffset must be the negated file position, for example -5000 for a surface at
// 5000.
void ParseMdsSurface(Cursor& in, const MdsFile& file, MdsSurface& s) {
  s.filePosition = in.Position();
  s.surfaceType = in.Int("surface type");
  s.name = in.Name("surface name");
  const char* name = s.name.c_str();
  s.shaderName = in.Name("shader name");
  s.shaderIndex = in.Int("shader index");
  s.minLodVertices = in.Int("minLodVertices");
  s.headerOffset = in.Int("headerOffset");
  s.numVertices = in.Int("numVertices");
  s.verticesOffset = in.Int("verticesOffset");
  s.numTriangles = in.Int("numTriangles");
  s.trianglesOffset = in.Int("trianglesOffset");
  s.collapseMapOffset = in.Int("collapseMapOffset");
  s.numBoneRefs = in.Int("numBoneRefs");
  s.boneRefsOffset = in.Int("boneRefsOffset");
  s.endOffset = in.Int("endOffset");
  // Any surface type other than 8 is rejected.
  if (s.surfaceType != 8) Fail("surface %s: type %d, expected 8", name, s.surfaceType);
  if (s.headerOffset != -s.filePosition) {
    Fail("surface %s: headerOffset %d at file offset %d", name, s.headerOffset, s.filePosition);
  }
  CheckCount(s.numVertices, "surface numVertices");
  CheckCount(s.numTriangles, "surface numTriangles");
  CheckCount(s.numBoneRefs, "surface numBoneRefs");
  CheckEqual(s.verticesOffset, kMdsSurfaceHeader, "surface verticesOffset");
  s.vertices = ReadVertices(in, s.numVertices, 8, file.numBones, s.name);
  // Example: with the 144 bytes of vertices above, trianglesOffset must be 176 + 144 = 320.
  CheckEqual(s.trianglesOffset, kMdsSurfaceHeader + VertexBytes(s.vertices, 32), "surface trianglesOffset");
  s.triangles = ReadTriangles(in, s.numTriangles, s.numVertices, s.name);
  CheckEqual(s.collapseMapOffset, s.trianglesOffset + 12LL * s.numTriangles, "surface collapseMapOffset");
  // MDS stores one collapse map entry for every vertex, at 4 bytes each, which the next offset
  // check relies on.
  s.collapseMap = ReadCollapseMap(in, s.numVertices, s.minLodVertices, s.name);
  CheckEqual(s.boneRefsOffset, s.collapseMapOffset + 4LL * s.numVertices, "surface boneRefsOffset");
  std::vector<int32_t> sortedRefs;
  s.boneRefs = ReadBoneRefs(in, s.numBoneRefs, file.numBones, s.name, sortedRefs);
  CheckEqual(s.endOffset, s.boneRefsOffset + 4LL * s.numBoneRefs, "surface endOffset");
  CheckWeightsReferenced(s.vertices, sortedRefs, s.name);
  // Ancestors come before their descendants in the list. The bone table has
  // a record of its own for every bone, so a table per bone is no larger
  // than the file.
  std::vector<int32_t> listPosition(file.bones.size(), -1);
  // Because ReadBoneRefs rejects duplicates, each listed bone gets exactly one position. Bones not
  // in the list stay at -1.
  for (int32_t i = 0; i < s.numBoneRefs; ++i) listPosition[s.boneRefs[i]] = i;
  for (int32_t i = 0; i < s.numBoneRefs; ++i) {
    int32_t parent = file.bones[s.boneRefs[i]].parentIndex;
    // Example: with refs [3, 1] and bone 3's parent 1, bone 1 sits at position 1, which is after
    // 0, so the surface fails. Roots are exempt.
    if (parent >= 0 && (listPosition[parent] < 0 || listPosition[parent] > i)) {
      Fail("surface %s: bone %d listed before its parent %d", name, s.boneRefs[i], parent);
    }
  }
}

// The header is 120 bytes: magic, version, a 64-byte name, two floats and 10 ints. Every count is
// checked for sign and fit before any offset arithmetic uses it. The frames, bones, surfaces and
// tags are then read strictly in that order.
void ParseMdsImpl(const std::string& bytes, MdsFile& f) {
  Cursor in(bytes);
  CheckMagic(in, "MDSV", "identifier");
  f.version = in.Int("version");
  CheckEqual(f.version, 4, "version");
  f.name = in.Name("model name");
  f.lodScale = in.Float("lodScale");
  f.lodBias = in.Float("lodBias");
  f.numFrames = in.Int("numFrames");
  f.numBones = in.Int("numBones");
  f.framesOffset = in.Int("framesOffset");
  f.bonesOffset = in.Int("bonesOffset");
  f.torsoParent = in.Int("torsoParent");
  f.numSurfaces = in.Int("numSurfaces");
  f.surfacesOffset = in.Int("surfacesOffset");
  f.numTags = in.Int("numTags");
  f.tagsOffset = in.Int("tagsOffset");
  f.endOffset = in.Int("endOffset");
  CheckCount(f.numFrames, "numFrames");
  CheckCount(f.numBones, "numBones");
  CheckCount(f.numSurfaces, "numSurfaces");
  CheckCount(f.numTags, "numTags");
  // A frame record is 52 bytes (three bound vectors, a radius and the pelvis origin) plus 12 bytes
  // per bone (six 16-bit words).
  CheckFits(in, f.numFrames, kMdsFrameHeader + kMdsBone * int64_t{f.numBones}, "numFrames frames");
  CheckFits(in, f.numBones, kMdsBoneRecord, "numBones bones");
  CheckFits(in, f.numSurfaces, kMdsSurfaceHeader, "numSurfaces surfaces");
  CheckFits(in, f.numTags, kMdsTag, "numTags tags");
  CheckEqual(f.framesOffset, kMdsHeader, "framesOffset");
  // Example: 2 frames of 10 bones put the bones at 120 + 2 * (52 + 120) = 464.
  CheckEqual(f.bonesOffset, kMdsHeader + f.numFrames * (kMdsFrameHeader + kMdsBone * int64_t{f.numBones}), "bonesOffset");
  CheckEqual(f.surfacesOffset, f.bonesOffset + kMdsBoneRecord * int64_t{f.numBones}, "surfacesOffset");
  // Together with the next check, the tags must run exactly to the end of the file.
  CheckEqual(f.endOffset, f.tagsOffset + kMdsTag * int64_t{f.numTags}, "endOffset");
  CheckEqual(f.endOffset, in.Size(), "endOffset against the file size");
  if (f.tagsOffset < f.surfacesOffset) Fail("tagsOffset %d lies before surfacesOffset %d", f.tagsOffset, f.surfacesOffset);
  // The allowed range is -1..numBones-1. A file without bones still accepts -1 and 0.
  if (f.torsoParent < -1 || f.torsoParent >= (f.numBones > 0 ? f.numBones : 1)) {
    Fail("torsoParent %d out of range (%d bones)", f.torsoParent, f.numBones);
  }

  // No seek is needed, because framesOffset was checked to be 120, which is where the cursor
  // stands after the header.
  f.frames.resize(f.numFrames);
  for (MdsFrame& frame : f.frames) {
    frame.boundsMin = in.Vector("boundsMin");
    frame.boundsMax = in.Vector("boundsMax");
    frame.boundsCenter = in.Vector("boundsCenter");
    frame.radius = in.Float("radius");
    frame.pelvisOrigin = in.Vector("pelvisOrigin");
    frame.bones.resize(f.numBones);
    for (MdsCompressedBone& bone : frame.bones) {
      for (uint16_t& a : bone.orientation) a = in.Short("orientation");
      bone.reserved = in.Short("reserved");
      bone.parentDirection[0] = in.Short("parentDirection");
      bone.parentDirection[1] = in.Short("parentDirection");
      if (bone.reserved != 0) Fail("reserved bone word not zero");
    }
  }

  // Holds by the arithmetic checks above, and confirms that the cursor walked exactly that many
  // bytes.
  CheckEqual(in.Position(), f.bonesOffset, "end of the frames");
  f.bones.resize(f.numBones);
  for (int32_t b = 0; b < f.numBones; ++b) {
    MdsBone& bone = f.bones[b];
    bone.name = in.Name("bone name");
    bone.parentIndex = in.Int("bone parent");
    bone.torsoWeight = in.Float("bone torsoWeight");
    bone.parentDistance = in.Float("bone parentDistance");
    bone.flags = in.Int("bone flags");
    // Only a bone that is its own parent is rejected here. Longer parent loops pass the parser and
    // are reported by MdsFramePoses.
    if (bone.parentIndex < -1 || bone.parentIndex >= f.numBones || bone.parentIndex == b) {
      Fail("bone %d (%s): parent %d out of range", b, bone.name.c_str(), bone.parentIndex);
    }
    // The flag must be 1 exactly when the name starts with "tag_" in that exact case, and 0
    // otherwise.
    int32_t tagFlag = bone.name.compare(0, 4, "tag_") == 0 ? 1 : 0;
    if (bone.flags != tagFlag) Fail("bone %d (%s): flags %d, expected %d", b, bone.name.c_str(), bone.flags, tagFlag);
    // The frames were read before the bone table, so a root's zero distance and its zero direction
    // in every frame can be checked at once.
    if (bone.parentIndex < 0) {
      if (bone.parentDistance != 0) Fail("bone %d (%s): root with parentDistance", b, bone.name.c_str());
      for (const MdsFrame& frame : f.frames) {
        if (frame.bones[b].parentDirection[0] != 0 || frame.bones[b].parentDirection[1] != 0) {
          Fail("bone %d (%s): root with a parent direction", b, bone.name.c_str());
        }
      }
    }
  }

  f.surfaces.resize(f.numSurfaces);
  for (MdsSurface& s : f.surfaces) {
    // Each surface header must fit wholly before tagsOffset, which stops surfaces from being read
    // out of the tag section.
    if (in.Position() + int64_t{kMdsSurfaceHeader} > f.tagsOffset) Fail("surfaces run into the tags");
    ParseMdsSurface(in, f, s);
    // endOffset counts from the surface's own start, so the cursor must stand at filePosition +
    // endOffset.
    CheckEqual(in.Position(), int64_t{s.filePosition} + s.endOffset, "end of a surface");
  }
  CheckEqual(in.Position(), f.tagsOffset, "tagsOffset against the end of the surfaces");

  f.tags.resize(f.numTags);
  for (MdsTag& tag : f.tags) {
    tag.name = in.Name("tag name");
    tag.torsoWeight = in.Float("tag torsoWeight");
    tag.boneIndex = in.Int("tag bone");
    if (tag.boneIndex < 0 || tag.boneIndex >= f.numBones) {
      Fail("tag %s: bone %d out of range", tag.name.c_str(), tag.boneIndex);
    }
    // The names must match exactly, letter case included.
    if (f.bones[tag.boneIndex].name != tag.name) {
      Fail("tag %s: bone %d is named %s", tag.name.c_str(), tag.boneIndex, f.bones[tag.boneIndex].name.c_str());
    }
  }
}

// ---- MD4 ----

constexpr int kMd4Header = 96, kMd4FrameHeader = 56, kMd4Bone = 48, kMd4LodHeader = 12;
// Sizes by field: the header is 96 bytes (magic, version, a 64-byte name and 6 ints). A frame
// header is 56 bytes (three vectors, a radius and a 16-byte frame name). A level of detail header
// is 3 ints. A surface header is 168 bytes (magic, two names and 9 ints).
constexpr int kMd4SurfaceHeader = 168;

// Unlike MDS, an MD4 surface has no type word, no collapse map, no minLodVertices and no reserved
// vertex bytes. The vertex fixed part is therefore 24 bytes, and the bone references follow the
// triangles directly.
void ParseMd4Surface(Cursor& in, const Md4File& file, Md4Surface& s) {
  s.filePosition = in.Position();
  CheckMagic(in, "NXP4", "surface identifier");
  s.name = in.Name("surface name");
  const char* name = s.name.c_str();
  s.shaderName = in.Name("shader name");
  s.shaderIndex = in.Int("shader index");
  s.headerOffset = in.Int("headerOffset");
  s.numVertices = in.Int("numVertices");
  s.verticesOffset = in.Int("verticesOffset");
  s.numTriangles = in.Int("numTriangles");
  s.trianglesOffset = in.Int("trianglesOffset");
  s.numBoneRefs = in.Int("numBoneRefs");
  s.boneRefsOffset = in.Int("boneRefsOffset");
  s.endOffset = in.Int("endOffset");
  if (s.headerOffset != -s.filePosition) {
    Fail("surface %s: headerOffset %d at file offset %d", name, s.headerOffset, s.filePosition);
  }
  CheckCount(s.numVertices, "surface numVertices");
  CheckCount(s.numTriangles, "surface numTriangles");
  CheckCount(s.numBoneRefs, "surface numBoneRefs");
  CheckEqual(s.verticesOffset, kMd4SurfaceHeader, "surface verticesOffset");
  s.vertices = ReadVertices(in, s.numVertices, 0, file.numBones, s.name);
  CheckEqual(s.trianglesOffset, kMd4SurfaceHeader + VertexBytes(s.vertices, 24), "surface trianglesOffset");
  s.triangles = ReadTriangles(in, s.numTriangles, s.numVertices, s.name);
  CheckEqual(s.boneRefsOffset, s.trianglesOffset + 12LL * s.numTriangles, "surface boneRefsOffset");
  std::vector<int32_t> sortedRefs;
  s.boneRefs = ReadBoneRefs(in, s.numBoneRefs, file.numBones, s.name, sortedRefs);
  CheckEqual(s.endOffset, s.boneRefsOffset + 4LL * s.numBoneRefs, "surface endOffset");
  CheckWeightsReferenced(s.vertices, sortedRefs, s.name);
}

void ParseMd4Impl(const std::string& bytes, Md4File& f) {
  Cursor in(bytes);
  CheckMagic(in, "NXP4", "identifier");
  f.version = in.Int("version");
  CheckEqual(f.version, 1, "version");
  // The raw 64-byte field, bytes after the terminator included. The first 8 bytes have already
  // been read, so the call is in range even before Name checks the field.
  std::string nameField = bytes.substr(8, 64);
  f.name = in.Name("model name");
  f.numFrames = in.Int("numFrames");
  f.numBones = in.Int("numBones");
  f.framesOffset = in.Int("framesOffset");
  f.numLods = in.Int("numLods");
  f.lodsOffset = in.Int("lodsOffset");
  f.endOffset = in.Int("endOffset");
  CheckCount(f.numFrames, "numFrames");
  CheckCount(f.numBones, "numBones");
  CheckCount(f.numLods, "numLods");
  CheckFits(in, f.numFrames, kMd4FrameHeader + kMd4Bone * int64_t{f.numBones}, "numFrames frames");
  // Bones are stored only in the frames; a file without frames still may
  // not claim more bones than it has bytes.
  CheckFits(in, f.numBones, 1, "numBones bones");
  CheckFits(in, f.numLods, kMd4LodHeader, "numLods levels of detail");
  CheckEqual(f.framesOffset, kMd4Header, "framesOffset");
  // The levels of detail begin right after the last frame.
  CheckEqual(f.lodsOffset, kMd4Header + f.numFrames * (kMd4FrameHeader + kMd4Bone * int64_t{f.numBones}), "lodsOffset");
  CheckEqual(f.endOffset, in.Size(), "endOffset against the file size");

  f.frames.resize(f.numFrames);
  for (Md4Frame& frame : f.frames) {
    frame.boundsMin = in.Vector("boundsMin");
    frame.boundsMax = in.Vector("boundsMax");
    frame.boundsCenter = in.Vector("boundsCenter");
    frame.radius = in.Float("radius");
    frame.frameName = in.Raw(16, "frameName");
    // Each frame name must equal the first 16 raw bytes of the model name field, zero padding
    // included.
    if (frame.frameName != nameField.substr(0, 16)) Fail("frameName differs from the start of the name field");
    frame.bones.resize(f.numBones);
    for (auto& matrix : frame.bones) {
      for (float& value : matrix) value = in.Float("bone matrix");
    }
  }

  f.lods.resize(f.numLods);
  for (Md4Lod& lod : f.lods) {
    lod.filePosition = in.Position();
    lod.numSurfaces = in.Int("lod numSurfaces");
    lod.surfacesOffset = in.Int("lod surfacesOffset");
    lod.endOffset = in.Int("lod endOffset");
    CheckCount(lod.numSurfaces, "lod numSurfaces");
    CheckEqual(lod.surfacesOffset, kMd4LodHeader, "lod surfacesOffset");
    // Bounds the surface count by the file size before the resize, using the header size per
    // surface.
    if (lod.numSurfaces > in.Size() / kMd4SurfaceHeader) Fail("%d surfaces cannot fit the file", lod.numSurfaces);
    lod.surfaces.resize(lod.numSurfaces);
    for (Md4Surface& s : lod.surfaces) {
      ParseMd4Surface(in, f, s);
      CheckEqual(in.Position(), int64_t{s.filePosition} + s.endOffset, "end of a surface");
    }
    // A level's endOffset counts from its own start and covers its header and all its surfaces.
    CheckEqual(lod.endOffset, in.Position() - lod.filePosition, "lod endOffset");
  }
  // The file must end exactly with the last level of detail.
  CheckEqual(in.Position(), f.endOffset, "endOffset against the end of the last lod");
}

// ---- Base frame ----

constexpr int kSkbHeader = 92, kSkbBone = 76, kSkbSurfaceHeader = 96;

// The header is 92 bytes. A bone is 3 ints and a 64-byte name, which gives 76 bytes. A surface
// header is magic, a name and 7 ints, which gives 96 bytes. Surfaces store triangles first, then
// vertices, then the collapse map.
void ParseBaseFrameImpl(const std::string& bytes, BaseFrameFile& f) {
  Cursor in(bytes);
  CheckMagic(in, "SKL ", "identifier");
  f.version = in.Int("version");
  CheckEqual(f.version, 3, "version");
  f.name = in.Name("model name");
  f.numSurfaces = in.Int("numSurfaces");
  f.numBones = in.Int("numBones");
  f.bonesOffset = in.Int("bonesOffset");
  f.surfacesOffset = in.Int("surfacesOffset");
  f.endOffset = in.Int("endOffset");
  CheckCount(f.numSurfaces, "numSurfaces");
  CheckCount(f.numBones, "numBones");
  CheckFits(in, f.numBones, kSkbBone, "numBones bones");
  CheckFits(in, f.numSurfaces, kSkbSurfaceHeader, "numSurfaces surfaces");
  CheckEqual(f.bonesOffset, kSkbHeader, "bonesOffset");
  CheckEqual(f.surfacesOffset, kSkbHeader + kSkbBone * int64_t{f.numBones}, "surfacesOffset");
  CheckEqual(f.endOffset, in.Size(), "endOffset against the file size");

  f.bones.resize(f.numBones);
  for (int32_t b = 0; b < f.numBones; ++b) {
    BaseFrameBone& bone = f.bones[b];
    bone.parentIndex = in.Int("bone parent");
    bone.flags = in.Int("bone flags");
    bone.reserved = in.Int("bone reserved word");
    bone.name = in.Name("bone name");
    if (bone.parentIndex < -1 || bone.parentIndex >= f.numBones || bone.parentIndex == b) {
      Fail("bone %d (%s): parent %d out of range", b, bone.name.c_str(), bone.parentIndex);
    }
    // Only the two low bits may be set, so flags range over 0..3.
    if (bone.flags & ~3) Fail("bone %d (%s): unknown flags %d", b, bone.name.c_str(), bone.flags);
    if (bone.reserved != 0) Fail("bone %d (%s): reserved word not zero", b, bone.name.c_str());
  }

  if (f.numSurfaces > in.Size() / kSkbSurfaceHeader) Fail("%d surfaces cannot fit the file", f.numSurfaces);
  f.surfaces.resize(f.numSurfaces);
  for (BaseFrameSurface& s : f.surfaces) {
    s.filePosition = in.Position();
    CheckMagic(in, "SKL ", "surface identifier");
    s.name = in.Name("surface name");
    s.numTriangles = in.Int("numTriangles");
    s.numVertices = in.Int("numVertices");
    s.minLodVertices = in.Int("minLodVertices");
    s.trianglesOffset = in.Int("trianglesOffset");
    s.verticesOffset = in.Int("verticesOffset");
    s.collapseMapOffset = in.Int("collapseMapOffset");
    s.endOffset = in.Int("endOffset");
    CheckCount(s.numVertices, "surface numVertices");
    CheckCount(s.numTriangles, "surface numTriangles");
    CheckEqual(s.trianglesOffset, kSkbSurfaceHeader, "surface trianglesOffset");
    s.triangles = ReadTriangles(in, s.numTriangles, s.numVertices, s.name);
    // Example: a surface with 10 triangles must put its vertices at 96 + 120 = 216. The triangles
    // are read first, so their corners are checked against the header's numVertices before any
    // vertex is read.
    CheckEqual(s.verticesOffset, kSkbSurfaceHeader + 12LL * s.numTriangles, "surface verticesOffset");
    s.vertices = ReadVertices(in, s.numVertices, 0, f.numBones, s.name);
    CheckEqual(s.collapseMapOffset, s.verticesOffset + VertexBytes(s.vertices, 24), "surface collapseMapOffset");
    s.collapseMap = ReadCollapseMap(in, s.numVertices, s.minLodVertices, s.name);
    CheckEqual(s.endOffset, s.collapseMapOffset + 4LL * s.numVertices, "surface endOffset");
  }
  // The surfaces must end exactly at the end of the file.
  CheckEqual(in.Position(), f.endOffset, "endOffset against the end of the surfaces");
}

template <typename File, typename Parse>
std::string Guarded(const std::string& bytes, File& out, Parse parse) {
  // out is reset first, so nothing from an earlier call survives. After a failure it holds
  // whatever was read before the failed check. Only Inconsistency is caught, and any other
  // exception passes through.
  out = File{};
  try {
    parse(bytes, out);
  } catch (const Inconsistency& inconsistency) {
    return inconsistency.text;
  }
  return "";
}

template <typename File, typename Parse>
std::string ReadGuarded(const std::string& path, File& out, Parse parse) {
  std::string bytes;
  // A file that cannot be read is reported as "cannot read " followed by the path, and nothing is
  // parsed.
  if (!LoadFileBytes(path, bytes)) return "cannot read " + path;
  return Guarded(bytes, out, parse);
}

}  // namespace

bool LoadFileBytes(const std::string& path, std::string& bytes) {
  // bytes is replaced by the whole file. False means the file did not open or the stream ended in
  // a bad state.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

ModelFileKind ModelFileKindOf(const std::string& bytes) {
  // Input shorter than four bytes, the empty string included, yields a shorter string that matches
  // no identifier, so it gives kUnknown.
  std::string magic = bytes.substr(0, 4);
  if (magic == "MDSV") return ModelFileKind::kMds;
  if (magic == "NXP4") return ModelFileKind::kMd4;
  if (magic == "SKL ") return ModelFileKind::kBaseFrame;
  return ModelFileKind::kUnknown;
}

// Each public parser returns "" when the whole file passes every check, and otherwise the text of
// the first failed check.
std::string ParseMds(const std::string& bytes, MdsFile& out) { return Guarded(bytes, out, ParseMdsImpl); }
std::string ParseMd4(const std::string& bytes, Md4File& out) { return Guarded(bytes, out, ParseMd4Impl); }
std::string ParseBaseFrame(const std::string& bytes, BaseFrameFile& out) {
  return Guarded(bytes, out, ParseBaseFrameImpl);
}

std::string ReadMdsFile(const std::string& path, MdsFile& out) { return ReadGuarded(path, out, ParseMdsImpl); }
std::string ReadMd4File(const std::string& path, Md4File& out) { return ReadGuarded(path, out, ParseMd4Impl); }
std::string ReadBaseFrameFile(const std::string& path, BaseFrameFile& out) {
  return ReadGuarded(path, out, ParseBaseFrameImpl);
}

}  // namespace corvask
