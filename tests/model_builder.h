// Small in-memory models for tests: bones with identity axes, vertices hung
// on one bone each, triangles, and surfaces filled the way surface building
// fills them (one surface vertex per distinct source vertex).
#ifndef TESTS_MODEL_BUILDER_H_
#define TESTS_MODEL_BUILDER_H_

#include <cstdio>

#include "compiler/model/skeletal_model.h"

// A model with numBones bones named "bone0", "bone1", ... (bone 0 a root,
// every other bone a child of bone 0) and numFrames frames in which every
// bone sits at the origin with identity axes.
inline corvask::SkeletalModel MakeModel(int numBones, int numFrames) {
  corvask::SkeletalModel model;
  corvask::CopyName(model.name, "test.skl");
  model.frameRate = 30;
  model.numBones = numBones;
  model.bones.resize(numBones);
  for (int b = 0; b < numBones; ++b) {
    char name[32];
    std::snprintf(name, sizeof name, "bone%d", b);
    corvask::CopyName(model.bones[b].name, name);
    model.bones[b].parentIndex = b == 0 ? -1 : 0;
  }
  model.numFrames = numFrames;
  model.frames.resize(numFrames);
  for (corvask::Frame& frame : model.frames) {
    frame.boneTransforms.resize(numBones);
    for (common::BoneTransform& t : frame.boneTransforms) {
      t.axisX = {1, 0, 0};
      t.axisY = {0, 1, 0};
      t.axisZ = {0, 0, 1};
    }
    common::ClearBounds(frame.boundsMin, frame.boundsMax);
  }
  return model;
}

// Adds a vertex with one weight of 1.0 on bone, whose offset is position
// (the bone at the origin with identity axes places it there). Returns its
// index.
inline int AddVertex(corvask::SkeletalModel& model, const common::Vec3& position, int bone = 0) {
  corvask::SkinVertex vertex;
  vertex.numWeights = 1;
  vertex.weights[0].boneIndex = bone;
  vertex.weights[0].weight = 1.0f;
  vertex.weights[0].offset = position;
  vertex.sourceIndex = model.numVertices;
  model.vertices.push_back(vertex);
  model.invalidVertexMarks.push_back(0);
  return model.numVertices++;
}

inline void AddTriangle(corvask::SkeletalModel& model, int material, int a, int b, int c) {
  corvask::Triangle triangle;
  triangle.materialNumber = material;
  triangle.corners[0].vertexIndex = a;
  triangle.corners[1].vertexIndex = b;
  triangle.corners[2].vertexIndex = c;
  model.triangles.push_back(triangle);
  ++model.numTriangles;
}

// Appends an empty surface and returns its index.
inline int AddSurface(corvask::SkeletalModel& model, const char* name, int material) {
  corvask::Surface surface;
  surface.materialNumber = material;
  corvask::CopyName(surface.name, name);
  model.surfaces.push_back(surface);
  return model.numSurfaces++;
}

// Adds a triangle of model vertices a, b, c to a surface, making one surface
// vertex per distinct model vertex, and keeps the collapse map the identity.
inline void AddSurfaceTriangle(corvask::SkeletalModel& model, int surfaceIndex, int a, int b, int c) {
  corvask::Surface& surface = model.surfaces[surfaceIndex];
  std::array<int32_t, 3> corners{};
  const int source[3] = {a, b, c};
  for (int k = 0; k < 3; ++k) {
    int found = -1;
    for (int v = 0; v < surface.numVertices; ++v) {
      if (surface.vertices[v].sourceIndex == source[k]) found = v;
    }
    if (found < 0) {
      surface.vertices.push_back(model.vertices[source[k]]);
      surface.collapseMap.push_back(surface.numVertices);
      found = surface.numVertices++;
    }
    corners[k] = found;
  }
  surface.triangles.push_back(corners);
  ++surface.numTriangles;
  surface.minLodVertices = surface.numVertices;
}

// Adds a surface (material number = its position) of one triangle with the
// corners (0,0,0), (1,0,0), (0,2,0), each a new vertex hung on the bone given.
// Returns the surface's index.
inline int AddTriangleSurface(corvask::SkeletalModel& model, const char* name, int boneA, int boneB, int boneC) {
  int a = AddVertex(model, {0, 0, 0}, boneA);
  int b = AddVertex(model, {1, 0, 0}, boneB);
  int c = AddVertex(model, {0, 2, 0}, boneC);
  int s = AddSurface(model, name, model.numSurfaces);
  AddSurfaceTriangle(model, s, a, b, c);
  return s;
}

inline int AddTriangleSurface(corvask::SkeletalModel& model, const char* name, int bone = 0) {
  return AddTriangleSurface(model, name, bone, bone, bone);
}

#endif  // TESTS_MODEL_BUILDER_H_
