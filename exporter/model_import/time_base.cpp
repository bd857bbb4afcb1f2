// Frame rate, ticks per frame and range from an animation's keys.
#include "exporter/model_import/time_base.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace host {

namespace {

constexpr int kMinFrameRate = 10;
constexpr int kMaxFrameRate = 240;
constexpr int kTicksPerFrame = 4800;
// Ranges stay well inside a tick, so that frame arithmetic cannot overflow.
constexpr double kMaxRangeTicks = 1 << 30;

template <typename Key>
void AddTimes(const Key* keys, unsigned count, std::vector<double>* times) {
  for (unsigned i = 0; i < count; ++i) times->push_back(keys[i].mTime);
}

bool Whole(double x) { return std::floor(x) == x; }

}  // namespace

ModelTimeBase ChooseTimeBase(const aiAnimation* animation) {
  ModelTimeBase base;
  // Without an animation, every field keeps its default value.
  if (animation == nullptr) return base;
  // A zero or negative tick rate counts as 25 animation ticks per second.
  base.animationTicksPerSecond = animation->mTicksPerSecond > 0 ? animation->mTicksPerSecond : 25.0;
  const double perSecond = base.animationTicksPerSecond;

  std::vector<double> times;
  for (unsigned c = 0; c < animation->mNumChannels; ++c) {
    const aiNodeAnim* channel = animation->mChannels[c];
    AddTimes(channel->mPositionKeys, channel->mNumPositionKeys, &times);
    AddTimes(channel->mRotationKeys, channel->mNumRotationKeys, &times);
    AddTimes(channel->mScalingKeys, channel->mNumScalingKeys, &times);
  }
  std::sort(times.begin(), times.end());
  // Holds sorted, distinct key times, so keys shared by several channels count once and no spacing
  // below is zero.
  times.erase(std::unique(times.begin(), times.end()), times.end());

  // An example of this case is 30 ticks per second with keys at 0, 1 and 2, which gives 30 frames
  // per second.
  bool countsFrames = Whole(perSecond) && perSecond >= kMinFrameRate && perSecond <= kMaxFrameRate &&
                      std::all_of(times.begin(), times.end(), Whole);
  if (countsFrames) {
    base.frameRate = static_cast<int>(perSecond);
  } else {
    double closest = std::numeric_limits<double>::infinity();
    // Takes the smallest gap between keys: 4800 ticks per second with keys 160 apart gives
    // round(4800 / 160) = 30. With fewer than two keys the gap stays infinite, the rate rounds to
    // 0 and 30 stays.
    for (size_t i = 1; i < times.size(); ++i) closest = std::min(closest, times[i] - times[i - 1]);
    double rate = std::round(perSecond / closest);
    if (rate >= kMinFrameRate && rate <= kMaxFrameRate) base.frameRate = static_cast<int>(rate);
  }

  // The range starts at 0 unless some key lies earlier.
  double first = times.empty() ? 0.0 : std::min(0.0, times.front());
  double last = std::max(animation->mDuration, times.empty() ? 0.0 : times.back());
  double firstFrame = std::floor(first / perSecond * base.frameRate);
  // The 1e-3 slack keeps a time a hair past a whole frame from adding a whole extra frame.
  double lastFrame = std::ceil(last / perSecond * base.frameRate - 1e-3);
  double frames = std::max(std::fabs(firstFrame), std::fabs(lastFrame)) + 1;
  // Keeps the frame farthest from 0 within 2^30 ticks: 300000 frames give floor(2^30 / 300001) =
  // 3579 ticks per frame, never fewer than 1.
  base.ticksPerFrame =
      static_cast<int>(std::max(1.0, std::min<double>(kTicksPerFrame, std::floor(kMaxRangeTicks / frames))));
  base.range.start = static_cast<TimeValue>(firstFrame * base.ticksPerFrame);
  base.range.end = static_cast<TimeValue>(lastFrame * base.ticksPerFrame);
  return base;
}

TimeValue HostTick(const ModelTimeBase& base, double animationTime) {
  double ticks = animationTime / base.animationTicksPerSecond * base.frameRate * base.ticksPerFrame;
  // Clamped before the cast, so a time beyond TimeValue's range gives its limit rather than an
  // overflowing conversion.
  ticks = std::clamp(std::round(ticks), static_cast<double>(std::numeric_limits<TimeValue>::min()),
                     static_cast<double>(std::numeric_limits<TimeValue>::max()));
  return static_cast<TimeValue>(ticks);
}

double AnimationTime(const ModelTimeBase& base, TimeValue tick) {
  // Undoes HostTick without rounding.
  return static_cast<double>(tick) / (static_cast<double>(base.frameRate) * base.ticksPerFrame) *
         base.animationTicksPerSecond;
}

}  // namespace host
