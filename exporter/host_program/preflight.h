// The preflight report: before an export, what the game files will lose of
// the scene, each finding with a fix the user can apply.
#ifndef EXPORTER_HOST_PROGRAM_PREFLIGHT_H_
#define EXPORTER_HOST_PROGRAM_PREFLIGHT_H_

#include <cstdint>
#include <ostream>

#include "exporter/host/host_scene.h"

namespace host {

// What the report needs besides the scene.
struct PreflightInput {
  // The frames to be exported, as ticks: from startTick to endTick, one
  // frame every ticksPerFrame ticks.
  TimeValue startTick = 0;
  TimeValue endTick = 0;
  int ticksPerFrame = 160;
  // Vertices of skinned meshes that had no weight and were bound to their
  // mesh's node when the scene was made (a model importer counts them; a
  // scene file has none).
  int64_t verticesBoundWithoutWeights = 0;
};

// The input for an export of the host's whole animation range.
PreflightInput PreflightInputFor(const HostInterface& host);

// Writes the report, one finding per item with its fix on the next line,
// or one line saying that nothing is lost. Answers the number of findings.
int WritePreflightReport(Scene& scene, const PreflightInput& input, std::ostream& out);

}  // namespace host

#endif  // EXPORTER_HOST_PROGRAM_PREFLIGHT_H_
