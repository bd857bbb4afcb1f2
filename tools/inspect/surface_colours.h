// A colour for each surface name: the same name gets the same colour in
// every picture, different names different hues.
#ifndef TOOLS_INSPECT_SURFACE_COLOURS_H_
#define TOOLS_INSPECT_SURFACE_COLOURS_H_

#include <array>
#include <string>

namespace corvask {

// Red, green and blue in 0..1 for the surface name.
std::array<double, 3> SurfaceColour(const std::string& name);

}  // namespace corvask

#endif  // TOOLS_INSPECT_SURFACE_COLOURS_H_
