// The torso weight and LOD settings file that accompanies every skeleton
// text file: the spine bones with their share of the torso animation, and
// the frame, scale and bias of the level-of-detail computation.
#ifndef COMPILER_READ_SETTINGS_FILE_H_
#define COMPILER_READ_SETTINGS_FILE_H_

#include <string>

#include "compiler/model/skeletal_model.h"

namespace corvask {

// The settings file beside a skeleton file: its final ".skl" (in any letter
// case) replaced by ".skd", or ".skd" appended when the path does not end in
// ".skl".
std::string SettingsPath(const std::string& sourcePath);

// Reads the settings file of sourcePath into the model: torsoParent, the
// torso flags and weights of the bones, lodFrame, lodScale and lodBias.
// The file is required; any malformed input is fatal.
void ReadSettingsFile(SkeletalModel& model, const std::string& sourcePath);

}  // namespace corvask

#endif  // COMPILER_READ_SETTINGS_FILE_H_
