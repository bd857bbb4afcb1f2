// Reads a skeleton text file section by section: header, materials, bones,
// vertices, triangles and frames. Every array grows as its items are read,
// so a count in the file never decides an allocation by itself.
#include "compiler/read/skeleton_reader.h"

#include <climits>
#include <cstring>
#include <utility>

#include "compiler/console.h"
#include "compiler/read/script.h"

namespace corvask {

using namespace common;

namespace {

const char kPelvisName[] = "Bip01 Pelvis";
const float kBodyModelDrop = 24.0f;

// Reads the value after a count keyword; a negative count is an error.
int32_t ReadCount(Script& script, const char* keyword) {
  script.ExpectKeyword(keyword, true);
  int32_t count = script.ReadInt(false);
  if (count < 0) script.ScriptFail("%s %d is negative", keyword, count);
  return count;
}

void ReadHeader(Script& script) {
  script.ExpectKeyword("SKELETON", true);
  script.ExpectKeyword("VERSION", true);
  int32_t version = script.ReadInt(false);
  if (version != 1) script.ScriptFail("Expecting version %d but found version %d.\n", 1, version);
}

// Materials named in the ignore list make no surface.
void ReadMaterials(Script& script, SkeletalModel& model) {
  int32_t count = ReadCount(script, "NUMMATERIALS");
  for (int32_t i = 0; i < count; ++i) {
    script.ExpectKeyword("MATERIAL", true);
    int32_t number = script.ReadInt(false);
    const char* name = script.ReadToken(false);
    if (IsIgnored(model, name)) continue;
    Surface surface;
    surface.materialNumber = number;
    CopyName(surface.name, name);
    model.surfaces.push_back(std::move(surface));
  }
  model.numSurfaces = static_cast<int32_t>(model.surfaces.size());
}

// Fails when following parents from some bone runs round a loop through
// two or more bones. A walk ends at a root or at a bone that is its own
// parent (bone pruning removes such a bone or stops on it); after numBones
// steps from any bone, a walk that has not ended stands on a loop.
void CheckParentLoops(Script& script, const SkeletalModel& model) {
  for (int32_t i = 0; i < model.numBones; ++i) {
    int32_t bone = i;
    for (int32_t step = 0; step < model.numBones && bone != -1; ++step) {
      int32_t parent = model.bones[bone].parentIndex;
      if (parent == bone) {
        bone = -1;
        break;
      }
      bone = parent;
    }
    if (bone != -1) {
      script.ScriptFail("Parent loop in bone hierarchy through bone %d '%s'", bone, model.bones[bone].name);
    }
  }
}

void ReadBones(Script& script, SkeletalModel& model) {
  int32_t count = ReadCount(script, "NUMBONES");
  if (count > MAX_BONES) script.ScriptFail("Too many bones in model.  Numbones cannot exceed %d.", MAX_BONES);
  model.bones.resize(count);
  model.numBones = count;
  for (int32_t i = 0; i < count; ++i) {
    Bone& bone = model.bones[i];
    const char* word = script.ReadToken(true);
    if (std::strcmp(word, "BONE") == 0) {
      bone.flags = 0;
    } else if (std::strcmp(word, "LEGBONE") == 0) {
      bone.flags = LegBoneFlag;
    } else {
      script.ScriptFail("Expecting 'BONE' or 'LEGBONE' but found '%s'", word);
    }
    if (script.ReadInt(false) != i) script.ScriptFail("Bone number out of sync");
    int32_t parent = script.ReadInt(false);
    if (parent < -1 || parent >= count) script.ScriptFail("Parent bone out of range");
    bone.parentIndex = parent;
    CopyName(bone.name, script.ReadLineText());
    if (CompareNoCase(bone.name, kPelvisName) == 0) bone.parentIndex = -1;
  }
  CheckParentLoops(script, model);
}

void ReadVertices(Script& script, SkeletalModel& model) {
  int32_t count = ReadCount(script, "NUMVERTS");
  for (int32_t i = 0; i < count; ++i) {
    SkinVertex vertex;
    script.ExpectKeyword("VERT", true);
    if (script.ReadInt(false) != i) script.ScriptFail("Vertex number out of sync");
    vertex.sourceIndex = i;
    script.ExpectKeyword("NORMAL", true);
    vertex.normal = script.ReadVec3(false);
    int32_t numWeights = ReadCount(script, "BONES");
    if (numWeights >= MAX_WEIGHTS) Fatal("Exceeded %d bones on vertex %d\n", MAX_WEIGHTS, i);
    vertex.numWeights = numWeights;
    for (int32_t w = 0; w < numWeights; ++w) {
      BoneWeight& weight = vertex.weights[w];
      script.ExpectKeyword("BONE", true);
      weight.boneIndex = script.ReadInt(false);
      if (weight.boneIndex < 0 || weight.boneIndex >= model.numBones) {
        script.ScriptFail("Vertex %d has a weight on bone %d, which is not a bone of this model (%d bones)", i,
                          weight.boneIndex, model.numBones);
      }
      weight.weight = static_cast<float>(script.ReadReal(false));
      weight.offset = script.ReadVec3(false);
    }
    model.vertices.push_back(vertex);
    model.invalidVertexMarks.push_back(0);
  }
  model.numVertices = count;
}

void ReadTriangles(Script& script, SkeletalModel& model) {
  int32_t count = ReadCount(script, "NUMFACES");
  for (int32_t i = 0; i < count; ++i) {
    Triangle triangle;
    script.ExpectKeyword("TRI", true);
    triangle.materialNumber = script.ReadInt(false);
    for (TriangleCorner& corner : triangle.corners) {
      corner.vertexIndex = script.ReadInt(false);
      if (corner.vertexIndex < 0 || corner.vertexIndex >= model.numVertices) {
        script.ScriptFail("Vertex index out of range");
      }
      corner.texCoord[0] = static_cast<float>(script.ReadReal(false));
      corner.texCoord[1] = static_cast<float>(script.ReadReal(false));
    }
    model.triangles.push_back(triangle);
  }
  model.numTriangles = count;
}

// Reads one bone pose of a frame into transform (nullptr drops the values).
void ReadBonePose(Script& script, int32_t bone, BoneTransform* transform, bool checkNumber) {
  script.ExpectKeyword("BONE", true);
  int32_t number = script.ReadInt(false);
  if (checkNumber && number != bone) script.ScriptFail("Bone number out of sync");
  BoneTransform pose;
  script.ExpectKeyword("OFFSET", true);
  pose.origin = script.ReadVec3(false);
  script.ExpectKeyword("X", true);
  pose.axisX = script.ReadVec3(false);
  script.ExpectKeyword("Y", true);
  pose.axisY = script.ReadVec3(false);
  script.ExpectKeyword("Z", true);
  pose.axisZ = script.ReadVec3(false);
  if (transform != nullptr) *transform = pose;
}

void SkipFrame(Script& script, const SkeletalModel& model) {
  script.ExpectKeyword("FRAME", true);
  script.ReadInt(false);
  for (int32_t b = 0; b < model.numBones; ++b) ReadBonePose(script, b, nullptr, false);
}

// The number of file frames merged into one kept frame: the frame rate over
// the wanted rate, rounded, at least 1 (also for a zero or invalid rate).
int32_t FrameStep(float rate, float wanted) {
  double step = static_cast<double>(rate / wanted) + 0.5;
  if (!(step >= 1.0)) return 1;
  if (step >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  return static_cast<int32_t>(step);
}

void ReadFrames(Script& script, SkeletalModel& model, std::optional<float> fps) {
  script.ExpectKeyword("FRAMERATE", true);
  float rate = static_cast<float>(script.ReadReal(false));
  int32_t fileFrames = ReadCount(script, "NUMFRAMES");

  int32_t step = 1;
  int32_t kept = fileFrames;
  model.frameRate = rate;
  if (fps.has_value()) {
    step = FrameStep(rate, *fps);
    model.frameRate = rate / static_cast<float>(step);
    if (model.frameRate < 1.0f) model.frameRate = 1.0f;
    // At least one frame is kept, also from a file that declares none.
    kept = fileFrames / step;
    if (kept < 1) kept = 1;
  }

  int32_t consumed = 0;
  for (int32_t k = 0; k < kept; ++k) {
    script.ExpectKeyword("FRAME", true);
    if (script.ReadInt(false) / step != k) script.ScriptFail("Frame number out of sync");
    Frame frame;
    frame.boneTransforms.resize(model.numBones);
    ClearBounds(frame.boundsMin, frame.boundsMax);
    for (int32_t b = 0; b < model.numBones; ++b) {
      BoneTransform& pose = frame.boneTransforms[b];
      ReadBonePose(script, b, &pose, true);
      if (model.isBodyModel) pose.origin.z -= kBodyModelDrop;
    }
    model.frames.push_back(std::move(frame));
    model.numFrames = k + 1;
    ++consumed;
    for (int32_t s = 1; s < step && consumed < fileFrames; ++s, ++consumed) SkipFrame(script, model);
  }
  for (; consumed < fileFrames; ++consumed) SkipFrame(script, model);
}

}  // namespace

void LoadSkeleton(SkeletalModel& model, const std::string& path, std::optional<float> fps) {
  ClearModel(model);
  CopyName(model.name, path.c_str());
  Script script;
  script.LoadFile(path);
  model.isBodyModel = path.find("body.skl") != std::string::npos ? 1 : 0;

  ReadHeader(script);
  ReadMaterials(script, model);
  ReadBones(script, model);
  ReadVertices(script, model);
  ReadTriangles(script, model);
  ReadFrames(script, model, fps);
  script.ExpectKeyword("END", true);
}

}  // namespace corvask
