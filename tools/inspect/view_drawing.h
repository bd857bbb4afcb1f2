// Draws one orthographic view of a cell into a rectangle of a Cairo context:
// triangles far to near, shaded by how squarely they face the viewer, then
// optionally the bones and the tags on top.
#ifndef TOOLS_INSPECT_VIEW_DRAWING_H_
#define TOOLS_INSPECT_VIEW_DRAWING_H_

#include <array>
#include <vector>

#include <cairo.h>

#include "tools/inspect/picture_scene.h"

namespace corvask {

// front: seen from +x (the model's forward axis), +y to the right;
// side: seen from -y, +x to the right. Z is up in both.
enum class ViewSide { kFront, kSide };

struct PanelRect {
  double x = 0, y = 0, width = 0, height = 0;
};

struct ViewStyle {
  double scale = 1;  // pixels per model unit
  bool bones = false;
  bool tags = false;
  double tagLength = 1;  // model units
  std::vector<std::array<double, 3>> surfaceColours;  // by surface index
};

// Draws the scene centred on its bounds into the panel.
void DrawView(cairo_t* cr, const PanelRect& panel, const CellScene& scene, ViewSide side, const ViewStyle& style);

}  // namespace corvask

#endif  // TOOLS_INSPECT_VIEW_DRAWING_H_
