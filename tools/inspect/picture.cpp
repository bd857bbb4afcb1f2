// Layout of a picture: caption, cells of two views with labels, legend.
#include "tools/inspect/picture.h"

#include <algorithm>
#include <cmath>

#include <fontconfig/fontconfig.h>

#include "tools/inspect/output_file.h"
#include "tools/inspect/surface_colours.h"

namespace corvask {

using namespace common;

namespace {

// True when a percentage level leaves some surface below its minimum
// resolution, where the collapses start to fold and tear the mesh.
bool BelowMinimum(const AnimatedModel& model, const LodChoice& lod) {
  // The minimum level is never reported as below the minimum.
  if (lod.minimum) return false;
  for (const ModelSurface& surface : model.surfaces) {
    if (LodVertexCount(surface, lod.percent) < surface.minLodVertices) return true;
  }
  return false;
}

std::string CellLabel(const AnimatedModel& model, const PictureRequest& request, const PictureCell& cell) {
  std::string level;
  if (request.kind == PictureKind::kLod) {
    // The level reads "minimum", "full" at 100, or a percentage such as "50%".
    level = cell.lod.minimum ? "minimum" : cell.lod.percent == 100 ? "full" : std::to_string(cell.lod.percent) + "%";
    if (BelowMinimum(model, cell.lod)) level += " (below minimum)";
  } else {
    level = "frame " + std::to_string(cell.frame);
  }
  return level + ": " + std::to_string(cell.triangles) + " triangles";
}

bool HasCollapseMaps(const AnimatedModel& model) {
  for (const ModelSurface& surface : model.surfaces) {
    // Every surface needs one collapse-map entry per vertex. A model with no surfaces passes this
    // check.
    if (surface.collapseMap.size() != surface.vertices.size()) return false;
  }
  return true;
}

int TotalTriangles(const AnimatedModel& model) {
  size_t total = 0;
  for (const ModelSurface& surface : model.surfaces) total += surface.triangles.size();
  return static_cast<int>(total);
}

std::string Caption(const AnimatedModel& model, const PictureRequest& request) {
  int frames = static_cast<int>(model.frames.size());
  std::string text = request.fileName + "   ";
  if (model.restPose) {
    text += "rest pose (the file stores no frames)";
  } else if (request.kind == PictureKind::kSheet) {
    // A sheet shows at most as many frames as the file has. For example, "8 of 5" never appears;
    // it reads "5 of 5".
    text += std::to_string(std::min(request.sheetFrames, frames)) + " of " + std::to_string(frames) + " frames";
  } else {
    text += "frame " + std::to_string(request.frame) + " of " + std::to_string(frames);
    if (request.kind == PictureKind::kLod) text += ", levels of detail";
  }
  text += "   " + std::to_string(model.surfaces.size()) + " surfaces, " + std::to_string(TotalTriangles(model)) +
          " triangles, " + std::to_string(model.bones.size()) + " bones";
  return text;
}

void DrawText(cairo_t* cr, double x, double y, double size, const std::string& text, double grey) {
  cairo_set_source_rgb(cr, grey, grey, grey);
  cairo_set_font_size(cr, size);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
}

double TextWidth(cairo_t* cr, double size, const std::string& text) {
  cairo_text_extents_t extents;
  cairo_set_font_size(cr, size);
  cairo_text_extents(cr, text.c_str(), &extents);
  return extents.x_advance;
}

}  // namespace

std::string PlanCells(const AnimatedModel& model, const PictureRequest& request, std::vector<PictureCell>& cells) {
  cells.clear();
  int frames = static_cast<int>(model.frames.size());
  if (frames == 0) return "the file has no frames to draw";
  if (request.frame < 0 || request.frame >= frames) {
    return "frame " + std::to_string(request.frame) + " out of range (the file has " + std::to_string(frames) +
           " frames)";
  }
  switch (request.kind) {
    case PictureKind::kFrame:
      cells.push_back({request.frame, {}, "", 0, {}, {}});
      break;
    case PictureKind::kSheet: {
      // The sheet count is clamped between 1 and the number of frames.
      int count = std::max(1, std::min(request.sheetFrames, frames));
      for (int i = 0; i < count; ++i) {
        // The chosen frames are spread evenly from first to last. With 10 frames and 4 cells this
        // gives 0, 3, 6, 9; with 3 cells it gives 0, lround(4.5) = 5, 9.
        int frame = count == 1 ? 0 : static_cast<int>(std::lround(double(i) * (frames - 1) / (count - 1)));
        cells.push_back({frame, {}, "", 0, {}, {}});
      }
      break;
    }
    case PictureKind::kLod:
      if (!HasCollapseMaps(model)) return "the file stores no collapse map (MD4): no levels of detail to draw";
      // Four fixed levels, all at the requested frame: 100%, 50%, 25% and the minimum.
      for (LodChoice lod : {LodChoice{100, false}, LodChoice{50, false}, LodChoice{25, false}, LodChoice{0, true}}) {
        cells.push_back({request.frame, lod, "", 0, {}, {}});
      }
      break;
  }
  return "";
}

std::string DrawPicture(const AnimatedModel& model, const PictureRequest& request, Picture& out) {
  std::vector<PictureCell> cells;
  std::string problem = PlanCells(model, request, cells);
  if (!problem.empty()) return problem;
  std::vector<CellScene> scenes;
  for (PictureCell& cell : cells) {
    scenes.push_back(BuildCellScene(model, cell.frame, cell.lod));
    // The triangle count in the label is the one the built scene actually holds at that level.
    cell.triangles = scenes.back().triangleCount;
    cell.label = CellLabel(model, request, cell);
  }

  // One scale for every cell, so the cells compare; each view is centred on
  // its own cell's bounds.
  double horizontal = 1e-6, vertical = 1e-6;
  for (const CellScene& scene : scenes) {
    // The starting values of 1e-6 remain when every scene is empty, which keeps the divisions
    // below from dividing by zero.
    if (scene.bounds.Empty()) continue;
    Vec3 size{scene.bounds.maxs.x - scene.bounds.mins.x, scene.bounds.maxs.y - scene.bounds.mins.y,
              scene.bounds.maxs.z - scene.bounds.mins.z};
    // The horizontal extent takes the larger of the x and y sizes, so either of the two views fits
    // one shared scale.
    horizontal = std::max({horizontal, double(size.x), double(size.y)});
    vertical = std::max(vertical, double(size.z));
  }
  // At most four cells per row, and a single frame always gets one column. Rows are rounded up, so
  // 6 sheet cells make 2 rows.
  int columns = request.kind == PictureKind::kFrame ? 1 : std::min(4, static_cast<int>(cells.size()));
  int rows = (static_cast<int>(cells.size()) + columns - 1) / columns;
  double width = std::max(200, request.width);
  // The font size follows the width and is clamped to between 10 and 20. For example, width 700
  // gives 10 and width 1050 gives 15.
  double font = std::clamp(width / 70, 10.0, 20.0);
  double margin = std::round(font);
  double cellGap = std::round(font * 1.2), viewGap = std::round(font * 0.4);
  double cellWidth = (width - 2 * margin - (columns - 1) * cellGap) / columns;
  double panelWidth = (cellWidth - viewGap) / 2;
  // The panel's aspect ratio follows the model's height-to-width ratio, clamped to between 0.5 and
  // 3.
  double panelHeight = std::round(panelWidth * std::clamp(vertical / horizontal, 0.5, 3.0));
  // The 0.92 factor leaves a small border inside each panel.
  double scale = 0.92 * std::min(panelWidth / horizontal, panelHeight / vertical);
  double captionHeight = font * 2.2, labelHeight = font * 1.8, legendLine = font * 1.8;

  // Legend entries wrap into lines of the picture's width.
  std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter> measure(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
  // A 1×1 surface is used only to measure text. The legend's size must be known before the final
  // picture height can be chosen.
  cairo_t* probe = cairo_create(measure.get());
  cairo_select_font_face(probe, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  std::vector<double> legendX;
  std::vector<int> legendRow;
  double x = margin;
  int legendRows = model.surfaces.empty() ? 0 : 1;
  for (const ModelSurface& surface : model.surfaces) {
    double entry = font * 1.6 + TextWidth(probe, font, surface.name) + font * 1.5;
    // An entry wraps to a new line only when it is not already the first entry on its line, so one
    // over-long name still gets a line of its own.
    if (x > margin && x + entry > width - margin) {
      x = margin;
      ++legendRows;
    }
    legendX.push_back(x);
    legendRow.push_back(legendRows - 1);
    x += entry;
  }
  cairo_destroy(probe);

  // The height uses the same row pitch as the cell loop and legendTop below, so the legend lands
  // inside the picture.
  int height = static_cast<int>(std::ceil(margin + captionHeight + rows * (panelHeight + labelHeight) +
                                          (rows - 1) * cellGap * 0.5 + legendRows * legendLine + margin));
  out.width = static_cast<int>(width);
  out.height = height;
  out.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, out.width, out.height));
  cairo_t* cr = cairo_create(out.surface.get());
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  DrawText(cr, margin, margin + font, font, Caption(model, request), 0.1);

  ViewStyle style;
  style.scale = scale;
  style.bones = request.bones;
  style.tags = request.tags;
  style.tagLength = 0.08 * std::max(horizontal, vertical);
  for (const ModelSurface& surface : model.surfaces) style.surfaceColours.push_back(SurfaceColour(surface.name));

  double top = margin + captionHeight;
  for (size_t i = 0; i < cells.size(); ++i) {
    PictureCell& cell = cells[i];
    int column = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
    double left = margin + column * (cellWidth + cellGap);
    // Each row takes a panel, a label and half a cell gap.
    double y = top + row * (panelHeight + labelHeight + cellGap * 0.5);
    cell.front = {left, y, panelWidth, panelHeight};
    cell.side = {left + panelWidth + viewGap, y, panelWidth, panelHeight};
    for (const PanelRect& panel : {cell.front, cell.side}) {
      cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
      cairo_rectangle(cr, panel.x, panel.y, panel.width, panel.height);
      cairo_fill(cr);
    }
    DrawView(cr, cell.front, scenes[i], ViewSide::kFront, style);
    DrawView(cr, cell.side, scenes[i], ViewSide::kSide, style);
    DrawText(cr, left + font * 0.2, y + font * 0.9, font * 0.7, "front", 0.45);
    DrawText(cr, cell.side.x + font * 0.2, y + font * 0.9, font * 0.7, "side", 0.45);
    // Labels shrink to fit their cell.
    double labelSize = font * 0.9;
    // A label wider than its cell is scaled down in proportion. For example, size 18 with text 400
    // wide in a 300-wide cell becomes 13.5.
    labelSize = std::min(labelSize, labelSize * cellWidth / std::max(1.0, TextWidth(cr, labelSize, cell.label)));
    DrawText(cr, left, y + panelHeight + font * 1.2, labelSize, cell.label, 0.1);
  }

  double legendTop = top + rows * (panelHeight + labelHeight) + (rows - 1) * cellGap * 0.5;
  for (size_t s = 0; s < model.surfaces.size(); ++s) {
    double lx = legendX[s], ly = legendTop + legendRow[s] * legendLine;
    const std::array<double, 3>& colour = style.surfaceColours[s];
    cairo_set_source_rgb(cr, colour[0], colour[1], colour[2]);
    cairo_rectangle(cr, lx, ly + font * 0.25, font, font);
    cairo_fill(cr);
    DrawText(cr, lx + font * 1.6, ly + font * 1.1, font, model.surfaces[s].name, 0.1);
  }
  cairo_destroy(cr);
  // The flush ensures the drawn pixels are in the image surface before it is handed out in out.
  cairo_surface_flush(out.surface.get());
  out.cells = std::move(cells);
  return "";
}

std::string SavePicturePng(const Picture& picture, const std::string& path) {
  std::string temporary = TemporaryPathFor(path);
  // The PNG is written to a temporary file, so a failed write leaves any existing file at path
  // untouched.
  cairo_status_t status = cairo_surface_write_to_png(picture.surface.get(), temporary.c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    DiscardTemporary(temporary);
    return "cannot write " + path + ": " + cairo_status_to_string(status);
  }
  return MoveIntoPlace(temporary, path);
}

void ReleaseFontCaches() {
  // This releases cairo's and fontconfig's global caches, so it belongs after the last cairo
  // drawing.
  cairo_debug_reset_static_data();
  FcFini();
}

}  // namespace corvask
