// A node's local transform over time as the host's keys. The host
// interpolates between keys linearly in position and scale and spherically
// in rotation, and holds the first and last key, as Assimp's evaluator does
// within each channel: keys at the union of a channel's key times, each with
// all three parts evaluated there, reproduce the channel exactly.
#ifndef EXPORTER_MODEL_IMPORT_ANIMATION_KEYS_H_
#define EXPORTER_MODEL_IMPORT_ANIMATION_KEYS_H_

#include <assimp/anim.h>
#include <assimp/matrix4x4.h>
#include <vector>

#include "exporter/host/host_scene.h"
#include "exporter/model_import/time_base.h"

namespace host {

// A transform's parts, as Assimp composes them: scale, then rotation, then
// translation.
struct TransformParts {
  aiVector3D position;
  aiQuaternion rotation;
  aiVector3D scaling{1, 1, 1};
};

TransformParts Decompose(const aiMatrix4x4& transform);

// The channel's transform at an animation time: each part interpolated
// between the keys around the time, held before the first and after the
// last key; a part without keys comes from rest.
TransformParts EvaluateChannel(const aiNodeAnim& channel, double time, const TransformParts& rest);

// Turned by the rotation applied after the transform (the model's up-axis
// turn, for the root).
TransformParts Turned(const TransformParts& parts, const aiQuaternion& turn);

// The host's keys of an animated node: one per distinct key time of the
// channel, at its nearest host tick (later times that fall on the same tick
// are dropped). turn is applied after each.
std::vector<TransformKey> ChannelKeys(const aiNodeAnim& channel, const TransformParts& rest,
                                      const aiQuaternion& turn, const ModelTimeBase& base);

// The key of a node that does not move: none for the identity.
std::vector<TransformKey> StillKeys(const TransformParts& parts);

}  // namespace host

#endif  // EXPORTER_MODEL_IMPORT_ANIMATION_KEYS_H_
