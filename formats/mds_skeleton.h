// The MDS file stores no bone matrices: each frame holds every bone's
// orientation as three 16-bit angles and the direction from its parent as
// two, and the bone table one distance per bone (from the last frame). These
// functions turn them back into bone poses, the inverse of the writer's
// encoding, so what is drawn is what the stored numbers give.
#ifndef FORMATS_MDS_SKELETON_H_
#define FORMATS_MDS_SKELETON_H_

#include <cstdint>
#include <string>
#include <vector>

#include "formats/animated_model.h"
#include "formats/model_files.h"

namespace corvask {

// Degrees of a 16-bit angle (one step = 360/65536 degrees).
double ShortToDegrees(uint16_t angle);

// The rows forward, left, up of the rotation with the given pitch, yaw and
// roll in degrees: forward = (cp cy, cp sy, -sp), left and up to match.
void AnglesToRows(double pitch, double yaw, double roll, double rows[3][3]);

// The unit direction with the given pitch and yaw (the forward row).
void AnglesToDirection(double pitch, double yaw, double out[3]);

// The bone poses of one MDS frame. Roots are placed at the frame's pelvis
// origin when they are the pelvis bone ("Bip01 Pelvis" in any letter case,
// the last one, else bone 0), at (0, 0, 0) otherwise; every other bone at its
// parent's origin plus parentDistance along the stored direction. Returns ""
// or the message for a parent loop.
std::string MdsFramePoses(const MdsFile& file, int frame, std::vector<BonePose>& out);

}  // namespace corvask

#endif  // FORMATS_MDS_SKELETON_H_
