// The MDS writer: the whole skinned, animated model with bones packed into
// 16-bit angles, the bone table, the surfaces with their collapse maps and
// bone-reference lists, and the tags.
#ifndef COMPILER_WRITE_MDS_WRITER_H_
#define COMPILER_WRITE_MDS_WRITER_H_

#include <string>

#include "compiler/model/skeletal_model.h"

namespace corvask {

// Writes the model to path (the text also goes into the name field). With
// loop (the -loop option) the last of two or more frames is left out. Sets
// the model's name and pelvisBone and makes the pelvis a root once a
// surface lists it.
void WriteMds(SkeletalModel& model, const std::string& path, bool loop);

}  // namespace corvask

#endif  // COMPILER_WRITE_MDS_WRITER_H_
