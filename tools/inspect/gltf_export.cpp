// Assembly of the glTF document: buffers and accessors, meshes, skin,
// joint nodes, animation.
#include "tools/inspect/gltf_export.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>

#include <tiny_gltf.h>

#include "formats/model_pose.h"
#include "tools/inspect/joint_transforms.h"
#include "tools/inspect/output_file.h"
#include "tools/inspect/surface_colours.h"

namespace corvask {

using namespace common;

namespace {

// Appends data to the one buffer, each accessor with its own view.
class BufferWriter {
 public:
  // Every accessor this writer creates points into buffer 0, so the model gets exactly one buffer.
  // Callers must not replace model.buffers while the writer is in use.
  explicit BufferWriter(tinygltf::Model& model) : model_(model) { model_.buffers.resize(1); }

  // Each call appends one buffer view and one accessor over it, and returns the new accessor's
  // index. The byte length comes from values.size() * sizeof(T). The count is the number of
  // elements of the given type, so the caller must keep the two consistent. For example, 5
  // vertices need 15 floats, with count 5 and type VEC3.
  template <typename T>
  int Add(const std::vector<T>& values, int componentType, int type, int count, int target,
          std::vector<double> mins = {}, std::vector<double> maxs = {}) {
    std::vector<unsigned char>& data = model_.buffers[0].data;
    while (data.size() % 4 != 0) data.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = data.size();
    view.byteLength = values.size() * sizeof(T);
    // A target of 0 leaves the view without a target. Animation keys and inverse bind matrices are
    // added this way, since they are not vertex or index data.
    if (target != 0) view.target = target;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(values.data());
    data.insert(data.end(), bytes, bytes + view.byteLength);
    model_.bufferViews.push_back(view);
    tinygltf::Accessor accessor;
    accessor.bufferView = static_cast<int>(model_.bufferViews.size()) - 1;
    accessor.componentType = componentType;
    accessor.type = type;
    accessor.count = count;
    accessor.minValues = std::move(mins);
    accessor.maxValues = std::move(maxs);
    model_.accessors.push_back(accessor);
    return static_cast<int>(model_.accessors.size()) - 1;
  }

