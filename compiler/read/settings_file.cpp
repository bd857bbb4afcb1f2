// Reads the settings file: spine bones and their weights, the propagation of
// the torso mark to their descendants, and the LOD frame, scale and bias.
#include "compiler/read/settings_file.h"

#include <cstdio>
#include <string>

#include "compiler/console.h"
#include "compiler/read/script.h"

namespace corvask {

namespace {

// Marks the listed spine bones; the bone of the first line also gives the
// torso parent.
void ReadSpineBones(Script& script, SkeletalModel& model, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    std::string name = script.ReadQuoted(true);
    float weight = static_cast<float>(script.ReadReal(false));
    for (Bone& bone : model.bones) {
      if (CompareNoCase(bone.name, name.c_str()) != 0) continue;
      if (i == 0) model.torsoParent = bone.parentIndex;
      bone.torsoWeight = weight;
      bone.flags |= TorsoBoneFlag;
      break;
    }
  }
}

// One pass in index order: a bone below a torso bone joins the torso with
// full weight, so whole subtrees are marked when parents precede children.
void PropagateTorso(SkeletalModel& model) {
  for (Bone& bone : model.bones) {
    if (bone.flags & TorsoBoneFlag) continue;
    int32_t parent = bone.parentIndex;
    if (parent < 0 || parent >= model.numBones) continue;
    if (model.bones[parent].flags & TorsoBoneFlag) {
      bone.torsoWeight = 1.0f;
      bone.flags |= TorsoBoneFlag;
    }
  }
}

void ReadLodFrame(Script& script, SkeletalModel& model, const std::string& path) {
  script.ExpectKeyword("LODFRAME", true);
  int32_t value = script.ReadInt(false);
  int64_t frame = value;
  if (frame < 0) frame += model.numFrames;
  if (frame >= model.numFrames) {
    std::printf(" >> Warning: LOD frame beyond range, using last frame\n");
    frame = model.numFrames - 1;
  }
  if (frame < 0) {
    script.ScriptFail("%s: LODFRAME %d is not a valid frame for this model (%d frames)", path.c_str(), value,
                      model.numFrames);
  }
  model.lodFrame = static_cast<int32_t>(frame);
}

}  // namespace

std::string SettingsPath(const std::string& sourcePath) {
  std::string path = sourcePath;
  if (path.size() >= 4 && CompareNoCase(path.c_str() + path.size() - 4, ".skl") == 0) path.resize(path.size() - 4);
  return path + ".skd";
}

void ReadSettingsFile(SkeletalModel& model, const std::string& sourcePath) {
  std::string path = SettingsPath(sourcePath);
  Script script;
  script.LoadFile(path);

  script.ExpectKeyword("VERSION", true);
  int32_t version = script.ReadInt(false);
  if (version != 1) {
    script.ScriptFail("%s: Expecting version %d but found version %d.\n", path.c_str(), 1, version);
  }

  script.ExpectKeyword("NUMSPINEBONES", true);
  int32_t count = script.ReadInt(false);
  if (count < 1) {
    std::printf("no spine bones found, assuming non-character model\n");
  } else {
    ReadSpineBones(script, model, count);
    PropagateTorso(model);
  }

  ReadLodFrame(script, model, path);
  script.ExpectKeyword("LODSCALE", true);
  model.lodScale = static_cast<float>(script.ReadReal(false));
  script.ExpectKeyword("LODBIAS", true);
  model.lodBias = static_cast<float>(script.ReadReal(false));
}

}  // namespace corvask
