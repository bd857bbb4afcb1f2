// The base-frame writer: the skinned mesh and the bone hierarchy without
// animation, in the ".skb" file that the up-to-date test recognises.
#ifndef COMPILER_WRITE_BASEFRAME_WRITER_H_
#define COMPILER_WRITE_BASEFRAME_WRITER_H_

#include <string>

#include "compiler/model/skeletal_model.h"

namespace corvask {

// Writes the model to path (the text also goes into the name field) and sets
// the model's name. Tag markers and the origin marker (named originName, the
// -origin value) are left out.
void WriteBaseFrame(SkeletalModel& model, const std::string& path, const char* originName);

}  // namespace corvask

#endif  // COMPILER_WRITE_BASEFRAME_WRITER_H_
