// The scene file reader: time base, nodes with keyed transforms, meshes with
// texture coordinates, smoothing groups and material IDs, and skin data.
#include "exporter/host_program/scene_file.h"

#include <cstdint>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "exporter/host_program/json_numbers.h"

namespace host {

using nlohmann::json;

namespace {

// Every read error goes through here as a SceneFileError prefixed with its JSON path, e.g.
// "nodes[2].keys[0].tick: ...".
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw SceneFileError(where + ": " + what);
}

constexpr long long kIntMin = std::numeric_limits<int32_t>::min();
constexpr long long kIntMax = std::numeric_limits<int32_t>::max();

int ReadInt(const json& value, const std::string& where) {
  // The value is bounded to the int32_t range before the cast.
  return static_cast<int>(ReadWholeNumber(value, where, kIntMin, kIntMax));
}

// An optional int member of an object.
int IntMember(const json& object, const char* name, int fallback, const std::string& where) {
  // When the member is absent, the fallback is returned without the value being read.
  return object.contains(name) ? ReadInt(object[name], where) : fallback;
}

float ReadFloat(const json& value, const std::string& where) { return ReadFloatNumber(value, where); }

Point3 ReadPoint(const json& value, const std::string& where) {
  if (!value.is_array() || value.size() != 3) Fail(where, "expected [x, y, z]");
  return {ReadFloat(value[0], where), ReadFloat(value[1], where), ReadFloat(value[2], where)};
}

Quat ReadRotation(const json& value, const std::string& where) {
  // The first three values form the axis; the fourth is the angle passed to QuatFromAxisAngle.
  if (!value.is_array() || value.size() != 4) Fail(where, "expected [axis x, axis y, axis z, degrees]");
  return QuatFromAxisAngle(Point3(ReadFloat(value[0], where), ReadFloat(value[1], where), ReadFloat(value[2], where)),
                           ReadFloat(value[3], where));
}

TransformKey ReadKey(const json& value, const std::string& where) {
  TransformKey key;
  // A key without a tick is at tick 0. Missing position, rotation or scale keep the TransformKey
  // defaults.
  key.tick = IntMember(value, "tick", 0, where + ".tick");
  if (value.contains("position")) key.position = ReadPoint(value["position"], where + ".position");
  if (value.contains("rotation")) key.rotation = ReadRotation(value["rotation"], where + ".rotation");
  if (value.contains("scale")) key.scale = ReadPoint(value["scale"], where + ".scale");
  return key;
}

uint32_t ReadIndex(const json& value, size_t limit, const std::string& where) {
  // The index must be a JSON integer in [0, limit): with 4 vertices, 3 passes and 4 fails. A float
  // such as 1.0 fails because it is not an integer.
  if (!value.is_number_integer() || value.get<long long>() < 0 ||
      static_cast<size_t>(value.get<long long>()) >= limit) {
    Fail(where, "index out of range");
  }
  return static_cast<uint32_t>(value.get<long long>());
}

void ReadMesh(const json& value, Mesh* mesh, const std::string& where) {
  for (const json& v : value.value("vertices", json::array())) {
    mesh->verts.push_back(ReadPoint(v, where + ".vertices"));
  }
  for (const json& uv : value.value("uvs", json::array())) {
    if (!uv.is_array() || uv.size() < 2) Fail(where + ".uvs", "expected [u, v]");
    // Any components beyond u and v are ignored, and the third coordinate is set to 0.
    mesh->tVerts.push_back(Point3(ReadFloat(uv[0], where + ".uvs"), ReadFloat(uv[1], where + ".uvs"), 0));
  }
  const json faces = value.value("faces", json::array());
  for (size_t f = 0; f < faces.size(); ++f) {
    std::string at = where + ".faces[" + std::to_string(f) + "]";
    const json& face = faces[f];
    const json corners = face.value("v", json::array());
    if (corners.size() != 3) Fail(at, "expected three vertices in \"v\"");
    Face out;
    // Vertices are read before faces, so indices are checked against the full vertex list.
    for (int k = 0; k < 3; ++k) out.v[k] = ReadIndex(corners[static_cast<size_t>(k)], mesh->verts.size(), at);
    if (face.contains("smoothing")) {
      // The smoothing value takes the full 32-bit range; the material ID below is limited to
      // 0..0xFFFF.
      out.smGroup = static_cast<uint32_t>(ReadWholeNumber(face["smoothing"], at + ".smoothing", 0, 0xFFFFFFFF));
    }
    if (face.contains("material")) {
      out.SetMaterialId(static_cast<uint32_t>(ReadWholeNumber(face["material"], at + ".material", 0, 0xFFFF)));
    }
    mesh->faces.push_back(out);
    // Texture faces exist only when the mesh has uvs, and then every face gets one, so tvFaces
    // stays parallel to faces.
    if (!mesh->tVerts.empty()) {
      // Without "uv", the face's vertex indices are reused as texture indices and must then also
      // be below the uv count.
      const json uvs = face.value("uv", corners);
      if (uvs.size() != 3) Fail(at, "expected three texture vertices in \"uv\"");
      TVFace tv;
      for (int k = 0; k < 3; ++k) tv.t[k] = ReadIndex(uvs[static_cast<size_t>(k)], mesh->tVerts.size(), at + ".uv");
      mesh->tvFaces.push_back(tv);
    }
  }
}

SceneNode* Bone(Scene* scene, const json& value, const std::string& where) {
  if (!value.is_string()) Fail(where, "expected a bone name");
  SceneNode* node = scene->FindNode(value.get<std::string>());
  if (node == nullptr) Fail(where, "no node named \"" + value.get<std::string>() + "\"");
  return node;
}

// Skin data refers to nodes by name, so it is read after all nodes exist.
void ReadSkin(Scene* scene, const json& value, Modifier* skin, const std::string& where) {
  // Every skin is stored as a Physique modifier, which is the class preflight's SkinOf looks for.
  skin->classId = PHYSIQUE_CLASS_ID;
  // Both flags default to true when the member is absent.
  skin->hasExportInterface = value.value("exportInterface", true);
  skin->hasContext = value.value("context", true);
  const json vertices = value.value("vertices", json::array());
  for (size_t i = 0; i < vertices.size(); ++i) {
    std::string at = where + ".vertices[" + std::to_string(i) + "]";
    const json& v = vertices[i];
    SkinVertexData data;
    // "rigid" is checked first, so it wins when an entry has both "rigid" and "blend".
    if (v.is_object() && v.contains("rigid")) {
      data.present = true;
      // A rigid vertex has exactly one influence, whose weight keeps its default.
      data.blended = false;
      SkinInfluence influence;
      influence.bone = Bone(scene, v["rigid"], at + ".rigid");
      if (v.contains("offset")) influence.offset = ReadPoint(v["offset"], at + ".offset");
      data.influences.push_back(influence);
    } else if (v.is_object() && v.contains("blend")) {
      data.present = true;
      for (const json& b : v["blend"]) {
        SkinInfluence influence;
        // A missing "bone" becomes a null JSON value, which Bone rejects as not a bone name.
        influence.bone = Bone(scene, b.value("bone", json()), at + ".bone");
        if (b.contains("offset")) influence.offset = ReadPoint(b["offset"], at + ".offset");
        if (b.contains("weight")) influence.weight = ReadFloat(b["weight"], at + ".weight");
        data.influences.push_back(influence);
      }
    } else if (!v.is_null()) {
      Fail(at, "expected null, {\"rigid\": ...} or {\"blend\": [...]}");
    }
    skin->skin.push_back(data);
  }
}

}  // namespace

