/*
 * Tests BuildSurfaces, which moves the model's triangles into the surface whose material number
 * they carry and gives each surface its own vertices. A vertex is split when its corners differ in
 * texture coordinates. Triangles touching a vertex marked invalid are left out, and limits on
 * triangles and vertices per surface are fatal. ListSurfaces is also checked, and prints only when
 * verbose output is on.
 */
#include "compiler/stages/surface_builder.h"

#include <gtest/gtest.h>

#include <string>

#include "compiler/console.h"
#include "tests/model_builder.h"
#include "tests/test_support.h"

using namespace corvask;

namespace {

void SetTexCoord(Triangle& triangle, int corner, float s, float t) {
  triangle.corners[corner].texCoord[0] = s;
  triangle.corners[corner].texCoord[1] = t;
}

class SurfaceBuilderTest : public CompilerTest {};

// Two triangles of material 0 sharing the edge 1-2, one of material 1 and
// one of a material without surface.
SkeletalModel Quad() {
  SkeletalModel model = MakeModel(1, 1);
  for (int v = 0; v < 4; ++v) AddVertex(model, {static_cast<float>(v), 0, 0});
  AddTriangle(model, 0, 0, 1, 2);
  // Material 7 has no surface, so this triangle goes nowhere. Surface "spare" (material 5) gets no
  // triangles.
  AddTriangle(model, 7, 0, 1, 3);
  AddTriangle(model, 0, 2, 1, 3);
  AddTriangle(model, 1, 3, 2, 0);
  AddSurface(model, "skin", 0);
  AddSurface(model, "spare", 5);
  AddSurface(model, "cloth", 1);
  return model;
}

TEST_F(SurfaceBuilderTest, VerticesAreSplitByTextureCoordinates) {
  struct Case {
    const char* what;
    bool seam;
    int vertices;
    std::array<int32_t, 3> second;
  };
  const Case cases[] = {{"shared edge", false, 4, {2, 1, 3}}, {"texture seam", true, 6, {3, 4, 5}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SkeletalModel model = Quad();
    model.vertices[2].weights[0].weight = 0.5f;
    SetTexCoord(model.triangles[0], 1, 0.25f, 0.5f);
    // Without a seam, vertex 1 repeats (0.25, 0.5) and is shared, so the second triangle only adds
    // a vertex for source 3 ({2, 1, 3}). With a seam, sources 2 and 1 get new vertices 3 and 4,
    // and source 3 gets vertex 5.
    SetTexCoord(model.triangles[2], 1, 0.25f, c.seam ? 0.75f : 0.5f);
    if (c.seam) SetTexCoord(model.triangles[2], 0, 1, 0);

    BuildSurfaces(model);

    const Surface& skin = model.surfaces[0];
    ASSERT_EQ(skin.numVertices, c.vertices);
    ASSERT_EQ(skin.numTriangles, 2);
    EXPECT_EQ(skin.triangles[0], (std::array<int32_t, 3>{0, 1, 2}));
    EXPECT_EQ(skin.triangles[1], c.second);
    const int sources[] = {0, 1, 2, 2, 1, 3};
    for (int v = 0; v < skin.numVertices; ++v) {
      int source = v < 3 ? sources[v] : (c.seam ? sources[v] : 3);
      EXPECT_EQ(skin.vertices[v].sourceIndex, source);
      // The skin weights of the source vertex are carried over, including vertex 2's 0.5.
      EXPECT_EQ(skin.vertices[v].weights[0].weight, source == 2 ? 0.5f : 1.0f);
      EXPECT_EQ(skin.collapseMap[v], v);
    }
    EXPECT_EQ(skin.vertices[1].texCoord[1], 0.5f);
    EXPECT_EQ(skin.minLodVertices, c.vertices);
    EXPECT_EQ(model.surfaces[1].numTriangles, 0);
    EXPECT_EQ(model.surfaces[1].numVertices, 0);
    EXPECT_EQ(model.surfaces[2].numTriangles, 1);
    // The model's triangle list is emptied, while its count stays 4.
    EXPECT_TRUE(model.triangles.empty());
    EXPECT_EQ(model.numTriangles, 4);
  }
}

TEST_F(SurfaceBuilderTest, TrianglesOnInvalidVerticesAreLeftOut) {
  SkeletalModel model = Quad();
  // Marking vertex 0 drops triangle 0 and the cloth triangle (3, 2, 0). Skin keeps only triangle
  // 2, whose vertices are numbered in order of first use: sources 2, 1 and 3.
  model.invalidVertexMarks[0] = 1;

  BuildSurfaces(model);

  const Surface& skin = model.surfaces[0];
  ASSERT_EQ(skin.numTriangles, 1);
  ASSERT_EQ(skin.numVertices, 3);
  EXPECT_EQ(skin.vertices[0].sourceIndex, 2);
  EXPECT_EQ(skin.vertices[1].sourceIndex, 1);
  EXPECT_EQ(skin.vertices[2].sourceIndex, 3);
  EXPECT_EQ(model.surfaces[2].numTriangles, 0);
}

TEST_F(SurfaceBuilderTest, OverflowingASurfaceIsFatal) {
  SkeletalModel triangles = MakeModel(1, 1);
  for (int v = 0; v < 3; ++v) AddVertex(triangles, {});
  AddSurface(triangles, "crowded", 0);
  // The loop adds MAX_SURFACE_TRIANGLES + 1 triangles, one more than the limit.
  for (int t = 0; t <= MAX_SURFACE_TRIANGLES; ++t) AddTriangle(triangles, 0, 0, 1, 2);
  EXPECT_EQ(FatalMessage([&] { BuildSurfaces(triangles); }),
            "Exceeded 8192 triangles on surface 'crowded'\n");

  // One vertex used with 4097 different texture coordinates.
  SkeletalModel vertices = MakeModel(1, 1);
  AddVertex(vertices, {});
  AddSurface(vertices, "patchy", 0);
  // The loop runs t = 0 to 1365, giving 1366 triangles whose corners each have a distinct s. That
  // is 4098 corner vertices against the 4096 limit.
  for (int t = 0; t * 3 <= MAX_SURFACE_VERTICES; ++t) {
    AddTriangle(vertices, 0, 0, 0, 0);
    for (int k = 0; k < 3; ++k) {
      SetTexCoord(vertices.triangles[t], k, static_cast<float>(t * 3 + k), 0);
    }
  }
  EXPECT_EQ(FatalMessage([&] { BuildSurfaces(vertices); }),
            "Exceeded 4096 vertices on surface 'patchy'\n");
}

TEST_F(SurfaceBuilderTest, ListingNamesSurfacesWithTriangles) {
  SkeletalModel model = Quad();
  BuildSurfaces(model);
  EXPECT_EQ(CaptureOutput([&] { ListSurfaces(model); }), "");
  VerboseOutput verbose(true);
  // Only surfaces holding triangles are listed, as name(material number), so "spare" is missing.
  EXPECT_EQ(CaptureOutput([&] { ListSurfaces(model); }), "skin(0):\ncloth(1):\n");
}

}  // namespace
