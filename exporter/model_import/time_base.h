// The host's time base for one animation of a model file: ticks per frame,
// frame rate and animation range, and the host tick of an animation time.
#ifndef EXPORTER_MODEL_IMPORT_TIME_BASE_H_
#define EXPORTER_MODEL_IMPORT_TIME_BASE_H_

#include <assimp/anim.h>

#include "exporter/host/host_types.h"

namespace host {

struct ModelTimeBase {
  int ticksPerFrame = 4800;
  int frameRate = 30;
  double animationTicksPerSecond = 25;  // the animation's own time unit
  Interval range;                      // in host ticks
};

// The time base of the animation (none: a still model of one frame). The
// frame rate is the animation's when it counts its time in frames (10 to
// 240 per second, every key on a whole frame), else the rate of its
// closest keys when that lies in the same span, else 30. Ticks per frame
// are 4800, fewer for animations too long for the range to fit a tick. The
// range runs from 0 (or an earlier first key) to the frame at or after the
// later of the duration and the last key.
ModelTimeBase ChooseTimeBase(const aiAnimation* animation);

// The host tick nearest to an animation time (in the animation's ticks).
TimeValue HostTick(const ModelTimeBase& base, double animationTime);

// The animation time of a host tick.
double AnimationTime(const ModelTimeBase& base, TimeValue tick);

}  // namespace host

#endif  // EXPORTER_MODEL_IMPORT_TIME_BASE_H_