std::unique_ptr<LoadedScene> ParseScene(const std::string& jsonText) {
  json root;
  try {
    // Syntax errors are reported separately from type errors, which are caught below.
    root = json::parse(jsonText);
  } catch (const json::exception& e) {
    throw SceneFileError(std::string("scene is not valid JSON: ") + e.what());
  }
  auto loaded = std::make_unique<LoadedScene>();
  try {
    int ticksPerFrame = IntMember(root, "ticksPerFrame", 160, "ticksPerFrame");
    int frameRate = IntMember(root, "frameRate", 30, "frameRate");
    // Checked before SetTimeBase, so the host's time base is never set to a zero or negative
    // value.
    if (ticksPerFrame <= 0 || frameRate <= 0) Fail("scene", "ticksPerFrame and frameRate must be positive");
    SetTimeBase(ticksPerFrame, frameRate);
    if (root.contains("animationRange")) {
      const json& range = root["animationRange"];
      if (!range.is_array() || range.size() != 2) Fail("animationRange", "expected [start tick, end tick]");
      // The order of start and end is not checked here.
      loaded->host.SetAnimRange({ReadInt(range[0], "animationRange[0]"), ReadInt(range[1], "animationRange[1]")});
    } else {
      // 100 frames from tick 0.
      long long end = 100LL * ticksPerFrame;
      if (end > kIntMax) {
        Fail("ticksPerFrame", std::to_string(ticksPerFrame) + " makes the default animationRange [0, " +
                                  std::to_string(end) + "] too long; give animationRange");
      }
      loaded->host.SetAnimRange({0, static_cast<TimeValue>(end)});
    }
    loaded->host.SetTime(IntMember(root, "currentTime", 0, "currentTime"), false);
    // Points into the same heap-allocated LoadedScene, so the pointer stays valid when the
    // unique_ptr is returned.
    loaded->exportInterface.theScene = &loaded->scene;

    const json nodes = root.value("nodes", json::array());
    std::vector<SceneNode*> made;
    for (size_t n = 0; n < nodes.size(); ++n) {
      const json& value = nodes[n];
      std::string where = "nodes[" + std::to_string(n) + "]";
      if (!value.contains("name") || !value["name"].is_string()) Fail(where, "a node needs a name");
      SceneNode* parent = nullptr;
      if (value.contains("parent") && !value["parent"].is_null()) {
        // A parent is found by name among the nodes already added, so parents must come earlier in
        // the list.
        parent = loaded->scene.FindNode(value["parent"].get<std::string>());
        if (parent == nullptr) Fail(where, "the parent must be a node listed before it");
      }
      SceneNode* node = loaded->scene.AddNode(value["name"].get<std::string>(), parent);
      node->hidden = value.value("hidden", false);
      node->reportsRoot = value.value("rootNode", false);
      // Without "kind", a node is a mesh if it has a "mesh" member, and a dummy otherwise.
      std::string kind = value.value("kind", value.contains("mesh") ? "mesh" : "dummy");
      if (kind == "mesh") {
        node->object.kind = ObjectKind::kMesh;
        ReadMesh(value.value("mesh", json::object()), &node->object.mesh, where + ".mesh");
      } else if (kind == "bone") {
        node->object.kind = ObjectKind::kBone;
      } else if (kind == "dummy") {
        node->object.kind = ObjectKind::kDummy;
      } else {
        Fail(where, "kind must be \"mesh\", \"bone\" or \"dummy\"");
      }
      const json keys = value.value("keys", json::array());
      for (size_t k = 0; k < keys.size(); ++k) {
        node->keys.push_back(ReadKey(keys[k], where + ".keys[" + std::to_string(k) + "]"));
      }
      // Tick values must strictly increase; two keys at the same tick fail.
      for (size_t k = 1; k < node->keys.size(); ++k) {
        if (node->keys[k].tick <= node->keys[k - 1].tick) Fail(where + ".keys", "ticks must increase");
      }
      if (value.contains("objectOffset")) {
        TransformKey offset = ReadKey(value["objectOffset"], where + ".objectOffset");
        // Uses the key format, but only position, rotation and scale are used; the tick is
        // ignored.
        node->objectOffset = ComposeTransform(offset.position, offset.rotation, offset.scale);
      }
      made.push_back(node);
    }
    // Runs as a second pass because skin entries name bones that may be listed after the skinned
    // node; made[n] matches nodes[n].
    for (size_t n = 0; n < nodes.size(); ++n) {
      if (!nodes[n].contains("skin")) continue;
      SceneNode* node = made[n];
      // The derived object copies the node's kind and holds the skin as its only modifier.
      node->derivedObject.derived = true;
      node->derivedObject.kind = node->object.kind;
      node->derivedObject.modifiers.emplace_back();
      ReadSkin(&loaded->scene, nodes[n]["skin"], &node->derivedObject.modifiers.back(),
               "nodes[" + std::to_string(n) + "].skin");
    }
  } catch (const json::exception& e) {
    throw SceneFileError(std::string("scene has a value of the wrong type: ") + e.what());
  } catch (const JsonValueError& e) {
    throw SceneFileError(e.what());
  }
  return loaded;
}

std::unique_ptr<LoadedScene> LoadSceneFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw SceneFileError("cannot read scene file " + path);
  std::stringstream text;
  // Reads the whole file into memory before parsing.
  text << in.rdbuf();
  try {
    return ParseScene(text.str());
  } catch (const SceneFileError& e) {
    // Adds the file path in front of the JSON path in the message.
    throw SceneFileError(path + ": " + e.what());
  }
}

}  // namespace host
