// Channels of an Assimp animation sampled into the host's combined keys.
#include "exporter/model_import/animation_keys.h"

#include <algorithm>

namespace host {

namespace {

// Index of the key that starts the span holding time: the last key at or
// before it (0 before the first key).
template <typename Key>
unsigned SpanStart(const Key* keys, unsigned count, double time) {
  // upper_bound finds the first key after time, and the key before it is the span's start. For
  // keys at 0, 10 and 20 and time 15, it finds index 2 and returns 1.
  const Key* after = std::upper_bound(keys, keys + count, time,
                                      [](double t, const Key& key) { return t < key.mTime; });
  // A time before the first key gives 0 rather than wrapping round below it.
  return after == keys ? 0 : static_cast<unsigned>(after - keys - 1);
}

template <typename Key>
float SpanFraction(const Key* keys, unsigned i, double time) {
  // The callers clamp time strictly inside the keys, and SpanStart picks the last key at or before
  // time, so keys[i + 1] is strictly later and the divisor is positive. For keys at 10 and 20 and
  // time 15, the result is 0.5.
  return static_cast<float>((time - keys[i].mTime) / (keys[i + 1].mTime - keys[i].mTime));
}

// A channel part without keys falls back to rest. Times outside the keys hold the end values, and
// times between them are linear: halfway between (0,0,0) and (2,0,0) gives (1,0,0).
aiVector3D InterpolateVector(const aiVectorKey* keys, unsigned count, double time, const aiVector3D& rest) {
  if (count == 0) return rest;
  if (time <= keys[0].mTime) return keys[0].mValue;
  if (time >= keys[count - 1].mTime) return keys[count - 1].mValue;
  unsigned i = SpanStart(keys, count, time);
  float f = SpanFraction(keys, i, time);
  return keys[i].mValue + (keys[i + 1].mValue - keys[i].mValue) * f;
}

// Uses the same clamping as InterpolateVector, but between keys it uses Assimp's quaternion
// interpolation, then normalises the result.
aiQuaternion InterpolateRotation(const aiQuatKey* keys, unsigned count, double time, const aiQuaternion& rest) {
  if (count == 0) return rest;
  if (time <= keys[0].mTime) return keys[0].mValue;
  if (time >= keys[count - 1].mTime) return keys[count - 1].mValue;
  unsigned i = SpanStart(keys, count, time);
  aiQuaternion out;
  aiQuaternion::Interpolate(out, keys[i].mValue, keys[i + 1].mValue, SpanFraction(keys, i, time));
  return out.Normalize();
}

Point3 ToPoint(const aiVector3D& v) { return {v.x, v.y, v.z}; }

// The quaternion is copied component by component in x, y, z, w order.
TransformKey ToKey(const TransformParts& parts, TimeValue tick) {
  TransformKey key;
  key.tick = tick;
  key.position = ToPoint(parts.position);
  key.rotation = {parts.rotation.x, parts.rotation.y, parts.rotation.z, parts.rotation.w};
  key.scale = ToPoint(parts.scaling);
  return key;
}

}  // namespace

// Splits the matrix into the scale, rotation and translation that compose it.
TransformParts Decompose(const aiMatrix4x4& transform) {
  TransformParts parts;
  transform.Decompose(parts.scaling, parts.rotation, parts.position);
  return parts;
}

// Each part is evaluated separately against its own key list, so the three lists may have
// different times and counts.
TransformParts EvaluateChannel(const aiNodeAnim& channel, double time, const TransformParts& rest) {
  TransformParts parts;
  parts.position = InterpolateVector(channel.mPositionKeys, channel.mNumPositionKeys, time, rest.position);
  parts.rotation = InterpolateRotation(channel.mRotationKeys, channel.mNumRotationKeys, time, rest.rotation);
  parts.scaling = InterpolateVector(channel.mScalingKeys, channel.mNumScalingKeys, time, rest.scaling);
  return parts;
}

// An identity turn returns the parts unchanged. Otherwise the position is rotated and the turn is
// applied before the rotation, which leaves the scale as it is.
TransformParts Turned(const TransformParts& parts, const aiQuaternion& turn) {
  if (turn == aiQuaternion()) return parts;
  TransformParts out = parts;
  aiQuaternion t = turn;
  out.position = t.Rotate(parts.position);
  out.rotation = turn * parts.rotation;
  out.rotation.Normalize();
  return out;
}

std::vector<TransformKey> ChannelKeys(const aiNodeAnim& channel, const TransformParts& rest,
                                      const aiQuaternion& turn, const ModelTimeBase& base) {
  // Sorted and deduplicated, so a time at which position and rotation both have keys yields one
  // key, not two.
  std::vector<double> times;
  for (unsigned i = 0; i < channel.mNumPositionKeys; ++i) times.push_back(channel.mPositionKeys[i].mTime);
  for (unsigned i = 0; i < channel.mNumRotationKeys; ++i) times.push_back(channel.mRotationKeys[i].mTime);
  for (unsigned i = 0; i < channel.mNumScalingKeys; ++i) times.push_back(channel.mScalingKeys[i].mTime);
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());

  std::vector<TransformKey> keys;
  for (double time : times) {
    TimeValue tick = HostTick(base, time);
    // Ticks only grow: a time that lands on the same or an earlier tick than the last kept key is
    // skipped.
    if (!keys.empty() && tick <= keys.back().tick) continue;
    keys.push_back(ToKey(Turned(EvaluateChannel(channel, time, rest), turn), tick));
  }
  // A channel with no keys at all still gives one key, the rest pose turned, at tick 0.
  if (keys.empty()) keys.push_back(ToKey(Turned(rest, turn), 0));
  return keys;
}

// The identity test is exact. Any difference, however small, gives one key at tick 0.
std::vector<TransformKey> StillKeys(const TransformParts& parts) {
  TransformParts identity;
  if (parts.position == identity.position && parts.rotation == identity.rotation &&
      parts.scaling == identity.scaling) {
    return {};
  }
  return {ToKey(parts, 0)};
}

}  // namespace host
