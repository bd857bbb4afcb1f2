// The MD4 writer: the skinned, animated model with every bone of every frame
// as a full 3 x 4 matrix and the surfaces inside one level-of-detail block.
#ifndef COMPILER_WRITE_MD4_WRITER_H_
#define COMPILER_WRITE_MD4_WRITER_H_

#include <string>

#include "compiler/model/skeletal_model.h"

namespace corvask {

// Writes the model to path (the text also goes into the name field) and sets
// the model's name. With loop (the -loop option) the last of two or more
// frames is left out.
void WriteMd4(SkeletalModel& model, const std::string& path, bool loop);

}  // namespace corvask

#endif  // COMPILER_WRITE_MD4_WRITER_H_
