// make-example OUTDIR [--segments N] [--still] [--name NAME]: writes the
// bundled example character, hero.skl and hero.skd, the way the exporter
// plug-in writes them. --segments sets the vertices around each ring of the
// tubes (8 for the bundled example; 104 gives a character of about 3,900
// vertices for tests and benchmarks of large models), --still keeps every
// frame in the symmetric rest pose instead of the walk, --name sets the file
// names. The hero is a small
// biped: a skinned body in three materials (body, head, legs), a spine of
// three bones under "Bip01 Pelvis", a "tag_head" bone, a "tag_weapon" marker
// triangle skinned to the right hand, an "origin" marker triangle, and a
// 30-frame walk.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 30;
int kSegments = 8;  // vertices around each ring; --segments changes it
bool gStill = false;  // --still: every frame in the rest pose
constexpr double kPi = 3.14159265358979323846;

struct V3 {
  double x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 Unit(V3 a) { return a * (1.0 / std::sqrt(Dot(a, a))); }

// A rotation held as its three axes (the columns of the matrix).
struct Rot {
  V3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
};
V3 Apply(const Rot& r, V3 v) { return r.x * v.x + r.y * v.y + r.z * v.z; }
V3 ApplyInverse(const Rot& r, V3 v) { return {Dot(r.x, v), Dot(r.y, v), Dot(r.z, v)}; }
Rot Compose(const Rot& a, const Rot& b) { return {Apply(a, b.x), Apply(a, b.y), Apply(a, b.z)}; }
Rot Relative(const Rot& parent, const Rot& child) {
  return {ApplyInverse(parent, child.x), ApplyInverse(parent, child.y), ApplyInverse(parent, child.z)};
}
// Right-handed rotation by degrees about local axis 0 (x), 1 (y) or 2 (z).
Rot AxisRotation(int axis, double degrees) {
  double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
  Rot r;
  if (axis == 0) r = {{1, 0, 0}, {0, c, s}, {0, -s, c}};
  if (axis == 1) r = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
  if (axis == 2) r = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
  return r;
}
// Biped-style bone axes: x along the bone, z toward the hint.
Rot AlongBone(V3 direction, V3 hint) {
  Rot r;
  r.x = Unit(direction);
  r.z = Unit(hint - r.x * Dot(hint, r.x));
  r.y = Cross(r.z, r.x);
  return r;
}

struct Pose {
  V3 origin;
  Rot axes;
};

struct BoneDef {
  const char* name;
  int parent;
  V3 restPosition;  // world position in the rest pose
  Rot restAxes;     // world axes in the rest pose
};

const V3 kForward{0, -1, 0};
const V3 kUp{0, 0, 1};
const V3 kDown{0, 0, -1};

enum BoneId {
  kBip01, kPelvis, kSpine, kLThigh, kLCalf, kLFoot, kRThigh, kRCalf, kRFoot, kSpine1, kSpine2, kNeck,
  kHead, kTagHead, kLUpperArm, kLForearm, kLHand, kRUpperArm, kRForearm, kRHand,
  kBodyNode, kHeadNode, kLegsNode, kOriginNode, kTagWeaponNode, kBoneCount
};

std::vector<BoneDef> Skeleton() {
  Rot identity;
  return {
      {"Bip01", -1, {0, 0, 36}, AlongBone(kUp, kForward)},
      {"Bip01 Pelvis", kBip01, {0, 0, 36}, AlongBone(kUp, kForward)},
      {"Bip01 Spine", kPelvis, {0, 0, 39}, AlongBone(kUp, kForward)},
      {"Bip01 L Thigh", kSpine, {4, 0, 35}, AlongBone(kDown, kForward)},
      {"Bip01 L Calf", kLThigh, {4, 0, 19}, AlongBone(kDown, kForward)},
      {"Bip01 L Foot", kLCalf, {4, 0, 3}, AlongBone(kForward, kUp)},
      {"Bip01 R Thigh", kSpine, {-4, 0, 35}, AlongBone(kDown, kForward)},
      {"Bip01 R Calf", kRThigh, {-4, 0, 19}, AlongBone(kDown, kForward)},
      {"Bip01 R Foot", kRCalf, {-4, 0, 3}, AlongBone(kForward, kUp)},
      {"Bip01 Spine1", kSpine, {0, 0, 45}, AlongBone(kUp, kForward)},
      {"Bip01 Spine2", kSpine1, {0, 0, 51}, AlongBone(kUp, kForward)},
      {"Bip01 Neck", kSpine2, {0, 0, 57}, AlongBone(kUp, kForward)},
      {"Bip01 Head", kNeck, {0, 0, 60}, AlongBone(kUp, kForward)},
      {"tag_head", kHead, {0, -1, 66}, AlongBone(kForward, kUp)},
      {"Bip01 L UpperArm", kNeck, {7, 0, 56}, AlongBone({1, 0, -0.6}, kForward)},
      {"Bip01 L Forearm", kLUpperArm, {14.5, 0, 51.5}, AlongBone({1, 0, -0.9}, kForward)},
      {"Bip01 L Hand", kLForearm, {20.5, 0, 46}, AlongBone({1, 0, -0.9}, kForward)},
      {"Bip01 R UpperArm", kNeck, {-7, 0, 56}, AlongBone({-1, 0, -0.6}, kForward)},
      {"Bip01 R Forearm", kRUpperArm, {-14.5, 0, 51.5}, AlongBone({-1, 0, -0.9}, kForward)},
      {"Bip01 R Hand", kRForearm, {-20.5, 0, 46}, AlongBone({-1, 0, -0.9}, kForward)},
      {"body", -1, {0, 0, 0}, identity},
      {"head", -1, {0, 0, 0}, identity},
      {"legs", -1, {0, 0, 0}, identity},
      {"origin", -1, {0, 0, 0}, identity},
      {"tag_weapon", -1, {-24, -1, 43}, identity},
  };
}

// The walk: each bone's rotation in its own rest frame at frame f.
Rot Motion(int bone, int frame) {
  if (gStill) return Rot{};
  double phase = 2 * kPi * frame / kFrames;
  double s = std::sin(phase);
  double bend = 0.5 * (1 - std::cos(phase));
  switch (bone) {
    case kPelvis: return AxisRotation(0, 6 * s);
    case kSpine: return AxisRotation(0, -4 * s);
    case kSpine1: return AxisRotation(1, 3 + 2 * std::sin(2 * phase));
    case kHead: return AxisRotation(1, -4 * std::sin(2 * phase));
    case kLThigh: return AxisRotation(1, 25 * s);
    case kRThigh: return AxisRotation(1, -25 * s);
    case kLCalf: return AxisRotation(1, -30 * bend);
    case kRCalf: return AxisRotation(1, -30 * (1 - bend));
    case kLFoot: return AxisRotation(2, 10 * s);
    case kRFoot: return AxisRotation(2, -10 * s);
    case kLUpperArm: return AxisRotation(2, -20 * s);
    case kRUpperArm: return AxisRotation(2, -20 * s);
    case kLForearm: return AxisRotation(2, 8 + 8 * bend);
    case kRForearm: return AxisRotation(2, -8 - 8 * (1 - bend));
    default: return Rot{};
  }
}

std::vector<std::vector<Pose>> Animate(const std::vector<BoneDef>& bones) {
  std::vector<std::vector<Pose>> frames(kFrames, std::vector<Pose>(bones.size()));
  for (int f = 0; f < kFrames; ++f) {
    double phase = 2 * kPi * f / kFrames;
    for (size_t b = 0; b < bones.size(); ++b) {
      const BoneDef& bone = bones[b];
      Pose& pose = frames[f][b];
      if (bone.parent < 0) {
        pose.axes = Compose(bone.restAxes, Motion(static_cast<int>(b), f));
        pose.origin = bone.restPosition;
        if (b == kBip01 && !gStill) pose.origin = pose.origin + V3{0, -1.2 * f, 0.6 * std::sin(2 * phase)};
        continue;
      }
      const BoneDef& parent = bones[bone.parent];
      const Pose& parentPose = frames[f][bone.parent];
      Rot local = Relative(parent.restAxes, bone.restAxes);
      V3 localOffset = ApplyInverse(parent.restAxes, bone.restPosition - parent.restPosition);
      pose.axes = Compose(Compose(parentPose.axes, local), Motion(static_cast<int>(b), f));
      pose.origin = parentPose.origin + Apply(parentPose.axes, localOffset);
    }
  }
  return frames;
}

struct Influence {
  int bone;
  double weight;
};

struct Vertex {
  V3 position;  // world position in frame 0
  V3 normal;
  std::vector<Influence> influences;
};

struct Face {
  int material;
  int corner[3];  // counter-clockwise seen from outside
  double st[3][2];
};

struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<Face> faces;
};

