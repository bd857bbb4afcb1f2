// Generated meshes for the collapse order tests and benchmark: grids, closed
// and open round shapes, and random jitter of their positions.
#ifndef TESTS_COLLAPSE_MESHES_H_
#define TESTS_COLLAPSE_MESHES_H_

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "common/vec_math.h"

struct LodTestMesh {
  std::vector<common::Vec3> positions;
  std::vector<std::array<int32_t, 3>> triangles;
};

// cols x rows vertices, row by row, at unit spacing in the xy plane with
// z = height(x, y); two triangles per cell.
inline LodTestMesh MakeGrid(int cols, int rows,
                            const std::function<float(int, int)>& height = nullptr) {
  LodTestMesh mesh;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < cols; ++x) {
      mesh.positions.push_back({float(x), float(y), height ? height(x, y) : 0.0f});
    }
  }
  for (int y = 0; y + 1 < rows; ++y) {
    for (int x = 0; x + 1 < cols; ++x) {
      int32_t a = y * cols + x, b = a + 1, c = a + cols, d = c + 1;
      mesh.triangles.push_back({a, c, b});
      mesh.triangles.push_back({b, c, d});
    }
  }
  return mesh;
}

// A closed sphere of radius about 1: a pole, rings x segments vertices, the
// other pole. bump > 0 adds ridges in both directions.
inline LodTestMesh MakeSphere(int rings, int segments, float bump) {
  LodTestMesh mesh;
  const double pi = 3.14159265358979323846;
  auto point = [&](double theta, double phi) {
    double r = 1.0 + bump * std::sin(5 * theta) * std::cos(7 * phi);
    return common::Vec3{float(r * std::sin(theta) * std::cos(phi)), float(r * std::sin(theta) * std::sin(phi)),
                float(r * std::cos(theta))};
  };
  mesh.positions.push_back(point(0, 0));
  for (int i = 1; i <= rings; ++i) {
    for (int j = 0; j < segments; ++j) {
      mesh.positions.push_back(point(pi * i / (rings + 1), 2 * pi * j / segments));
    }
  }
  mesh.positions.push_back(point(pi, 0));
  const int32_t last = static_cast<int32_t>(mesh.positions.size()) - 1;
  auto at = [&](int ring, int j) { return int32_t(1 + (ring - 1) * segments + (j % segments)); };
  for (int j = 0; j < segments; ++j) {
    mesh.triangles.push_back({0, at(1, j), at(1, j + 1)});
  }
  for (int i = 1; i < rings; ++i) {
    for (int j = 0; j < segments; ++j) {
      mesh.triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      mesh.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  }
  for (int j = 0; j < segments; ++j) {
    mesh.triangles.push_back({last, at(rings, j + 1), at(rings, j)});
  }
  return mesh;
}

// An open tube: rows rings of segments vertices around the z axis.
inline LodTestMesh MakeTube(int rows, int segments) {
  LodTestMesh mesh;
  const double pi = 3.14159265358979323846;
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < segments; ++j) {
      double phi = 2 * pi * j / segments;
      mesh.positions.push_back({float(std::cos(phi)), float(std::sin(phi)), float(0.4 * i)});
    }
  }
  for (int i = 0; i + 1 < rows; ++i) {
    for (int j = 0; j < segments; ++j) {
      int32_t a = i * segments + j, b = i * segments + (j + 1) % segments;
      mesh.triangles.push_back({a, b, a + segments});
      mesh.triangles.push_back({b, b + segments, a + segments});
    }
  }
  return mesh;
}

// Pages around one spine edge (vertices 0 and 1), spread over 80 degrees so
// that no two fold against each other: each page is the spine triangle and
// two more triangles, one at each spine end.
inline LodTestMesh MakeBook(int pages) {
  LodTestMesh mesh;
  mesh.positions = {{0, 0, 0}, {1, 0, 0}};
  const double pi = 3.14159265358979323846;
  for (int k = 0; k < pages; ++k) {
    double theta = pi * 80 / 180 * k / (pages - 1);
    float c = float(std::cos(theta)), s = float(std::sin(theta));
    int32_t p = static_cast<int32_t>(mesh.positions.size());
    mesh.positions.push_back({0.5f, c, s});
    mesh.positions.push_back({-0.3f, 0.8f * c, 0.8f * s});
    mesh.positions.push_back({1.3f, 0.8f * c, 0.8f * s});
    mesh.triangles.push_back({0, 1, p});
    mesh.triangles.push_back({0, p, p + 1});
    mesh.triangles.push_back({1, p + 2, p});
  }
  return mesh;
}

// Turns the mesh about an axis that is not along any coordinate axis, so
// that flat parts get normals that are unit only up to rounding.
inline LodTestMesh Tilted(LodTestMesh mesh) {
  const common::Mat3 turn{{{0.36f, 0.48f, -0.8f}, {-0.8f, 0.6f, 0.0f}, {0.48f, 0.64f, 0.6f}}};
  for (common::Vec3& p : mesh.positions) p = common::MultiplyVector(turn, p);
  return mesh;
}

// Moves every vertex by up to amount along each axis.
inline LodTestMesh Jitter(LodTestMesh mesh, float amount, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> offset(-amount, amount);
  for (common::Vec3& p : mesh.positions) {
    p.x += offset(random);
    p.y += offset(random);
    p.z += offset(random);
  }
  return mesh;
}

inline LodTestMesh Scaled(LodTestMesh mesh, float factor) {
  for (common::Vec3& p : mesh.positions) p = common::Scale(p, factor);
  return mesh;
}

// The meshes the collapse order is timed on: a closed sphere with ridges
// (4,094 vertices, 8,184 triangles; large: 65,522 and 131,040) and an open
// height field with gentle waves (64 x 64 vertices; large: 256 x 256).
inline LodTestMesh MakeBumpySphere(bool large) {
  return large ? MakeSphere(252, 260, 0.08f) : MakeSphere(62, 66, 0.08f);
}

inline LodTestMesh MakeWavyGrid(bool large) {
  const int side = large ? 256 : 64;
  return MakeGrid(side, side, [](int x, int y) { return 1.5f * std::sin(x * 0.21f) * std::cos(y * 0.17f); });
}

#endif  // TESTS_COLLAPSE_MESHES_H_
