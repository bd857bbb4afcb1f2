// Pictures of the bundled example, checked on their pixels: the character
// fills its panels, the symmetric pose mirrors, the levels of detail and the
// frames of the contact sheet differ.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "formats/model_pose.h"
#include "tests/example_models.h"
#include "tools/inspect/picture.h"

using namespace corvask;

namespace {

// Pixels of a panel that differ from its background grey.
struct Mask {
  // `set` holds width × height flags row by row, indexed y * width + x.
  int width = 0, height = 0;
  std::vector<bool> set;
  bool At(int x, int y) const { return set[y * width + x]; }
  int Count() const { return static_cast<int>(std::count(set.begin(), set.end(), true)); }
};

Mask PanelMask(const Picture& picture, const PanelRect& panel) {
  // The picture's cairo surface is read directly, four bytes per pixel with `stride` bytes per
  // row.
  cairo_surface_t* surface = picture.surface.get();
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  Mask mask;
  // The panel's inside, one pixel in from its edges.
  int x0 = static_cast<int>(std::ceil(panel.x)) + 1, y0 = static_cast<int>(std::ceil(panel.y)) + 1;
  mask.width = static_cast<int>(panel.width) - 2;
  mask.height = static_cast<int>(panel.height) - 2;
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      // Each pixel is read as one native 32-bit word, with red, green and blue in bits 16–23, 8–15
      // and 0–7 as in cairo's ARGB32 layout.
      uint32_t pixel = *reinterpret_cast<const uint32_t*>(data + (y0 + y) * stride + 4 * (x0 + x));
      int r = (pixel >> 16) & 255, g = (pixel >> 8) & 255, b = pixel & 255;
      // Pixels within 2 of grey 237 in every channel count as background.
      bool background = std::abs(r - 237) <= 2 && std::abs(g - 237) <= 2 && std::abs(b - 237) <= 2;
      bool label = r == g && g == b && r > 90;  // the grey "front"/"side" labels
      mask.set.push_back(!background && !label);
    }
  }
  return mask;
}

double DifferingFraction(const Mask& a, const Mask& b) {
  // Only the area the two masks share is compared. The result is the share of pixels set in one
  // mask but not the other.
  int width = std::min(a.width, b.width), height = std::min(a.height, b.height), differ = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) differ += a.At(x, y) != b.At(x, y);
  }
  return double(differ) / (width * height);
}

class InspectPicture : public ::testing::Test {
 protected:
  // The models are compiled once for the whole suite in a temporary directory named after the
  // process id, and every test reuses them.
  static void SetUpTestSuite() {
    dir_ = new std::string(std::filesystem::temp_directory_path() / ("inspect_picture_" + std::to_string(getpid())));
    model_ = new AnimatedModel(LoadModelOrFail(CompileExampleModel(*dir_, "hero", {}, {})));
    // The same character standing still in its rest pose, which is
    // symmetric left to right (the walk is not, at any frame).
    still_ = new AnimatedModel(LoadModelOrFail(CompileExampleModel(*dir_, "still", {"--still"}, {})));
  }
  static void TearDownTestSuite() {
    // The font caches are released before the directory and models are freed.
    ReleaseFontCaches();
    std::filesystem::remove_all(*dir_);
    delete model_;
    delete still_;
    delete dir_;
  }
  // Every picture is drawn 800 pixels wide. A non-empty error string fails the calling test,
  // although the picture is still returned.
  static Picture Draw(PictureKind kind, int frame, const AnimatedModel* model = model_) {
    PictureRequest request;
    request.kind = kind;
    request.frame = frame;
    request.width = 800;
    request.fileName = "hero.mds";
    Picture picture;
    EXPECT_EQ(DrawPicture(*model, request, picture), "");
    return picture;
  }
  static std::string* dir_;
  static AnimatedModel* model_;
  static AnimatedModel* still_;
};
std::string* InspectPicture::dir_ = nullptr;
AnimatedModel* InspectPicture::model_ = nullptr;
AnimatedModel* InspectPicture::still_ = nullptr;

TEST_F(InspectPicture, TheCharacterFillsBothViews) {
  Picture picture = Draw(PictureKind::kFrame, 0);
  ASSERT_EQ(picture.cells.size(), 1u);
  for (const PanelRect& panel : {picture.cells[0].front, picture.cells[0].side}) {
    Mask mask = PanelMask(picture, panel);
    // The loops find the bounding box of the set pixels. top and left start past the far edge and
    // bottom and right start at −1, so an empty mask leaves bottom at −1.
    int top = mask.height, bottom = -1, left = mask.width, right = -1;
    for (int y = 0; y < mask.height; ++y) {
      for (int x = 0; x < mask.width; ++x) {
        if (!mask.At(x, y)) continue;
        top = std::min(top, y), bottom = std::max(bottom, y);
        left = std::min(left, x), right = std::max(right, x);
      }
    }
    ASSERT_GE(bottom, 0) << "empty panel";
    // The figure must cover more than a tenth of the panel, span over 85% of its height from
    // within 6% of the top to past 90%, and be more than a fifth of the panel wide.
    EXPECT_GT(mask.Count(), mask.width * mask.height / 10);
    EXPECT_GT(bottom - top, mask.height * 0.85);
    EXPECT_LT(top, mask.height * 0.06);
    EXPECT_GT(bottom, mask.height * 0.9);
    EXPECT_GT(right - left, mask.width * 0.2);
  }
  EXPECT_EQ(picture.cells[0].label, "frame 0: 561 triangles");
}