 private:
  tinygltf::Model& model_;
};

std::vector<double> Column(const std::array<double, 3>& a) { return {a[0], a[1], a[2]}; }

struct MeshAttributes {
  std::vector<float> positions, texCoords;
  std::vector<std::vector<uint16_t>> joints;  // per set of four
  std::vector<std::vector<float>> weights;
  std::vector<uint32_t> indices;
  std::vector<double> mins{1e300, 1e300, 1e300}, maxs{-1e300, -1e300, -1e300};
};

// The bind position of each vertex: its weights placed by the bind frame,
// blended by their normalised weights; the weights merged per joint.
MeshAttributes SurfaceAttributes(const ModelSurface& surface, const std::vector<BonePose>& bind) {
  // The joint and weight attributes are built in sets of four entries, glTF's VEC4, and there is
  // always at least one set.
  MeshAttributes a;
  size_t sets = 1;
  // For each vertex, the distinct bone indices with their summed raw weights, in order of first
  // appearance.
  std::vector<std::vector<std::pair<int, double>>> merged(surface.vertices.size());
  for (size_t v = 0; v < surface.vertices.size(); ++v) {
    const FileVertex& vertex = surface.vertices[v];
    double total = 0;
    double position[3] = {0, 0, 0};
    for (const FileWeight& w : vertex.weights) {
      Vec3 p = BonePoint(bind[w.boneIndex], w.offset);
      for (int i = 0; i < 3; ++i) position[i] += w.weight * double(p[i]);
      total += w.weight;
      auto found = std::find_if(merged[v].begin(), merged[v].end(), [&](auto& e) { return e.first == w.boneIndex; });
      // Two weights on the same bone become one entry. This keeps a bone from taking two slots in
      // the JOINTS attributes.
      if (found == merged[v].end()) merged[v].push_back({w.boneIndex, w.weight}); else found->second += w.weight;
    }
    // A vertex without weight, or with weights summing to zero, keeps position (0, 0, 0) instead
    // of dividing by zero.
    if (total == 0) total = 1;
    for (int i = 0; i < 3; ++i) {
      // Rounding to float before updating the bounds makes POSITION's min and max equal the stored
      // float values exactly.
      double value = float(position[i] / total);
      a.positions.push_back(float(value));
      a.mins[i] = std::min(a.mins[i], value);
      a.maxs[i] = std::max(a.maxs[i], value);
    }
    a.texCoords.push_back(vertex.texCoord[0]);
    a.texCoords.push_back(vertex.texCoord[1]);
    // The number of sets is the largest count of distinct bones on any vertex, divided by 4 and
    // rounded up. For example, a vertex on 6 bones gives (6 + 3) / 4 = 2 sets, and every vertex is
    // then padded to 8 entries.
    sets = std::max(sets, (merged[v].size() + 3) / 4);
  }
  a.joints.assign(sets, {});
  a.weights.assign(sets, {});
  for (const auto& entries : merged) {
    double total = 0;
    for (const auto& e : entries) total += e.second;
    for (size_t k = 0; k < sets * 4; ++k) {
      // Entry k lands in set k / 4. Padding slots, and every slot of a vertex whose weights sum to
      // zero, get joint 0 with weight 0.
      bool used = k < entries.size() && total > 0;
      a.joints[k / 4].push_back(used ? static_cast<uint16_t>(entries[k].first) : 0);
      // The merged weights are normalised to sum to 1. For example, raw weights 0.5 and 1.5 become
      // 0.25 and 0.75.
      a.weights[k / 4].push_back(used ? float(entries[k].second / total) : 0.0f);
    }
  }
  for (const std::array<int32_t, 3>& t : surface.triangles) {
    // The triangle corners are written unchanged as 32-bit indices into this surface's own vertex
    // list.
    for (int32_t corner : t) a.indices.push_back(static_cast<uint32_t>(corner));
  }
  return a;
}

void SetTrs(tinygltf::Node& node, const Trs& trs) {
  node.translation = Column(trs.translation);
  node.rotation = {trs.rotation[0], trs.rotation[1], trs.rotation[2], trs.rotation[3]};
  node.scale = Column(trs.scale);
}

void AddAnimation(const AnimatedModel& model, double fps, const std::vector<int>& jointNodes, BufferWriter& buffer,
                  tinygltf::Model& out) {
  // The caller must ensure there is at least one frame, because times.front() and times.back()
  // below read from the list. GltfExportProblem rejects files without frames before this point.
  int frames = static_cast<int>(model.frames.size());
  std::vector<float> times;
  // Frame f is keyed at f / fps seconds. At 20 fps, frame 3 sits at 0.15 s.
  for (int f = 0; f < frames; ++f) times.push_back(float(f / fps));
  // The shared time accessor gets its min and max, which glTF asks of animation inputs. Every
  // sampler below reuses it.
  int input = buffer.Add(times, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR, frames, 0, {times.front()},
                         {times.back()});
  size_t numBones = model.bones.size();
  std::vector<std::vector<float>> translations(numBones), rotations(numBones), scales(numBones);
  std::vector<std::array<double, 4>> previous(numBones);
  for (int f = 0; f < frames; ++f) {
    std::vector<Trs> local = LocalJointTransforms(model, f);
    for (size_t b = 0; b < numBones; ++b) {
      std::array<double, 4> q = local[b].rotation;
      // Neighbouring keys in one hemisphere, so interpolation takes the short way.
      if (f > 0 && q[0] * previous[b][0] + q[1] * previous[b][1] + q[2] * previous[b][2] + q[3] * previous[b][3] < 0) {
        // q and -q are the same rotation, so flipping the sign changes only the path that linear
        // interpolation takes between keys.
        for (double& c : q) c = -c;
      }
      // The possibly flipped quaternion is kept, so the next frame is compared with what was
      // actually written.
      previous[b] = q;
      for (double c : local[b].translation) translations[b].push_back(float(c));
      for (double c : q) rotations[b].push_back(float(c));
      for (double c : local[b].scale) scales[b].push_back(float(c));
    }
  }
  tinygltf::Animation animation;
  animation.name = "frames";
  for (size_t b = 0; b < numBones; ++b) {
    // Track holds references to the per-bone vectors above, which outlive this loop.
    struct Track {
      const std::vector<float>& values;
      int type;
      const char* path;
    };
    for (const Track& track : {Track{translations[b], TINYGLTF_TYPE_VEC3, "translation"},
                               Track{rotations[b], TINYGLTF_TYPE_VEC4, "rotation"},
                               Track{scales[b], TINYGLTF_TYPE_VEC3, "scale"}}) {
      tinygltf::AnimationSampler sampler;
      sampler.input = input;
      // Each track gets its own output accessor, with one VEC3 or VEC4 value per frame.
      sampler.output = buffer.Add(track.values, TINYGLTF_COMPONENT_TYPE_FLOAT, track.type, frames, 0);
      sampler.interpolation = "LINEAR";
      animation.samplers.push_back(sampler);
      tinygltf::AnimationChannel channel;
      channel.sampler = static_cast<int>(animation.samplers.size()) - 1;
      channel.target_node = jointNodes[b];
      channel.target_path = track.path;
      animation.channels.push_back(channel);
    }
  }
  out.animations.push_back(animation);
}

void BuildDocument(const AnimatedModel& model, const GltfExportOptions& options, tinygltf::Model& out) {
  out.asset.version = "2.0";
  out.asset.generator = "corvask-inspect";
  BufferWriter buffer(out);
  // A rest-pose model uses frame 0. Otherwise the bind frame is the one whose poses agree best on
  // each vertex's position.
  int bindFrame = model.restPose ? 0 : ChooseBindFrame(model);
  const std::vector<BonePose>& bind = model.frames[bindFrame];
  tinygltf::Scene scene;
  scene.name = model.name;

  // The skeleton's top node turns Z up into Y up: (x, y, z) -> (x, z, -y).
  tinygltf::Node top;
  top.name = "skeleton";
  // Quaternion (x, y, z, w) for −90° about X: sqrt(0.5) is the sine and cosine of 45°.
  top.rotation = {-std::sqrt(0.5), 0, 0, std::sqrt(0.5)};
  out.nodes.push_back(top);
  // The top node is index 0 because it is the first node pushed. This relies on out starting with
  // no nodes.
  int topNode = 0;
  std::vector<int> jointNodes;
  // Joint nodes start at their bind-frame transforms, the same pose the inverse bind matrices and
  // mesh positions use.
  std::vector<Trs> local = LocalJointTransforms(model, bindFrame);
  for (size_t b = 0; b < model.bones.size(); ++b) {
    tinygltf::Node joint;
    joint.name = model.bones[b].name;
    SetTrs(joint, local[b]);
    // Bone b becomes node b + 1, after the top node.
    jointNodes.push_back(static_cast<int>(out.nodes.size()));
    out.nodes.push_back(joint);
  }
  for (size_t b = 0; b < model.bones.size(); ++b) {
    int32_t parent = model.bones[b].parentIndex;
    // Parents are linked in a second pass, once every joint node exists, so a parent listed after
    // its child still has a node. Root bones hang under the top node.
    out.nodes[parent >= 0 ? jointNodes[parent] : topNode].children.push_back(jointNodes[b]);
  }
  for (const ModelTag& tag : model.tags) {
    tinygltf::Node node;
    node.name = tag.name;
    // Tag nodes carry no transform of their own, so each one sits at its bone joint's origin.
    out.nodes[jointNodes[tag.boneIndex]].children.push_back(static_cast<int>(out.nodes.size()));
    out.nodes.push_back(node);
  }
  scene.nodes.push_back(topNode);

  int skin = -1;
  if (!model.bones.empty()) {
    std::vector<float> inverseBind;
    for (const BonePose& pose : bind) {
      // The inverse of each bone's model-space matrix in the bind frame, in bone order, matching
      // the order of s.joints.
      for (double v : InverseAffine(BoneMatrix(pose))) inverseBind.push_back(float(v));
    }
    tinygltf::Skin s;
    s.name = "skeleton";
    s.skeleton = topNode;
    s.joints = jointNodes;
    s.inverseBindMatrices = buffer.Add(inverseBind, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4,
                                       static_cast<int>(bind.size()), 0);
    out.skins.push_back(s);
    // There is at most one skin, so its index is 0.
    skin = 0;
  }

  for (const ModelSurface& surface : model.surfaces) {
    if (surface.triangles.empty()) continue;  // glTF has no empty primitives
    MeshAttributes a = SurfaceAttributes(surface, bind);
    // Every vertex attribute has one element per file vertex, and the triangle corners index into
    // this list.
    int count = static_cast<int>(surface.vertices.size());
    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    primitive.attributes["POSITION"] = buffer.Add(a.positions, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3,
                                                  count, TINYGLTF_TARGET_ARRAY_BUFFER, a.mins, a.maxs);
    primitive.attributes["TEXCOORD_0"] = buffer.Add(a.texCoords, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2,
                                                    count, TINYGLTF_TARGET_ARRAY_BUFFER);
    if (skin >= 0) {
      for (size_t set = 0; set < a.joints.size(); ++set) {
        // Sets are numbered from 0, giving JOINTS_0/WEIGHTS_0, then JOINTS_1/WEIGHTS_1 and so on,
        // one pair for each set of four built by SurfaceAttributes.
        primitive.attributes["JOINTS_" + std::to_string(set)] =
            buffer.Add(a.joints[set], TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4, count,
                       TINYGLTF_TARGET_ARRAY_BUFFER);
        primitive.attributes["WEIGHTS_" + std::to_string(set)] = buffer.Add(
            a.weights[set], TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, count, TINYGLTF_TARGET_ARRAY_BUFFER);
      }
    }
    primitive.indices = buffer.Add(a.indices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR,
                                   static_cast<int>(a.indices.size()), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    tinygltf::Material material;
    material.name = surface.name;
    // The colour comes from the surface name alone, so each surface gets the same colour here as
    // in the picture legend.
    std::array<double, 3> colour = SurfaceColour(surface.name);
    material.pbrMetallicRoughness.baseColorFactor = {colour[0], colour[1], colour[2], 1.0};
    material.pbrMetallicRoughness.metallicFactor = 0;
    material.pbrMetallicRoughness.roughnessFactor = 1;
    material.doubleSided = true;
    primitive.material = static_cast<int>(out.materials.size());
    out.materials.push_back(material);
    tinygltf::Mesh mesh;
    mesh.name = surface.name;
    mesh.primitives.push_back(primitive);
    tinygltf::Node node;
    node.name = surface.name;
    node.mesh = static_cast<int>(out.meshes.size());
    // Without bones, skin stays −1, which tinygltf treats as no skin.
    node.skin = skin;
    out.meshes.push_back(mesh);
    scene.nodes.push_back(static_cast<int>(out.nodes.size()));
    out.nodes.push_back(node);
  }

  // The animation is added only when there are real frames and joints to target.
  if (!model.restPose && !model.bones.empty()) AddAnimation(model, options.framesPerSecond, jointNodes, buffer, out);
  out.buffers[0].name = "data";
  out.scenes.push_back(scene);
  out.defaultScene = 0;
}

}  // namespace

std::string GltfExportProblem(const AnimatedModel& model) {
  // Joint indices are stored as 16-bit numbers.
  if (model.bones.size() > 65535) return "too many bones for glTF (" + std::to_string(model.bones.size()) + ")";
  // BuildDocument indexes the bind frame and AddAnimation reads the first and last key time, so a
  // model without frames stops here.
  if (model.frames.empty()) return "the file has no frames";
  return "";
}

std::string WriteGltf(const AnimatedModel& model, const GltfExportOptions& options, const std::string& path) {
  std::string problem = GltfExportProblem(model);
  if (!problem.empty()) return problem;
  tinygltf::Model document;
  BuildDocument(model, options, document);
  std::string temporary = TemporaryPathFor(path);
  {
    // The document goes to a temporary file first, so a failed write never replaces an existing
    // file at path.
    std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
    tinygltf::TinyGLTF writer;
    // Per tinygltf's parameters, the false turns off pretty printing and the true writes binary
    // glTF (.glb).
    bool written = stream && writer.WriteGltfSceneToStream(&document, stream, false, true);
    // Closing before the check means an error while flushing also counts as a failed write.
    stream.close();
    if (!written || !stream) {
      DiscardTemporary(temporary);
      return "cannot write " + path;
    }
  }
  return MoveIntoPlace(temporary, path);
}

}  // namespace corvask