// One ring of a tube: its centre in the frame-0 pose of a bone, at distance
// along the bone's x axis, and the skin weights of its vertices.
struct Ring {
  int bone;
  double along;
  double radius;
  std::vector<Influence> influences;
};

void AddTube(Mesh& mesh, int material, const std::vector<Pose>& frame0, const std::vector<Ring>& rings,
             bool capStart, bool capEnd) {
  int first = static_cast<int>(mesh.vertices.size());
  std::vector<V3> centres;
  std::vector<V3> axes;
  for (const Ring& ring : rings) {
    const Pose& pose = frame0[ring.bone];
    V3 centre = pose.origin + pose.axes.x * ring.along;
    centres.push_back(centre);
    axes.push_back(pose.axes.x);
    for (int k = 0; k < kSegments; ++k) {
      double angle = 2 * kPi * k / kSegments;
      // Flattened front to back, like a torso or a limb.
      V3 radial = pose.axes.y * std::cos(angle) + pose.axes.z * (0.8 * std::sin(angle));
      mesh.vertices.push_back({centre + radial * ring.radius, Unit(radial), ring.influences});
    }
  }
  int numRings = static_cast<int>(rings.size());
  for (int r = 0; r + 1 < numRings; ++r) {
    for (int k = 0; k < kSegments; ++k) {
      int k1 = (k + 1) % kSegments;
      int a = first + r * kSegments + k, b = first + r * kSegments + k1;
      int c = first + (r + 1) * kSegments + k1, d = first + (r + 1) * kSegments + k;
      double s0 = double(k) / kSegments, s1 = double(k + 1) / kSegments;
      double t0 = double(r) / (numRings - 1), t1 = double(r + 1) / (numRings - 1);
      mesh.faces.push_back({material, {a, b, c}, {{s0, t0}, {s1, t0}, {s1, t1}}});
      mesh.faces.push_back({material, {a, c, d}, {{s0, t0}, {s1, t1}, {s0, t1}}});
    }
  }
  auto cap = [&](int ring, bool start) {
    int centre = static_cast<int>(mesh.vertices.size());
    V3 normal = axes[ring] * (start ? -1.0 : 1.0);
    mesh.vertices.push_back({centres[ring], normal, rings[ring].influences});
    for (int k = 0; k < kSegments; ++k) {
      int a = first + ring * kSegments + k, b = first + ring * kSegments + (k + 1) % kSegments;
      double t = start ? 0.0 : 1.0;
      if (start) {
        mesh.faces.push_back({material, {centre, b, a}, {{0.5, t}, {0, t}, {1, t}}});
      } else {
        mesh.faces.push_back({material, {centre, a, b}, {{0.5, t}, {0, t}, {1, t}}});
      }
    }
  };
  if (capStart) cap(0, true);
  if (capEnd) cap(numRings - 1, false);
}