TEST_F(InspectPicture, FrontViewOfTheSymmetricRestPoseMirrors) {
  Picture picture = Draw(PictureKind::kFrame, 0, still_);
  Mask mask = PanelMask(picture, picture.cells[0].front);
  // Row by row, the silhouette reaches as far left of the centre as right.
  int rows = 0, mirrored = 0;
  // For an even width the centre falls between two pixels. For example, a width of 398 gives a
  // centre of 198.5.
  double centre = (mask.width - 1) / 2.0;
  for (int y = 0; y < mask.height; ++y) {
    int left = -1, right = -1;
    for (int x = 0; x < mask.width; ++x) {
      if (mask.At(x, y)) {
        if (left < 0) left = x;
        right = x;
      }
    }
    if (left < 0) continue;
    ++rows;
    // A row counts as mirrored when its left and right reach differ by at most 3 pixels.
    if (std::fabs((centre - left) - (right - centre)) <= 3) ++mirrored;
  }
  ASSERT_GT(rows, 100);
  // The origin marker on the ground is the one thing off the middle.
  EXPECT_GT(mirrored, rows * 0.97) << mirrored << " of " << rows << " rows mirror";
}

TEST_F(InspectPicture, LevelsOfDetailDifferAndCountTheirTriangles) {
  Picture picture = Draw(PictureKind::kLod, 0);
  // The drawing must have four cells. The test then requires every pair of their front views to
  // differ by more than 1% of pixels.
  ASSERT_EQ(picture.cells.size(), 4u);
  std::vector<Mask> masks;
  for (const PictureCell& cell : picture.cells) masks.push_back(PanelMask(picture, cell.front));
  for (size_t a = 0; a < masks.size(); ++a) {
    for (size_t b = a + 1; b < masks.size(); ++b) {
      EXPECT_GT(DifferingFraction(masks[a], masks[b]), 0.01) << "levels " << a << " and " << b;
    }
  }
  EXPECT_EQ(picture.cells[0].label, "full: 561 triangles");
  // Triangle counts fall from the full model to the next two levels, and the last cell is the
  // minimum level.
  EXPECT_GT(picture.cells[0].triangles, picture.cells[1].triangles);
  EXPECT_GT(picture.cells[1].triangles, picture.cells[2].triangles);
  EXPECT_TRUE(picture.cells[3].lod.minimum);
  // Counted the way the map is applied: every surface at its own level.
  int expected = 0;
  for (const ModelSurface& surface : model_->surfaces) {
    // Each surface is reduced to its own vertex count for an argument of 50, and the resulting
    // triangles are summed.
    expected += static_cast<int>(LodTriangles(surface, LodVertexCount(surface, 50)).size());
  }
  EXPECT_EQ(picture.cells[1].triangles, expected);
}

TEST_F(InspectPicture, ContactSheetSpreadsEightDifferentFrames) {
  Picture picture = Draw(PictureKind::kSheet, 0);
  // Eight cells run from frame 0 to the last frame, 29, in increasing order. Each pair of
  // neighbouring side views must differ by more than 1% of pixels.
  ASSERT_EQ(picture.cells.size(), 8u);
  EXPECT_EQ(picture.cells.front().frame, 0);
  EXPECT_EQ(picture.cells.back().frame, 29);
  for (size_t i = 0; i + 1 < picture.cells.size(); ++i) {
    EXPECT_LT(picture.cells[i].frame, picture.cells[i + 1].frame);
    double differ = DifferingFraction(PanelMask(picture, picture.cells[i].side),
                                      PanelMask(picture, picture.cells[i + 1].side));
    EXPECT_GT(differ, 0.01) << "frames " << picture.cells[i].frame << " and " << picture.cells[i + 1].frame;
  }
}

TEST_F(InspectPicture, RequestsThatCannotBeDrawnSayWhy) {
  // Apart from the frame, the request keeps its defaults. Frame 30 is one past the last frame of
  // the 30-frame model.
  PictureRequest request;
  request.frame = 30;
  Picture picture;
  EXPECT_EQ(DrawPicture(*model_, request, picture), "frame 30 out of range (the file has 30 frames)");
  AnimatedModel md4 = *model_;
  // Clearing every surface's collapse map on a copy makes a level-of-detail request fail without
  // altering the shared model.
  for (ModelSurface& surface : md4.surfaces) surface.collapseMap.clear();
  request.frame = 0;
  request.kind = PictureKind::kLod;
  EXPECT_NE(DrawPicture(md4, request, picture).find("no collapse map"), std::string::npos);
}

}  // namespace
