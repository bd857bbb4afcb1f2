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
#include "compiler/console.h"
#include "compiler/write/output_file.h"
#include "compiler/settings.h"

namespace {

constexpr int kMaxWrittenSurfaces = 32;
constexpr int kHeaderSize = 120;
constexpr int kFrameHeaderSize = 52;
constexpr int kCompressedBoneSize = 12;
constexpr int kBoneRecordSize = 80;
constexpr int kSurfaceHeaderSize = 176;
constexpr int kTagRecordSize = 72;
constexpr int kSurfaceType = 8;
constexpr int32_t TagBoneFlag = 1;

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

struct SurfaceLayout {
  bool selected = false;
  std::vector<int32_t> boneRefs;
  int32_t trianglesOffset = 0;
  int32_t collapseMapOffset = 0;
  int32_t boneRefsOffset = 0;
  int32_t endOffset = 0;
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

void LayOutSurface(const Surface& surface, SurfaceLayout& layout) {
  int32_t offset = kSurfaceHeaderSize;
  for (const SkinVertex& vertex : surface.vertices) offset += 32 + 20 * vertex.numWeights;
  layout.trianglesOffset = offset;
  layout.collapseMapOffset = layout.trianglesOffset + 12 * surface.numTriangles;
  layout.boneRefsOffset = layout.collapseMapOffset + 4 * surface.numVertices;
  layout.endOffset = layout.boneRefsOffset + 4 * static_cast<int32_t>(layout.boneRefs.size());
}

// The orientation matrix of a bone: axes as columns, or as rows for the
// "tag_" bones.
Mat3 OrientationMatrix(const Bone& bone, const BoneTransform& t) {
  if (StartsWith(bone.name, "tag_")) return t.Axes();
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
  for (int f = 0; f < numFrames; ++f) {
    const Frame& frame = model.frames[f];
    assert(frame.boneTransforms.size() >= static_cast<size_t>(model.numBones));
    out.WriteVec3(frame.boundsMin);
    out.WriteVec3(frame.boundsMax);
    out.WriteVec3(Vec3{(frame.boundsMin.x + frame.boundsMax.x) * 0.5f,
                       (frame.boundsMin.y + frame.boundsMax.y) * 0.5f,
                       (frame.boundsMin.z + frame.boundsMax.z) * 0.5f});
    out.WriteFloat(frame.radius);
    bool hasPelvis = model.pelvisBone >= 0 && model.pelvisBone < model.numBones;
    out.WriteVec3(hasPelvis ? frame.boneTransforms[model.pelvisBone].origin : Vec3{});
    for (int k = 0; k < model.numBones; ++k) {
      const Bone& bone = model.bones[k];
      const BoneTransform& t = frame.boneTransforms[k];
      EncodedBone& e = encoded[k];
      const Mat3 m = OrientationMatrix(bone, t);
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
  out.WriteInt(kSurfaceHeaderSize);
  out.WriteInt(surface.numTriangles);
  out.WriteInt(layout.trianglesOffset);
  out.WriteInt(layout.collapseMapOffset);
  out.WriteInt(static_cast<int32_t>(layout.boneRefs.size()));
  out.WriteInt(layout.boneRefsOffset);
  out.WriteInt(layout.endOffset);
  for (const SkinVertex& vertex : surface.vertices) {
    out.WriteVec3(vertex.normal);
    out.WriteFloat(vertex.texCoord[0]);
    out.WriteFloat(vertex.texCoord[1]);
    out.WriteInt(vertex.numWeights);
    out.WriteZeros(8);
    for (int w = 0; w < vertex.numWeights; ++w) {
      const BoneWeight& weight = vertex.weights[w];
      out.WriteInt(weight.boneIndex);
      out.WriteFloat(weight.weight);
      out.WriteVec3(weight.offset);
    }
  }
  for (const auto& triangle : surface.triangles) {
    for (int32_t corner : triangle) out.WriteInt(corner);
  }
  for (int k = 0; k < surface.numVertices; ++k) out.WriteInt(surface.collapseMap[k]);
  for (int32_t bone : layout.boneRefs) out.WriteInt(bone);
  assert(out.Position() - headerPosition == layout.endOffset);
}

float TorsoWeight(const SkeletalModel& model, int32_t bone) {
  if (bone < 0 || bone >= model.numBones) return 0.0f;
  const Bone& record = model.bones[bone];
  return (record.flags & TorsoBoneFlag) ? record.torsoWeight : 0.0f;
}

}  // namespace

void WriteMds(SkeletalModel& model, const std::string& path) {
  for (int b = 0; b < model.numBones; ++b) {
    if (CompareNoCase(model.bones[b].name, "Bip01 Pelvis") == 0) model.pelvisBone = b;
  }
  int numFrames = model.numFrames;
  if (gSettings.loop && numFrames > 1) numFrames = model.numFrames - 1;

  std::printf("Saving Vorthal Skeletal Model (MDS) to %s\n", path.c_str());
  CopyName(model.name, path.c_str());

  std::vector<SurfaceLayout> layouts(model.numSurfaces);
  int numWritten = 0;
  int32_t surfaceBytes = 0;
  for (int s = 0; s < model.numSurfaces; ++s) {
    const Surface& surface = model.surfaces[s];
    if (surface.numTriangles == 0) continue;
    if (numWritten == kMaxWrittenSurfaces) Fatal("too many surfaces\n");
    if (SkippedByName(model, surface)) continue;
    SurfaceLayout& layout = layouts[s];
    BuildBoneRefs(model, surface, layout.boneRefs);
    LayOutSurface(surface, layout);
    layout.selected = true;
    ++numWritten;
    surfaceBytes += layout.endOffset;
  }

  int32_t bonesOffset = kHeaderSize + numFrames * (kFrameHeaderSize + kCompressedBoneSize * model.numBones);
  int32_t surfacesOffset = bonesOffset + kBoneRecordSize * model.numBones;
  int32_t tagsOffset = surfacesOffset + surfaceBytes;
  int32_t endOffset = tagsOffset + kTagRecordSize * model.numTags;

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
  out.WriteInt(kHeaderSize);
  out.WriteInt(bonesOffset);
  out.WriteInt(model.torsoParent);
  out.WriteInt(numWritten);
  out.WriteInt(surfacesOffset);
  out.WriteInt(model.numTags);
  out.WriteInt(tagsOffset);
  out.WriteInt(endOffset);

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

  assert(out.Position() == endOffset);
  Verbose("%4d surfaces\n", numWritten);
  Verbose("%4d bones\n", model.numBones);
  Verbose("%4d verts\n", model.numVertices);
  Verbose("file size: %d\n", out.Position());
  Verbose("---------------------\n");
  out.Finish();
}