// A marker triangle with its corners given in world space (frame 0), all
// bound to one bone. Callers give sides of three different lengths, so the
// frame built from the triangle never depends on a tie.
void AddMarker(Mesh& mesh, int material, int bone, V3 p0, V3 p1, V3 p2) {
  int first = static_cast<int>(mesh.vertices.size());
  V3 normal = Unit(Cross(p1 - p0, p2 - p0));
  for (V3 p : {p0, p1, p2}) mesh.vertices.push_back({p, normal, {{bone, 1.0}}});
  mesh.faces.push_back({material, {first, first + 1, first + 2}, {{0, 0}, {1, 0}, {0, 1}}});
}

Mesh BuildMeshes(const std::vector<Pose>& f0) {
  Mesh mesh;
  // Material 0: body (torso and arms).
  AddTube(mesh, 0, f0,
          {{kPelvis, 0, 6.5, {{kPelvis, 1}}},
           {kSpine, 0, 6.8, {{kPelvis, 0.5}, {kSpine, 0.5}}},
           {kSpine, 3, 6.6, {{kSpine, 1}}},
           {kSpine1, 0, 6.4, {{kSpine, 0.4}, {kSpine1, 0.6}}},
           {kSpine1, 3, 6.8, {{kSpine1, 1}}},
           {kSpine2, 0, 7.2, {{kSpine1, 0.3}, {kSpine2, 0.7}}},
           {kSpine2, 3.5, 7.0, {{kSpine2, 1}}},
           {kNeck, 0, 3.0, {{kSpine2, 0.5}, {kNeck, 0.5}}}},
          true, true);
  for (int side = 0; side < 2; ++side) {
    int upper = side == 0 ? kLUpperArm : kRUpperArm;
    int fore = side == 0 ? kLForearm : kRForearm;
    int hand = side == 0 ? kLHand : kRHand;
    AddTube(mesh, 0, f0,
            {{upper, 0, 2.2, {{kSpine2, 0.3}, {upper, 0.7}}},
             {upper, 4.4, 2.0, {{upper, 1}}},
             {fore, 0, 1.8, {{upper, 0.5}, {fore, 0.5}}},
             {fore, 4.0, 1.6, {{fore, 1}}},
             {hand, 0, 1.4, {{fore, 0.6}, {hand, 0.4}}},
             {hand, 3.0, 1.1, {{hand, 1}}}},
            false, true);
  }
  // Material 1: head.
  AddTube(mesh, 1, f0,
          {{kNeck, 1.0, 2.6, {{kNeck, 1}}},
           {kHead, 0, 3.2, {{kNeck, 0.4}, {kHead, 0.6}}},
           {kHead, 2.5, 4.2, {{kHead, 1}}},
           {kHead, 5.5, 4.0, {{kHead, 1}}},
           {kHead, 7.5, 2.4, {{kHead, 1}}}},
          true, true);
  // Material 2: legs.
  for (int side = 0; side < 2; ++side) {
    int thigh = side == 0 ? kLThigh : kRThigh;
    int calf = side == 0 ? kLCalf : kRCalf;
    int foot = side == 0 ? kLFoot : kRFoot;
    AddTube(mesh, 2, f0,
            {{thigh, 0, 3.6, {{kPelvis, 0.4}, {thigh, 0.6}}},
             {thigh, 7, 3.2, {{thigh, 1}}},
             {calf, 0, 2.6, {{thigh, 0.5}, {calf, 0.5}}},
             {calf, 8, 2.3, {{calf, 1}}},
             {calf, 15, 1.8, {{calf, 0.6}, {foot, 0.4}}},
             {foot, 4, 1.6, {{foot, 1}}}},
            false, true);
  }
  // Material 3: the origin marker on the ground, bound to its own node.
  AddMarker(mesh, 3, kOriginNode, {0, 0, 0}, {3, 0, 0}, {0, 1.5, 0});
  // Material 4: the weapon marker in the right hand.
  V3 grip = f0[kRHand].origin + f0[kRHand].axes.x * 2.0;
  AddMarker(mesh, 4, kRHand, grip, grip + V3{0, 0, -5}, grip + V3{0, 2, 0});
  return mesh;
}

