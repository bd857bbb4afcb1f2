// Pictures of a compiled model: one frame, a contact sheet of frames across
// the animation, or the level-of-detail row at one frame. Each cell shows a
// front and a side view with its label underneath; a caption on top names
// the file, the frame and the counts, a legend at the bottom the surfaces.
#ifndef TOOLS_INSPECT_PICTURE_H_
#define TOOLS_INSPECT_PICTURE_H_

#include <memory>
#include <string>
#include <vector>

#include <cairo.h>

#include "formats/animated_model.h"
#include "tools/inspect/picture_scene.h"
#include "tools/inspect/view_drawing.h"

namespace corvask {

enum class PictureKind { kFrame, kSheet, kLod };

struct PictureRequest {
  PictureKind kind = PictureKind::kFrame;
  int frame = 0;  // the frame of kFrame and kLod
  int sheetFrames = 8;  // cells of a contact sheet, at most the frame count
  int width = 1200;  // pixels
  bool bones = false;
  bool tags = false;
  std::string fileName;  // shown in the caption
};

struct PictureCell {
  int frame = 0;
  LodChoice lod;
  std::string label;
  int triangles = 0;
  PanelRect front, side;
};

struct CairoSurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

struct Picture {
  std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter> surface;  // ARGB32 image
  std::vector<PictureCell> cells;
  int width = 0, height = 0;
};

// The cells a request asks for; "" or why it cannot be met (a frame out of
// range, an LOD row of a file that stores no collapse map).
std::string PlanCells(const AnimatedModel& model, const PictureRequest& request, std::vector<PictureCell>& cells);

// Draws the picture; "" or the reason PlanCells gives.
std::string DrawPicture(const AnimatedModel& model, const PictureRequest& request, Picture& out);

// Writes the picture as PNG to a temporary file beside path and moves it
// into place; "" or what failed.
std::string SavePicturePng(const Picture& picture, const std::string& path);

// Frees the font caches that Cairo and fontconfig keep for the life of the
// process; call once after the last picture, before the program ends.
void ReleaseFontCaches();

}  // namespace corvask

#endif  // TOOLS_INSPECT_PICTURE_H_
