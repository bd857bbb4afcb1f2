// Feeds arbitrary bytes to the settings file reader, over a small model with
// a chain of bones and a few frames.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "compiler/console.h"
#include "compiler/read/settings_file.h"
#include "compiler/model/skeletal_model.h"
#include "fuzz/fuzz_support.h"

using namespace corvask;

namespace {
SkeletalModel MakeModel() {
  SkeletalModel model;
  const char* names[] = {"root", "Bip01 Pelvis", "Bip01 Spine", "Bip01 Neck", "Bip01 Head", "tag_head"};
  model.numBones = 6;
  model.bones.resize(6);
  for (int b = 0; b < 6; ++b) {
    CopyName(model.bones[b].name, names[b]);
    model.bones[b].parentIndex = b - 1;
  }
  model.numFrames = 20;
  model.frames.resize(20);
  for (Frame& frame : model.frames) frame.boneTransforms.resize(6);
  return model;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceStandardOutput();
  std::string source = ScratchDir() + "/hero.skl";
  WriteBytes(ScratchDir() + "/hero.skd", data, size);
  SkeletalModel model = MakeModel();
  try {
    ReadSettingsFile(model, source);
  } catch (const FatalError&) {
  }
  return 0;
}