bool WriteSkeleton(const std::string& path, const std::vector<BoneDef>& bones,
                   const std::vector<std::vector<Pose>>& frames, const Mesh& mesh) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "w"), &std::fclose);
  if (file == nullptr) return false;
  FILE* out = file.get();
  const char* rule = "//////////////////////////////////////////////////////////////////////////\n";
  std::fprintf(out, "%s//\n// Exported by %s, Version %.2f.\n//\n%s\n", rule, "Vorthal Skeleton export", 1.1, rule);
  std::fprintf(out, "SKELETON\nVERSION %d\n\n", 1);
  const char* materials[] = {"body", "head", "legs", "origin", "tag_weapon"};
  std::fprintf(out, "NUMMATERIALS %d\n", 5);
  for (int m = 0; m < 5; ++m) std::fprintf(out, "MATERIAL %d %s\n", m, materials[m]);
  std::fprintf(out, "\n");

  std::fprintf(out, "NUMBONES %d\n", static_cast<int>(bones.size()));
  for (size_t b = 0; b < bones.size(); ++b) {
    std::fprintf(out, "BONE %d %d %s\n", static_cast<int>(b), bones[b].parent, bones[b].name);
  }
  std::fprintf(out, "\n");

  const std::vector<Pose>& f0 = frames[0];
  std::fprintf(out, "NUMVERTS %d\n", static_cast<int>(mesh.vertices.size()));
  for (size_t v = 0; v < mesh.vertices.size(); ++v) {
    const Vertex& vertex = mesh.vertices[v];
    std::fprintf(out, "VERT %d\n", static_cast<int>(v));
    std::fprintf(out, "NORMAL %f %f %f\n", vertex.normal.x, vertex.normal.y, vertex.normal.z);
    std::fprintf(out, "BONES %d\n", static_cast<int>(vertex.influences.size()));
    for (const Influence& influence : vertex.influences) {
      const Pose& pose = f0[influence.bone];
      V3 offset = ApplyInverse(pose.axes, vertex.position - pose.origin);
      std::fprintf(out, "BONE %d %f %f %f %f\n", influence.bone, influence.weight, offset.x, offset.y, offset.z);
    }
    std::fprintf(out, "\n");
  }

  // Corners go out in reverse order, as the exporter writes them.
  std::fprintf(out, "NUMFACES %d\n", static_cast<int>(mesh.faces.size()));
  for (const Face& face : mesh.faces) {
    std::fprintf(out, "TRI %d", face.material);
    for (int k = 2; k >= 0; --k) {
      std::fprintf(out, " %d %f %f", face.corner[k], face.st[k][0], face.st[k][1]);
    }
    std::fprintf(out, "\n");
  }
  std::fprintf(out, "\n");

  std::fprintf(out, "FRAMERATE %f\n", 30.0);
  std::fprintf(out, "NUMFRAMES %d\n", kFrames);
  for (int f = 0; f < kFrames; ++f) {
    std::fprintf(out, "\nFRAME %d\n", f);
    for (size_t b = 0; b < bones.size(); ++b) {
      const Pose& pose = frames[f][b];
      std::fprintf(out, "BONE %d\n", static_cast<int>(b));
      std::fprintf(out, "OFFSET %f %f %f\n", pose.origin.x, pose.origin.y, pose.origin.z);
      std::fprintf(out, "X %f %f %f\n", pose.axes.x.x, pose.axes.x.y, pose.axes.x.z);
      std::fprintf(out, "Y %f %f %f\n", pose.axes.y.x, pose.axes.y.y, pose.axes.y.z);
      std::fprintf(out, "Z %f %f %f\n", pose.axes.z.x, pose.axes.z.y, pose.axes.z.z);
      std::fprintf(out, "\n");
    }
  }
  std::fprintf(out, "END\n");
  return std::fclose(file.release()) == 0;
}

