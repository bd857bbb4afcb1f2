#include "compiler/stages/bone_normalisation.h"

#include <array>
#include <utility>
#include <vector>

#include "compiler/console.h"
#include "compiler/model/pose.h"

namespace corvask {

using namespace common;

namespace {

int Sign(float v) { return (v > 0.0f) - (v < 0.0f); }

void Orthonormalise(BoneTransform& t) {
  Vec3 x = t.axisX;
  float length = VectorLength(x);
  if (length == 0.0f) {
    x = Vec3{};
  } else {
    x = {x.x / length, x.y / length, x.z / length};
  }
  Vec3 z = Cross(x, t.axisY);
  Normalize(z);
  Vec3 y = Cross(z, x);
  Normalize(y);
  t.axisX = x;
  t.axisY = y;
  t.axisZ = z;
}

// Re-expresses every weight offset in its bone's new frame-0 axes. Marks the
// vertices where some offset component changed sign and returns how many
// offsets did.
int RewriteOffsets(SkeletalModel& model, const std::vector<Mat3>& oldAxes,
                   std::vector<uint8_t>& marks) {
  const std::vector<BoneTransform>& first = model.frames[0].boneTransforms;
  int signChanges = 0;
  for (int i = 0; i < model.numVertices; ++i) {
    SkinVertex& vertex = model.vertices[i];
    marks[i] = 0;
    for (int w = 0; w < vertex.numWeights; ++w) {
      BoneWeight& weight = vertex.weights[w];
      Vec3 world = MultiplyVectorTransposed(oldAxes[weight.boneIndex], weight.offset);
      Vec3 offset = MultiplyVector(first[weight.boneIndex].Axes(), world);
      for (int c = 0; c < 3; ++c) {
        if (Sign(offset[c]) != Sign(weight.offset[c])) {
          marks[i] = 1;
          ++signChanges;
          break;
        }
      }
      weight.offset = offset;
    }
  }
  return signChanges;
}

// The frame-0 mesh used to repair winding. Each vertex lists the triangles
// that use it, in triangle order (a triangle using a vertex twice is listed
// twice).
struct WorkMesh {
  std::vector<Vec3> positions;
  std::vector<uint8_t> vertexMarks;
  std::vector<int> firstUse;  // per vertex: start of its run in uses
  std::vector<int> uses;      // triangle numbers, grouped by vertex
  std::vector<std::array<int, 3>> corners;
  std::vector<Vec3> normals;
  std::vector<uint8_t> triangleMarks;
};

Vec3 WorkNormal(const WorkMesh& mesh, int t) {
  const std::array<int, 3>& c = mesh.corners[t];
  const Vec3& p0 = mesh.positions[c[0]];
  const Vec3& p1 = mesh.positions[c[1]];
  const Vec3& p2 = mesh.positions[c[2]];
  Vec3 n = Cross(Subtract(p1, p0), Subtract(p2, p1));
  if (VectorLength(n) == 0.0f) return Vec3{};
  return Normalized(n);
}

void BuildWorkMesh(const SkeletalModel& model, std::vector<uint8_t> marks, WorkMesh& mesh) {
  FramePose pose;
  ComputeFramePositions(model, 0, pose);
  mesh.positions = std::move(pose.positions);
  mesh.vertexMarks = std::move(marks);

  const int numTriangles = static_cast<int>(model.triangles.size());
  mesh.corners.resize(numTriangles);
  mesh.normals.resize(numTriangles);
  mesh.triangleMarks.assign(numTriangles, 0);
  mesh.firstUse.assign(model.numVertices + 1, 0);
  for (int t = 0; t < numTriangles; ++t) {
    for (int k = 0; k < 3; ++k) {
      int v = model.triangles[t].corners[k].vertexIndex;
      mesh.corners[t][k] = v;
      ++mesh.firstUse[v + 1];
      if (mesh.vertexMarks[v]) mesh.triangleMarks[t] = 1;
    }
  }
  for (int v = 0; v < model.numVertices; ++v) mesh.firstUse[v + 1] += mesh.firstUse[v];
  mesh.uses.resize(mesh.firstUse[model.numVertices]);
  std::vector<int> next(mesh.firstUse.begin(), mesh.firstUse.end() - 1);
  for (int t = 0; t < numTriangles; ++t) {
    for (int k = 0; k < 3; ++k) mesh.uses[next[mesh.corners[t][k]]++] = t;
    mesh.normals[t] = WorkNormal(mesh, t);
  }
}

// The first triangle other than t, in the use list of vertex from, that also
// uses vertex to; -1 when there is none.
int Neighbour(const WorkMesh& mesh, int t, int from, int to) {
  for (int u = mesh.firstUse[from]; u < mesh.firstUse[from + 1]; ++u) {
    int r = mesh.uses[u];
    if (r == t) continue;
    const std::array<int, 3>& c = mesh.corners[r];
    if (c[0] == to || c[1] == to || c[2] == to) return r;
  }
  return -1;
}

enum class Orientation { Flip, Keep, NoReference };

// Compares the facing of marked triangle t with the first unmarked triangle
// across one of its edges, taken in edge order.
Orientation TestOrientation(const WorkMesh& mesh, int t) {
  const std::array<int, 3>& c = mesh.corners[t];
  for (int i = 0; i < 3; ++i) {
    int r = Neighbour(mesh, t, c[i], c[(i + 1) % 3]);
    if (r < 0 || mesh.triangleMarks[r]) continue;
    const Vec3& nt = mesh.normals[t];
    const Vec3& nr = mesh.normals[r];
    Vec3 e = Normalized(Subtract(mesh.positions[c[(i + 1) % 3]], mesh.positions[c[i]]));
    Vec3 a = Cross(nt, e);
    Vec3 b = Cross(e, nr);
    if (static_cast<double>(Dot(a, b)) > 0.99) {
      // The neighbour folds back onto t's side of the edge.
      return Dot(nt, nr) < 0.0f ? Orientation::Flip : Orientation::Keep;
    }
    Vec3 d = Normalized(Add(a, b));
    return Sign(Dot(d, nt)) != Sign(Dot(d, nr)) ? Orientation::Flip : Orientation::Keep;
  }
  return Orientation::NoReference;
}

// Settles marked triangles pass by pass until a pass settles none; a
// triangle settled early in a pass serves as a reference later in it.
void RepairWinding(SkeletalModel& model, WorkMesh& mesh) {
  const int numTriangles = static_cast<int>(mesh.corners.size());
  for (;;) {
    int tested = 0;
    int settled = 0;
    for (int t = 0; t < numTriangles; ++t) {
      if (!mesh.triangleMarks[t]) continue;
      ++tested;
      Orientation result = TestOrientation(mesh, t);
      if (result == Orientation::NoReference) continue;
      if (result == Orientation::Flip) {
        std::swap(mesh.corners[t][0], mesh.corners[t][2]);
        mesh.normals[t] = WorkNormal(mesh, t);
        std::swap(model.triangles[t].corners[0], model.triangles[t].corners[2]);
      }
      mesh.triangleMarks[t] = 0;
      ++settled;
    }
    if (tested == 0 || settled == 0) break;
  }
}

}  // namespace

void NormaliseBoneFrames(SkeletalModel& model) {
  if (model.numVertices > MAX_VERTICES) {
    Fatal("Too many vertices %d out of %d in model %s\n", model.numVertices, MAX_VERTICES,
          model.name);
  }
  // Without frames there are no axes to normalise and no pose to keep.
  if (model.numFrames == 0) return;

  std::vector<Mat3> oldAxes(model.numBones);
  for (int b = 0; b < model.numBones; ++b) oldAxes[b] = model.frames[0].boneTransforms[b].Axes();

  for (Frame& frame : model.frames) {
    for (BoneTransform& t : frame.boneTransforms) Orthonormalise(t);
  }

  std::vector<uint8_t> marks(model.numVertices);
  if (RewriteOffsets(model, oldAxes, marks) == 0) return;

  WorkMesh mesh;
  BuildWorkMesh(model, std::move(marks), mesh);
  RepairWinding(model, mesh);
}

}  // namespace corvask
