// Decoding of the MDS bone angles and rebuilding of each frame's skeleton.
#include "formats/mds_skeleton.h"

#include <cmath>
#include <strings.h>

namespace corvask {

namespace {

// One 16-bit step is 360/65536 degrees, so 16384 steps give 90 degrees and 65535 stops one step
// short of a full turn.
constexpr double kDegreesPerStep = 360.0 / 65536.0;
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// Returns the last bone whose name equals "Bip01 Pelvis" ignoring letter case. It returns 0 when
// no bone matches, and also when the table is empty.
int PelvisBone(const MdsFile& file) {
  int pelvis = 0;
  for (size_t b = 0; b < file.bones.size(); ++b) {
    if (strcasecmp(file.bones[b].name.c_str(), "Bip01 Pelvis") == 0) pelvis = static_cast<int>(b);
  }
  return pelvis;
}

}  // namespace

double ShortToDegrees(uint16_t angle) { return angle * kDegreesPerStep; }

// Worked example: pitch 0, yaw 90, roll 0 gives forward (0, 1, 0), left (-1, 0, 0) and up (0, 0,
// 1), so the three rows stay at right angles and each has length one.
void AnglesToRows(double pitch, double yaw, double roll, double rows[3][3]) {
  double sp = std::sin(pitch * kRadiansPerDegree), cp = std::cos(pitch * kRadiansPerDegree);
  double sy = std::sin(yaw * kRadiansPerDegree), cy = std::cos(yaw * kRadiansPerDegree);
  double sr = std::sin(roll * kRadiansPerDegree), cr = std::cos(roll * kRadiansPerDegree);
  double forward[3] = {cp * cy, cp * sy, -sp};
  double left[3] = {sr * sp * cy - cr * sy, sr * sp * sy + cr * cy, sr * cp};
  double up[3] = {cr * sp * cy + sr * sy, cr * sp * sy - sr * cy, cr * cp};
  for (int i = 0; i < 3; ++i) {
    rows[0][i] = forward[i];
    rows[1][i] = left[i];
    rows[2][i] = up[i];
  }
}

// Roll is passed as 0 because the forward row (cp cy, cp sy, -sp) has no roll term.
void AnglesToDirection(double pitch, double yaw, double out[3]) {
  double rows[3][3];
  AnglesToRows(pitch, yaw, 0, rows);
  for (int i = 0; i < 3; ++i) out[i] = rows[0][i];
}

// The caller must pass a frame within file.frames. Every bone's frame record must be present,
// which the parser ensures. On a loop the message is returned with out only partly posed.
std::string MdsFramePoses(const MdsFile& file, int frame, std::vector<BonePose>& out) {
  const MdsFrame& stored = file.frames[frame];
  size_t numBones = file.bones.size();
  out.assign(numBones, BonePose{});
  int pelvis = PelvisBone(file);
  // Orientation: the writer encodes the matrix whose columns are the axes,
  // or, for a bone named "tag_..." (exact case), the one whose rows are.
  for (size_t b = 0; b < numBones; ++b) {
    const MdsCompressedBone& bone = stored.bones[b];
    double m[3][3];
    AnglesToRows(ShortToDegrees(bone.orientation[0]), ShortToDegrees(bone.orientation[1]),
                 ShortToDegrees(bone.orientation[2]), m);
    bool rowsAreAxes = file.bones[b].name.compare(0, 4, "tag_") == 0;
    for (int axis = 0; axis < 3; ++axis) {
      // Either copies row axis of m as that axis or reads column axis, which transposes m.
      for (int i = 0; i < 3; ++i) out[b].axes[axis][i] = rowsAreAxes ? m[axis][i] : m[i][axis];
    }
  }
  // Origins, parents first: 0 = not placed, 1 = being placed, 2 = placed.
  std::vector<int> state(numBones, 0);
  std::vector<size_t> chain;
  // Follows parents from start, marking each bone 1, until it reaches a bone already placed or a
  // root. It then places the chain in reverse, so each parent is placed before its child. Reaching
  // a bone still marked 1 means the walk has come round to itself.
  for (size_t start = 0; start < numBones; ++start) {
    chain.clear();
    size_t b = start;
    while (state[b] != 2) {
      if (state[b] == 1) return "bone " + std::to_string(b) + " (" + file.bones[b].name + ") is its own ancestor";
      state[b] = 1;
      chain.push_back(b);
      int32_t parent = file.bones[b].parentIndex;
      // A parent index outside the table ends the walk as if the bone were a root.
      if (parent < 0 || parent >= static_cast<int32_t>(numBones)) break;
      b = static_cast<size_t>(parent);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      size_t bone = *it;
      int32_t parent = file.bones[bone].parentIndex;
      BonePose& pose = out[bone];
      if (parent < 0 || parent >= static_cast<int32_t>(numBones)) {
        // A root that is not the pelvis keeps the default origin (0, 0, 0).
        if (static_cast<int>(bone) == pelvis) {
          pose.origin[0] = stored.pelvisOrigin.x;
          pose.origin[1] = stored.pelvisOrigin.y;
          pose.origin[2] = stored.pelvisOrigin.z;
        }
      } else {
        const MdsCompressedBone& packed = stored.bones[bone];
        double direction[3];
        AnglesToDirection(ShortToDegrees(packed.parentDirection[0]), ShortToDegrees(packed.parentDirection[1]),
                          direction);
        double distance = file.bones[bone].parentDistance;
        // out[parent] is already final here, because the parent was either placed earlier (state
        // 2) or comes earlier in the reversed chain.
        for (int i = 0; i < 3; ++i) pose.origin[i] = out[parent].origin[i] + distance * direction[i];
      }
      state[bone] = 2;
    }
  }
  return "";
}

}  // namespace corvask