// The settings file as the exporter writes it: the bones whose names hold
// "Spine", counted from -1, listed as "Bip01 Spine1" onwards.
bool WriteSettings(const std::string& path, const std::vector<BoneDef>& bones) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "w"), &std::fclose);
  if (file == nullptr) return false;
  FILE* out = file.get();
  int spineBones = -1;
  for (const BoneDef& bone : bones) {
    if (std::string(bone.name).find("Spine") != std::string::npos) ++spineBones;
  }
  const char* rule = "//////////////////////////////////////////////////////////////////////////\n";
  std::fprintf(out, "%s//\n// Generated by Vorthal SKL Exporter version 1.10\n//\n%s\n", rule, rule);
  std::fprintf(out, "VERSION 1\n\n");
  std::fprintf(out, "NUMSPINEBONES %i\n\n", spineBones);
  for (int i = 1; i <= spineBones; ++i) {
    std::fprintf(out, "\"Bip01 Spine%i\" %3.2f\n", i, double(i) / (spineBones + 1) + double(0.07f));
  }
  std::fprintf(out, "\nLODFRAME %i\n\n", kFrames - 1);
  std::fprintf(out, "LODSCALE %2.1f\n\n", 1.0);
  std::fprintf(out, "LODBIAS %2.1f\n", 0.0);
  return std::fclose(file.release()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir, name = "hero";
  bool usable = argc >= 2;
  for (int i = 1; i < argc && usable; ++i) {
    std::string arg = argv[i];
    if (arg == "--segments" && i + 1 < argc) {
      kSegments = std::atoi(argv[++i]);
      usable = kSegments >= 3 && kSegments <= 110;
    } else if (arg == "--still") {
      gStill = true;
    } else if (arg == "--name" && i + 1 < argc) {
      name = argv[++i];
    } else if (dir.empty() && arg[0] != '-') {
      dir = arg;
    } else {
      usable = false;
    }
  }
  if (!usable || dir.empty()) {
    std::printf("usage: make-example OUTDIR [--segments 3..110] [--still] [--name NAME]\n");
    return 1;
  }
  std::vector<BoneDef> bones = Skeleton();
  if (bones.size() != kBoneCount) return 1;
  std::vector<std::vector<Pose>> frames = Animate(bones);
  Mesh mesh = BuildMeshes(frames[0]);
  std::string skl = dir + "/" + name + ".skl";
  std::string skd = dir + "/" + name + ".skd";
  if (!WriteSkeleton(skl, bones, frames, mesh) || !WriteSettings(skd, bones)) {
    std::printf("cannot write %s\n", dir.c_str());
    return 1;
  }
  std::printf("wrote %s and %s\n", skl.c_str(), skd.c_str());
  return 0;
}
