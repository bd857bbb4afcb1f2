// Builders of the format-neutral model view from the three parsed files.
#include "formats/animated_model.h"

#include "formats/mds_skeleton.h"

namespace corvask {

// Bones keep their names and parent indices, and each frame's poses come from MdsFramePoses. The
// first problem from any frame is returned at once, leaving out partly filled.
std::string AnimatedModelFromMds(const MdsFile& file, AnimatedModel& out) {
  // Resetting out first means nothing from an earlier load stays in it.
  out = AnimatedModel{};
  out.kind = ModelFileKind::kMds;
  out.name = file.name;
  for (const MdsBone& bone : file.bones) out.bones.push_back({bone.name, bone.parentIndex});
  out.frames.resize(file.frames.size());
  for (size_t f = 0; f < file.frames.size(); ++f) {
    std::string problem = MdsFramePoses(file, static_cast<int>(f), out.frames[f]);
    if (!problem.empty()) return problem;
  }
  for (const MdsSurface& s : file.surfaces) {
    out.surfaces.push_back({s.name, s.vertices, s.triangles, s.collapseMap, s.minLodVertices});
  }
  for (const MdsTag& tag : file.tags) out.tags.push_back({tag.name, tag.boneIndex});
  return "";
}

std::string AnimatedModelFromMd4(const Md4File& file, AnimatedModel& out) {
  out = AnimatedModel{};
  out.kind = ModelFileKind::kMd4;
  out.name = file.name;
  // The file keeps no bone table: bones are known by number only.
  for (int32_t b = 0; b < file.numBones; ++b) out.bones.push_back({"bone " + std::to_string(b), -1});
  out.frames.resize(file.frames.size());
  for (size_t f = 0; f < file.frames.size(); ++f) {
    // Each bone is 12 floats, three rows of four. For example, with r = 1 and axis = 2, m[6] goes
    // to axes[2][1], and m[7] goes to origin[1].
    for (const std::array<float, 12>& m : file.frames[f].bones) {
      // Row r is (axisX[r], axisY[r], axisZ[r], origin[r]).
      BonePose pose;
      for (int r = 0; r < 3; ++r) {
        for (int axis = 0; axis < 3; ++axis) pose.axes[axis][r] = m[r * 4 + axis];
        pose.origin[r] = m[r * 4 + 3];
      }
      out.frames[f].push_back(pose);
    }
  }
  // The first level of detail is the whole mesh; the others, when a file
  // has them, are separate meshes and not drawn.
  if (!file.lods.empty()) {
    for (const Md4Surface& s : file.lods[0].surfaces) {
      // An MD4 surface gets an empty collapse map, with its full vertex count as the minimum
      // level-of-detail count.
      out.surfaces.push_back({s.name, s.vertices, s.triangles, {}, s.numVertices});
    }
  }
  return "";
}

std::string AnimatedModelFromBaseFrame(const BaseFrameFile& file, AnimatedModel& out) {
  out = AnimatedModel{};
  out.kind = ModelFileKind::kBaseFrame;
  out.name = file.name;
  // restPose marks the single frame of default poses, one per bone, as no real animation;
  // TakeFramesFrom refuses such a model as a source.
  out.restPose = true;
  for (const BaseFrameBone& bone : file.bones) out.bones.push_back({bone.name, bone.parentIndex});
  out.frames.assign(1, std::vector<BonePose>(file.bones.size()));
  for (const BaseFrameSurface& s : file.surfaces) {
    out.surfaces.push_back({s.name, s.vertices, s.triangles, s.collapseMap, s.minLodVertices});
  }
  return "";
}

std::string LoadAnimatedModel(const std::string& bytes, AnimatedModel& out) {
  // The kind is judged from the bytes. A parser's problem is returned before any build runs, so
  // out is then left as it was.
  switch (ModelFileKindOf(bytes)) {
    case ModelFileKind::kMds: {
      MdsFile file;
      std::string problem = ParseMds(bytes, file);
      return problem.empty() ? AnimatedModelFromMds(file, out) : problem;
    }
    case ModelFileKind::kMd4: {
      Md4File file;
      std::string problem = ParseMd4(bytes, file);
      return problem.empty() ? AnimatedModelFromMd4(file, out) : problem;
    }
    case ModelFileKind::kBaseFrame: {
      BaseFrameFile file;
      std::string problem = ParseBaseFrame(bytes, file);
      return problem.empty() ? AnimatedModelFromBaseFrame(file, out) : problem;
    }
    case ModelFileKind::kUnknown:
      break;
  }
  return "not an MDS, MD4 or base-frame file";
}

std::string TakeFramesFrom(const AnimatedModel& source, AnimatedModel& target) {
  // The source must hold real frames and have as many bones as the target. Names are compared by
  // index unless the source is MD4.
  if (source.restPose) return "the pose file stores no frames";
  if (source.bones.size() != target.bones.size()) {
    return "the pose file has " + std::to_string(source.bones.size()) + " bones, the model " +
           std::to_string(target.bones.size());
  }
  // MD4 files name no bones; where both files do, the names must agree.
  if (source.kind != ModelFileKind::kMd4) {
    for (size_t b = 0; b < source.bones.size(); ++b) {
      if (source.bones[b].name != target.bones[b].name) {
        return "bone " + std::to_string(b) + " is " + source.bones[b].name + " in the pose file, " +
               target.bones[b].name + " in the model";
      }
    }
  }
  // Only the frames are copied; the target's bones, surfaces and tags stay as they were.
  target.frames = source.frames;
  target.restPose = false;
  return "";
}

}  // namespace corvask
