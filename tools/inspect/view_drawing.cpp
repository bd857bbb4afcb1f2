// Orthographic drawing of a posed model with Cairo.
#include "tools/inspect/view_drawing.h"

#include <algorithm>
#include <cmath>

namespace corvask {

using namespace common;

namespace {

// An orthographic mapping that drops the depth axis (x for the front view, y for the side view).
// worldCentre maps onto the panel centre, and scale is in pixels per model unit.
struct Projection {
  ViewSide side;
  double scale, centreX, centreY;  // panel centre in pixels
  Vec3 worldCentre;

  // Screen position of a model point.
  void Project(const Vec3& p, double& sx, double& sy) const {
    // Screen y is subtracted because Cairo's y grows downward while model z is up. For example,
    // with scale 10 and centreY 300, a point 5 units above worldCentre.z lands at sy = 250.
    double horizontal = side == ViewSide::kFront ? p.y - worldCentre.y : p.x - worldCentre.x;
    sx = centreX + horizontal * scale;
    sy = centreY - (p.z - worldCentre.z) * scale;
  }
  // Distance toward the viewer: larger is nearer.
  double Nearness(const Vec3& p) const { return side == ViewSide::kFront ? p.x : -p.y; }
  // The unit vector toward the viewer, matching Nearness: +x for the front view, -y for the side
  // view.
  Vec3 TowardViewer() const { return side == ViewSide::kFront ? Vec3{1, 0, 0} : Vec3{0, -1, 0}; }
};

// Flat shading is 0.3 plus 0.7 times the absolute cosine between the normal and the viewing
// direction. A triangle facing the viewer squarely gets 1.0, one seen edge-on gets 0.3, and a
// triangle with a zero-length normal also gets 0.3.
double Shade(const SceneTriangle& t, const Vec3& towardViewer) {
  Vec3 e1{t.corners[1].x - t.corners[0].x, t.corners[1].y - t.corners[0].y, t.corners[1].z - t.corners[0].z};
  Vec3 e2{t.corners[2].x - t.corners[0].x, t.corners[2].y - t.corners[0].y, t.corners[2].z - t.corners[0].z};
  double nx = double(e1.y) * e2.z - double(e1.z) * e2.y;
  double ny = double(e1.z) * e2.x - double(e1.x) * e2.z;
  double nz = double(e1.x) * e2.y - double(e1.y) * e2.x;
  double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (length == 0) return 0.3;
  // Both sides lit alike: the winding of a surface does not matter here.
  double facing = std::fabs(nx * towardViewer.x + ny * towardViewer.y + nz * towardViewer.z) / length;
  return 0.3 + 0.7 * facing;
}

// This is a painter's algorithm: triangles are ordered by the mean nearness of their corners,
// farthest first. Colours are computed once in that order and reused by both fill passes.
void DrawTriangles(cairo_t* cr, const CellScene& scene, const Projection& view, const ViewStyle& style) {
  std::vector<std::pair<double, int>> order;
  order.reserve(scene.triangles.size());
  for (size_t i = 0; i < scene.triangles.size(); ++i) {
    const SceneTriangle& t = scene.triangles[i];
    double nearness = (view.Nearness(t.corners[0]) + view.Nearness(t.corners[1]) + view.Nearness(t.corners[2])) / 3;
    order.push_back({nearness, static_cast<int>(i)});
  }
  // The pairs sort ascending by nearness, with ties broken by triangle index, so the farthest
  // triangles come first.
  std::sort(order.begin(), order.end());
  Vec3 towardViewer = view.TowardViewer();
  std::vector<std::array<double, 3>> colours;
  colours.reserve(order.size());
  for (const auto& [nearness, index] : order) {
    const SceneTriangle& t = scene.triangles[index];
    double shade = Shade(t, towardViewer);
    // surfaceColours needs an entry for every surface index that appears in the scene.
    const std::array<double, 3>& colour = style.surfaceColours[t.surface];
    colours.push_back({colour[0] * shade, colour[1] * shade, colour[2] * shade});
  }
  // Two passes far to near: without antialiasing first, which leaves no
  // gaps between neighbouring triangles, then with it, which smooths the
  // outlines; the seams of the second pass fall on colour already there.
  for (cairo_antialias_t antialias : {CAIRO_ANTIALIAS_NONE, CAIRO_ANTIALIAS_DEFAULT}) {
    cairo_set_antialias(cr, antialias);
    for (size_t i = 0; i < order.size(); ++i) {
      const SceneTriangle& t = scene.triangles[order[i].second];
      cairo_set_source_rgb(cr, colours[i][0], colours[i][1], colours[i][2]);
      for (int k = 0; k < 3; ++k) {
        double sx, sy;
        view.Project(t.corners[k], sx, sy);
        if (k == 0) cairo_move_to(cr, sx, sy); else cairo_line_to(cr, sx, sy);
      }
      cairo_close_path(cr);
      cairo_fill(cr);
    }
  }
  // Antialiasing is restored to the default, so the bone and tag strokes that follow are smoothed.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
}

// Links are stroked first and the origins are filled as discs of 1.5 line widths on top. Because
// each fill clears the path, every disc starts a path of its own.
void DrawBones(cairo_t* cr, const CellScene& scene, const Projection& view, double lineWidth) {
  cairo_set_source_rgb(cr, 0.12, 0.12, 0.12);
  cairo_set_line_width(cr, lineWidth);
  for (const std::array<int, 2>& link : scene.boneLinks) {
    double x0, y0, x1, y1;
    view.Project(scene.boneOrigins[link[0]], x0, y0);
    view.Project(scene.boneOrigins[link[1]], x1, y1);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
  }
  for (const Vec3& origin : scene.boneOrigins) {
    double x, y;
    view.Project(origin, x, y);
    cairo_arc(cr, x, y, lineWidth * 1.5, 0, 2 * M_PI);
    cairo_fill(cr);
  }
}

void DrawTags(cairo_t* cr, const CellScene& scene, const Projection& view, const ViewStyle& style,
              double lineWidth) {
  // One colour per axis, in the same order as SceneTag.axes.
  static const double kAxisColours[3][3] = {{0.85, 0.1, 0.1}, {0.1, 0.65, 0.1}, {0.1, 0.2, 0.9}};
  cairo_set_line_width(cr, lineWidth);
  for (const SceneTag& tag : scene.tags) {
    double x0, y0;
    view.Project(tag.origin, x0, y0);
    for (int axis = 0; axis < 3; ++axis) {
      // The axis end lies tagLength model units from the origin. An axis square to the view
      // therefore appears tagLength × scale pixels long, for example 4 × 10 = 40. An axis pointing
      // at the viewer shrinks toward a point.
      Vec3 end{tag.origin.x + tag.axes[axis].x * float(style.tagLength),
               tag.origin.y + tag.axes[axis].y * float(style.tagLength),
               tag.origin.z + tag.axes[axis].z * float(style.tagLength)};
      double x1, y1;
      view.Project(end, x1, y1);
      cairo_set_source_rgb(cr, kAxisColours[axis][0], kAxisColours[axis][1], kAxisColours[axis][2]);
      cairo_move_to(cr, x0, y0);
      cairo_line_to(cr, x1, y1);
      cairo_stroke(cr);
    }
  }
}

}  // namespace

// Saving the context and clipping keep every stroke inside the panel. The final restore drops the
// clip and the colour and line settings made here, before the next panel is drawn.
void DrawView(cairo_t* cr, const PanelRect& panel, const CellScene& scene, ViewSide side, const ViewStyle& style) {
  cairo_save(cr);
  cairo_rectangle(cr, panel.x, panel.y, panel.width, panel.height);
  cairo_clip(cr);
  // worldCentre starts at zero, so a scene with empty bounds is centred on the model origin.
  Projection view{side, style.scale, panel.x + panel.width / 2, panel.y + panel.height / 2, {}};
  if (!scene.bounds.Empty()) {
    for (int i = 0; i < 3; ++i) view.worldCentre[i] = (scene.bounds.mins[i] + scene.bounds.maxs[i]) / 2;
  }
  DrawTriangles(cr, scene, view, style);
  // The line width follows the panel width, with a floor of one pixel. A 600-pixel panel gives 2.4
  // for bones and 3.6 for tags.
  double lineWidth = std::max(1.0, panel.width / 250);
  if (style.bones) DrawBones(cr, scene, view, lineWidth);
  if (style.tags) DrawTags(cr, scene, view, style, lineWidth * 1.5);
  cairo_restore(cr);
}

}  // namespace corvask
