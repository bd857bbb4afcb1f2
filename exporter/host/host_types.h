// Small value types of the host: class identifiers, time and intervals.
#ifndef EXPORTER_HOST_HOST_TYPES_H_
#define EXPORTER_HOST_HOST_TYPES_H_

#include <cstdint>

namespace host {

class Class_ID {
 public:
  Class_ID() = default;
  Class_ID(uint32_t a, uint32_t b) : a_(a), b_(b) {}
  uint32_t PartA() const { return a_; }
  uint32_t PartB() const { return b_; }
  bool operator==(const Class_ID& o) const { return a_ == o.a_ && b_ == o.b_; }
  bool operator!=(const Class_ID& o) const { return !(*this == o); }

 private:
  uint32_t a_ = 0, b_ = 0;
};

// Super class IDs the plug-in and the scene use.
constexpr uint32_t GEN_DERIVOB_CLASS_ID = 0x0002;
constexpr uint32_t GEOMOBJECT_CLASS_ID = 0x0010;
constexpr uint32_t HELPER_CLASS_ID = 0x0011;
constexpr uint32_t SCENE_EXPORT_CLASS_ID = 0x0A20;

// The class of triangle-mesh objects, the target of object conversion.
extern const Class_ID triObjectClassID;

// Time in ticks.
using TimeValue = int32_t;

struct Interval {
  TimeValue start = 0;
  TimeValue end = 0;
  TimeValue Start() const { return start; }
  TimeValue End() const { return end; }
};

// The scene's time base.
int GetTicksPerFrame();
int GetFrameRate();
void SetTimeBase(int ticksPerFrame, int frameRate);

}  // namespace host

#endif  // EXPORTER_HOST_HOST_TYPES_H_
