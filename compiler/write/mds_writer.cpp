// MDS output. Offsets are computed in a first pass over the surfaces and the
// file is written in a second pass with the same selection. Working tables
// are sized to the model, so any number of surfaces in the list and any
// number of bones fit; only the 33rd written surface stops the build.
#include "compiler/write/mds_writer.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <vector>

#include "compiler/write/bone_angles.h"
#include "compiler/write/file_layouts.h"
#include "compiler/console.h"
#include "compiler/write/output_file.h"
#include "compiler/write/shared_records.h"

namespace corvask {

using namespace common;

namespace {

constexpr int kMaxWrittenSurfaces = 32;
constexpr int kSurfaceType = 8;
constexpr int32_t TagBoneFlag = 1;

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

struct SurfaceLayout {
  bool selected = false;
  std::vector<int32_t> boneRefs;
  SurfaceOffsets offsets;
};

// Bone marks of one bone-reference list: 0 unseen, 1 being added (its
// ancestors are on the way), 2 in the list.
enum : uint8_t { kUnseen = 0, kAdding = 1, kListed = 2 };

// Appends bone and, before it, each of its ancestors not listed yet. The
// pelvis becomes a root when it is met.
void AddBoneWithAncestors(SkeletalModel& model, int32_t bone, std::vector<int32_t>& list,
                          std::vector<uint8_t>& marks) {
  if (bone < 0 || bone >= model.numBones) {
    Fatal("bone index %d out of range (%d bones)\n", bone, model.numBones);
  }
  Bone& record = model.bones[bone];
  if (bone == model.pelvisBone) record.parentIndex = -1;
  marks[bone] = kAdding;
  int32_t parent = record.parentIndex;
  if (parent >= 0 && parent < model.numBones) {
    if (marks[parent] == kAdding) Fatal("Bone %d (%s) is in a parent loop\n", bone, record.name);
    if (marks[parent] == kUnseen) AddBoneWithAncestors(model, parent, list, marks);
  }
  marks[bone] = kListed;
  list.push_back(bone);
}

// The surface selection of both passes, after the empty-surface test.
bool SkippedByName(const SkeletalModel& model, const Surface& surface) {
  return StartsWith(surface.name, "tag_") || (model.isBodyModel && StartsWith(surface.name, "h_"));
}

void BuildBoneRefs(SkeletalModel& model, const Surface& surface, std::vector<int32_t>& list) {
  std::vector<uint8_t> marks(model.numBones, kUnseen);
  list.clear();
  // A torso parent of -1 (the first spine bone is a root) adds nothing.
  if (model.torsoParent >= 0 && model.torsoParent < model.numBones) {
    AddBoneWithAncestors(model, model.torsoParent, list, marks);
  }
  for (const SkinVertex& vertex : surface.vertices) {
    for (int w = 0; w < vertex.numWeights; ++w) {
      int32_t bone = vertex.weights[w].boneIndex;
      bool listed = false;
      for (int32_t b : list) {
        if (b == bone) {
          listed = true;
          break;
        }
      }
      if (!listed) AddBoneWithAncestors(model, bone, list, marks);
    }
  }
}

// The orientation matrix of a bone: axes as columns, or as rows for the
// "tag_" bones.
Mat3 OrientationMatrix(bool isTag, const BoneTransform& t) {
  if (isTag) return t.Axes();
  Mat3 m;
  for (int r = 0; r < 3; ++r) m.row[r] = Vec3{t.axisX[r], t.axisY[r], t.axisZ[r]};
  return m;
}

// A bone's encoded values of the frame before, kept so that a bone whose
// matrix rows or parent offset did not change is not converted again: the
// conversions are pure, the same bits in give the same bits out.
struct EncodedBone {
  bool hasAngles = false;
  Vec3 forward, left;  // rows 0 and 1 of the matrix, the only rows read
  uint16_t angles[3] = {};
  bool hasDirection = false;
  Vec3 offset;  // bone origin minus parent origin
  float distance = 0;
  uint16_t direction[2] = {};
};

bool SameBits(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void WriteFrames(OutputFile& out, const SkeletalModel& model, int numFrames,
                 std::vector<float>& parentDistances) {
  std::vector<EncodedBone> encoded(model.numBones);
  std::vector<uint8_t> isTag(model.numBones);
  for (int k = 0; k < model.numBones; ++k) isTag[k] = StartsWith(model.bones[k].name, "tag_");
  for (int f = 0; f < numFrames; ++f) {
    const Frame& frame = model.frames[f];
    assert(frame.boneTransforms.size() >= static_cast<size_t>(model.numBones));
    WriteFrameBounds(out, frame);
    bool hasPelvis = model.pelvisBone >= 0 && model.pelvisBone < model.numBones;
    out.WriteVec3(hasPelvis ? frame.boneTransforms[model.pelvisBone].origin : Vec3{});
    for (int k = 0; k < model.numBones; ++k) {
      const Bone& bone = model.bones[k];
      const BoneTransform& t = frame.boneTransforms[k];
      EncodedBone& e = encoded[k];
      const Mat3 m = OrientationMatrix(isTag[k] != 0, t);
      if (!e.hasAngles || !SameBits(m.row[0], e.forward) || !SameBits(m.row[1], e.left)) {
        Vec3 angles = MatrixToAngles(m);
        e.angles[0] = AngleToShort(angles[PITCH]);
        e.angles[1] = AngleToShort(angles[YAW]);
        e.angles[2] = AngleToShort(angles[ROLL]);
        e.forward = m.row[0];
        e.left = m.row[1];
        e.hasAngles = true;
      }
      out.WriteShort(e.angles[0]);
      out.WriteShort(e.angles[1]);
      out.WriteShort(e.angles[2]);
      out.WriteShort(0);
      if (bone.parentIndex < 0 || bone.parentIndex >= model.numBones) {
        out.WriteShort(0);
        out.WriteShort(0);
        parentDistances[k] = 0;
        continue;
      }
      Vec3 d = Subtract(t.origin, frame.boneTransforms[bone.parentIndex].origin);
      if (!e.hasDirection || !SameBits(d, e.offset)) {
        e.offset = d;
        e.distance = Normalize(d);
        Vec3 direction = VectorToAngles(d);
        e.direction[0] = AngleToShort(direction[PITCH]);
        e.direction[1] = AngleToShort(direction[YAW]);
        e.hasDirection = true;
      }
      parentDistances[k] = e.distance;
      out.WriteShort(e.direction[0]);
      out.WriteShort(e.direction[1]);
    }
  }
}

void WriteSurface(OutputFile& out, const Surface& surface, const SurfaceLayout& layout) {
  // The layout was computed from these tables; a count that disagrees with
  // its table would read past it.
  assert(surface.vertices.size() == static_cast<size_t>(surface.numVertices));
  assert(surface.triangles.size() == static_cast<size_t>(surface.numTriangles));
  assert(surface.collapseMap.size() >= static_cast<size_t>(surface.numVertices));
  int32_t headerPosition = out.Position();
  out.WriteInt(kSurfaceType);
  out.WriteName(surface.name);
  out.WriteZeros(64);  // shader name
  out.WriteInt(0);     // shader index
  out.WriteInt(surface.minLodVertices);
  out.WriteInt(-headerPosition);
  out.WriteInt(surface.numVertices);
  out.WriteInt(static_cast<int32_t>(layout.offsets.vertices));
  out.WriteInt(surface.numTriangles);
  out.WriteInt(static_cast<int32_t>(layout.offsets.triangles));
  out.WriteInt(static_cast<int32_t>(layout.offsets.collapseMap));
  out.WriteInt(static_cast<int32_t>(layout.boneRefs.size()));
  out.WriteInt(static_cast<int32_t>(layout.offsets.boneRefs));
  out.WriteInt(static_cast<int32_t>(layout.offsets.end));
  // MDS keeps 8 reserved bytes after each vertex's weight count.
  for (const SkinVertex& vertex : surface.vertices) WriteSkinVertex(out, vertex, 8);
  WriteTriangles(out, surface.triangles);
  WriteCollapseMap(out, surface);
  for (int32_t bone : layout.boneRefs) out.WriteInt(bone);
  assert(out.Position() - headerPosition == layout.offsets.end);
}

float TorsoWeight(const SkeletalModel& model, int32_t bone) {
  if (bone < 0 || bone >= model.numBones) return 0.0f;
  const Bone& record = model.bones[bone];
  return (record.flags & TorsoBoneFlag) ? record.torsoWeight : 0.0f;
}

}  // namespace

void WriteMds(SkeletalModel& model, const std::string& path, bool loop) {
  for (int b = 0; b < model.numBones; ++b) {
    if (CompareNoCase(model.bones[b].name, "Bip01 Pelvis") == 0) model.pelvisBone = b;
  }
  int numFrames = model.numFrames;
  if (loop && numFrames > 1) numFrames = model.numFrames - 1;

  std::printf("Saving Vorthal Skeletal Model (MDS) to %s\n", path.c_str());
  CopyName(model.name, path.c_str());

  std::vector<SurfaceLayout> layouts(model.numSurfaces);
  std::vector<SurfaceCounts> counts;
  int numWritten = 0;
  for (int s = 0; s < model.numSurfaces; ++s) {
    const Surface& surface = model.surfaces[s];
    if (surface.numTriangles == 0) continue;
    if (numWritten == kMaxWrittenSurfaces) Fatal("too many surfaces\n");
    if (SkippedByName(model, surface)) continue;
    SurfaceLayout& layout = layouts[s];
    BuildBoneRefs(model, surface, layout.boneRefs);
    counts.push_back(CountSurface(surface, static_cast<int64_t>(layout.boneRefs.size())));
    layout.selected = true;
    ++numWritten;
  }

  FileLayout file = LayOutMds(numFrames, model.numBones, model.numTags, counts);
  CheckLayoutFits(file, path, "MDS");
  for (int s = 0, written = 0; s < model.numSurfaces; ++s) {
    if (layouts[s].selected) layouts[s].offsets = file.surfaceOffsets[written++];
  }

  assert(model.bones.size() == static_cast<size_t>(model.numBones));
  assert(model.frames.size() >= static_cast<size_t>(numFrames));
  OutputFile out(path);
  out.WriteBytes("MDSV", 4);
  out.WriteInt(4);
  out.WriteName(model.name);
  out.WriteFloat(model.lodScale);
  out.WriteFloat(model.lodBias);
  out.WriteInt(numFrames);
  out.WriteInt(model.numBones);
  out.WriteInt(static_cast<int32_t>(file.frames));
  out.WriteInt(static_cast<int32_t>(file.bones));
  out.WriteInt(model.torsoParent);
  out.WriteInt(numWritten);
  out.WriteInt(static_cast<int32_t>(file.surfaces));
  out.WriteInt(model.numTags);
  out.WriteInt(static_cast<int32_t>(file.tags));
  out.WriteInt(static_cast<int32_t>(file.end));

  std::vector<float> parentDistances(model.numBones, 0.0f);
  WriteFrames(out, model, numFrames, parentDistances);

  for (int k = 0; k < model.numBones; ++k) {
    const Bone& bone = model.bones[k];
    out.WriteName(bone.name);
    out.WriteInt(bone.parentIndex);
    out.WriteFloat(TorsoWeight(model, k));
    out.WriteFloat(parentDistances[k]);
    out.WriteInt(StartsWith(bone.name, "tag_") ? TagBoneFlag : 0);
  }

  for (int s = 0; s < model.numSurfaces; ++s) {
    if (layouts[s].selected) WriteSurface(out, model.surfaces[s], layouts[s]);
  }

  for (const Tag& tag : model.tags) {
    int32_t boneIndex = -1;
    for (int b = 0; b < model.numBones; ++b) {
      if (std::strcmp(model.bones[b].name, tag.name) == 0) {
        boneIndex = b;
        break;
      }
    }
    if (boneIndex < 0) Fatal("couldn't find tag \"%s\" in bones\n", tag.name);
    out.WriteName(tag.name);
    // A tag whose bone was a root has parentBone -1 and no torso weight.
    out.WriteFloat(TorsoWeight(model, tag.parentBone));
    out.WriteInt(boneIndex);
  }

  assert(out.Position() == file.end);
  // MDS reports the surfaces it wrote.
  ReportWrittenFile(numWritten, model, out.Position());
  out.Finish();
}

}  // namespace corvask
