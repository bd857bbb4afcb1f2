// Surface colours: a hue from a hash of the name, fixed saturation and value.
#include "tools/inspect/surface_colours.h"

#include <cmath>
#include <cstdint>

namespace corvask {

std::array<double, 3> SurfaceColour(const std::string& name) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
  // Golden-ratio steps of the hash spread nearby hashes over the circle.
  double hue = std::fmod((hash % 1000) * 0.618033988749895, 1.0) * 6.0;
  double saturation = 0.55, value = 0.9;
  int sector = static_cast<int>(hue) % 6;
  double f = hue - std::floor(hue);
  double p = value * (1 - saturation), q = value * (1 - saturation * f), t = value * (1 - saturation * (1 - f));
  switch (sector) {
    case 0: return {value, t, p};
    case 1: return {q, value, p};
    case 2: return {p, value, t};
    case 3: return {p, q, value};
    case 4: return {t, p, value};
    default: return {value, p, q};
  }
}

}  // namespace corvask
