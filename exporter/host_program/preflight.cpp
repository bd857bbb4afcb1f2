// The preflight report. It looks at the scene as the plug-in will export it
// (every visible node a bone; visible meshes without a bone name prefix the
// objects) and as the compiler will keep it (bones that carry weights, their
// ancestors and tags; one distance per bone in an MDS file; the torso named
// by the settings file).
#include "exporter/host_program/preflight.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace host {

namespace {

constexpr int kGameBones = 128;       // the game's bone tables
constexpr int kExportBones = 256;     // the plug-in's frame block
constexpr int64_t kModelVertices = 4096;  // the compiler's model limit
// Caps how many sample times CheckParentDistances evaluates, however long the animation range is.
constexpr int64_t kMaxCheckedTicks = 10000;
// Scaled by the bone's farthest distance: a bone up to 10 units from its parent may vary by up to
// 0.001 without a finding.
constexpr float kDistanceChange = 1e-4f;  // relative change of a parent distance that counts
// The most bones named in one finding; any beyond this are counted as "and N more".
constexpr size_t kMaxListed = 20;

// Only ASCII letters change, so the result does not depend on the locale.
std::string Upper(const std::string& text) {
  std::string upper = text;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool StartsWithNoCase(const std::string& name, const char* prefix) {
  // substr stops at the end of the name, so a name shorter than the prefix compares unequal.
  return Upper(name.substr(0, std::strlen(prefix))) == Upper(prefix);
}

std::string Quote(const std::string& name) { return "\"" + name + "\""; }

// The visible nodes in the order of the scene walk: the export's bones.
std::vector<SceneNode*> VisibleNodes(Scene& scene) {
  struct Collect : TreeEnumProc {
    std::vector<SceneNode*> nodes;
    int callback(SceneNode* node) override {
      // Hidden nodes are left out here, so they count neither as bones nor as meshes anywhere in
      // the report.
      if (!node->IsNodeHidden(false)) nodes.push_back(node);
      return TREE_CONTINUE;
    }
  } collect;
  scene.EnumTree(&collect);
  return collect.nodes;
}

SceneObject* MeshObject(SceneNode* node, TimeValue t) {
  SceneObject* object = node->EvalWorldState(t).obj;
  // An object that is not renderable or cannot become a triangle mesh is not a mesh for the
  // report.
  if (object == nullptr || !object->IsRenderable() || !object->CanConvertToType(triObjectClassID)) return nullptr;
  return object;
}

bool HasBonePrefix(const std::string& name) {
  return StartsWithNoCase(name, "Bip") || StartsWithNoCase(name, "Bone") || StartsWithNoCase(name, "Dummy");
}

// The skin modifier's vertices when the plug-in will take its weights.
const std::vector<SkinVertexData>* SkinOf(SceneNode* node) {
  SceneObject* object = node->GetObjectRef();
  // Only a derived object carries modifiers, so a plain object never has a skin.
  if (object == nullptr || object->SuperClassID() != GEN_DERIVOB_CLASS_ID) return nullptr;
  for (int i = 0; i < object->NumModifiers(); ++i) {
    Modifier* modifier = object->GetModifier(i);
    if (modifier->ClassID() != PHYSIQUE_CLASS_ID) continue;
    // The first Physique modifier decides the result. Without an export interface or context its
    // weights are not taken, and later modifiers are not looked at.
    if (!modifier->hasExportInterface || !modifier->hasContext) return nullptr;
    return &modifier->skin;
  }
  return nullptr;
}

struct Finding {
  std::string what;
  std::string fix;
};

// The settings file names one spine bone fewer than the bones with "Spine" in their name. For
// example, "Bip01 Spine", "Spine1" and "Spine2" give 2, so "Bip01 Spine1" and "Bip01 Spine2" must
// exist, in any letter case.
void CheckSpine(const std::vector<SceneNode*>& bones, std::vector<Finding>* findings) {
  std::set<std::string> names;
  std::vector<std::string> spineBones;  // names holding "Spine", in bone order
  for (SceneNode* bone : bones) {
    names.insert(Upper(bone->name));
    // This test is case-sensitive, unlike the name lookup built in names.
    if (bone->name.find("Spine") != std::string::npos) spineBones.push_back(bone->name);
  }
  int named = static_cast<int>(spineBones.size()) - 1;  // the settings file's count
  std::vector<std::string> missing;
  for (int i = 1; i <= named; ++i) {
    std::string name = "Bip01 Spine" + std::to_string(i);
    if (names.count(Upper(name)) == 0) missing.push_back(name);
  }
  // The renames that give the spine bones the names the file uses.
  std::string renames;
  for (size_t k = 0; k < spineBones.size(); ++k) {
    // The first spine bone maps to "Bip01 Spine" with no number; the k-th one after it maps to
    // "Bip01 Spine" followed by k.
    std::string target = k == 0 ? "Bip01 Spine" : "Bip01 Spine" + std::to_string(k);
    if (Upper(spineBones[k]) != Upper(target)) renames += " --rename \"" + spineBones[k] + "=" + target + "\"";
  }
  // With zero or one spine-named bone, named is -1 or 0, and that case is reported as having no
  // torso.
  if (named < 1) {
    findings->push_back(
        {"no torso: the settings file names a spine bone for every bone with \"Spine\" in its name after the "
         "first, and this model has " +
             std::to_string(spineBones.size()) + ", so every torso weight will be 0",
         "if the model has a torso, name its spine bones \"Bip01 Spine\", \"Bip01 Spine1\", ... from the "
         "pelvis up, e.g. --rename \"OLD NAME=Bip01 Spine1\""});
  } else if (!missing.empty()) {
    std::string list;
    for (const std::string& name : missing) list += (list.empty() ? "" : ", ") + Quote(name);
    std::string what = "the settings file will name spine bones that the model does not have: " + list;
    if (static_cast<int>(missing.size()) == named) what += ", so every torso weight will be 0";
    findings->push_back({what, renames.empty() ? "rename the spine bones" : "rename the spine bones:" + renames});
  }
}

void CheckParentDistances(const std::vector<SceneNode*>& bones, const PreflightInput& input,
                          std::vector<Finding>* findings) {
  std::set<const SceneNode*> visible(bones.begin(), bones.end());
  std::vector<SceneNode*> children;
  for (SceneNode* bone : bones) {
    SceneNode* parent = bone->GetParentNode();
    // Skips children of the scene root (parent without a parent) and children of hidden nodes.
    if (parent == nullptr || parent->GetParentNode() == nullptr || visible.count(parent) == 0) continue;
    if (Upper(bone->name) == "BIP01 PELVIS") continue;  // the compiler makes it a root
    children.push_back(bone);
  }
  if (children.empty()) return;
  // The step is at least 1, so a ticksPerFrame of zero or less cannot make the loop stand still.
  int64_t step = std::max(1, input.ticksPerFrame);
  int64_t span = int64_t{input.endTick} - input.startTick;
  if (span < 0) span = 0;
  // Widens the step so no more than kMaxCheckedTicks samples are taken. A span of 2,000,000 ticks
  // at step 160 would need 12,501 samples, so the step becomes 2,000,000/9,999+1 = 201, which
  // gives 9,951 samples.
  if (span / step + 1 > kMaxCheckedTicks) step = span / (kMaxCheckedTicks - 1) + 1;
  std::vector<float> nearest(children.size(), 0), farthest(children.size(), 0);
  bool first = true;
  // The end tick is sampled only when the span is a multiple of the step. The first sample seeds
  // both the minimum and the maximum.
  for (int64_t offset = 0; offset <= span; offset += step, first = false) {
    TimeValue t = static_cast<TimeValue>(input.startTick + offset);
    for (size_t i = 0; i < children.size(); ++i) {
      float distance = Length(children[i]->GetNodeTM(t).GetTrans() - children[i]->GetParentNode()->GetNodeTM(t).GetTrans());
      nearest[i] = first ? distance : std::min(nearest[i], distance);
      farthest[i] = first ? distance : std::max(farthest[i], distance);
    }
  }
  std::vector<std::string> changing;
  for (size_t i = 0; i < children.size(); ++i) {
    // The test is relative, so a bone that stays at distance 0 from its parent is never reported.
    if (farthest[i] - nearest[i] > kDistanceChange * farthest[i]) {
      std::ostringstream line;
      line << Quote(children[i]->name) << " (" << nearest[i] << " to " << farthest[i] << ")";
      changing.push_back(line.str());
    }
  }
  if (changing.empty()) return;
  std::string list;
  for (size_t i = 0; i < changing.size() && i < kMaxListed; ++i) list += (i ? ", " : "") + changing[i];
  if (changing.size() > kMaxListed) list += " and " + std::to_string(changing.size() - kMaxListed) + " more";
  findings->push_back({std::to_string(changing.size()) +
                           (changing.size() == 1 ? " bone changes its distance to its parent"
                                                 : " bones change their distance to their parent") +
                           " over the animation, which an MDS file "
                           "keeps once per bone: " + list,
                       "compile to MD4 (-- -md4), which keeps every distance, or animate these bones without "
                       "moving them along their parent"});
}

// Bones that the compiler keeps: those that carry weights of exported
// meshes, tag bones, and the ancestors of both.
size_t KeptBones(const std::vector<SceneNode*>& bones, const std::vector<SceneNode*>& meshes) {
  std::set<const SceneNode*> visible(bones.begin(), bones.end()), kept;
  auto keep = [&](SceneNode* bone) {
    // Walks up from a bone while each node is visible and not yet kept. A hidden ancestor or an
    // ancestor already kept ends the walk, since everything above a kept bone is already in the
    // set.
    for (; bone != nullptr && visible.count(bone) != 0 && kept.insert(bone).second; bone = bone->GetParentNode()) {
    }
  };
  for (SceneNode* mesh : meshes) {
    const std::vector<SkinVertexData>* skin = SkinOf(mesh);
    if (skin == nullptr) {
      // A mesh without usable skin weights is kept as a bone itself, together with its visible
      // ancestors.
      keep(mesh);
      continue;
    }
    for (const SkinVertexData& vertex : *skin) {
      // A rigid vertex counts only its first influence; a blended vertex counts up to eight.
      size_t count = vertex.blended ? std::min<size_t>(vertex.influences.size(), 8) : 1;
      for (size_t j = 0; j < count && j < vertex.influences.size(); ++j) keep(vertex.influences[j].bone);
    }
  }
  for (SceneNode* bone : bones) {
    // Tag bones are kept even when nothing is weighted to them.
    if (StartsWithNoCase(bone->name, "tag_")) keep(bone);
  }
  return kept.size();
}

}  // namespace

// Covers the host's whole range; verticesBoundWithoutWeights keeps its default of 0.
PreflightInput PreflightInputFor(const HostInterface& host) {
  PreflightInput input;
  input.startTick = host.GetAnimRange().Start();
  input.endTick = host.GetAnimRange().End();
  input.ticksPerFrame = GetTicksPerFrame();
  return input;
}

int WritePreflightReport(Scene& scene, const PreflightInput& input, std::ostream& out) {
  std::vector<SceneNode*> bones = VisibleNodes(scene);
  std::vector<SceneNode*> meshes;
  std::vector<Finding> findings;
  int64_t vertices = 0;
  for (SceneNode* node : bones) {
    // Meshes are judged by their state at the start tick.
    SceneObject* object = MeshObject(node, input.startTick);
    if (object == nullptr) continue;
    // A mesh with a bone prefix gets a finding and then counts toward neither the vertex total nor
    // the kept bones.
    if (HasBonePrefix(node->name)) {
      findings.push_back({"mesh " + Quote(node->name) +
                              " is left out: names starting with \"Bip\", \"Bone\" or \"Dummy\" mark bones",
                          "rename it, e.g. --rename \"" + node->name + "=Mesh " + node->name + "\""});
      continue;
    }
    // Meshes without vertices or faces are skipped without a finding.
    if (object->mesh.NumVerts() == 0 || object->mesh.NumFaces() == 0) continue;
    meshes.push_back(node);
    vertices += object->mesh.NumVerts();
  }
  if (meshes.empty()) {
    findings.push_back({"no mesh is left to export",
                        "give the model a visible mesh whose name does not start with \"Bip\", \"Bone\" or "
                        "\"Dummy\""});
  }
  if (vertices > kModelVertices) {
    findings.push_back({"the meshes hold " + std::to_string(vertices) +
                            " vertices; the compiler takes at most 4096 in a model",
                        "reduce the meshes in the modelling tool, or export parts of the character as "
                        "separate models"});
  }
  if (input.verticesBoundWithoutWeights > 0) {
    findings.push_back({std::to_string(input.verticesBoundWithoutWeights) +
                            " vertices of skinned meshes have no weight and were bound to their mesh's node, "
                            "so they follow that node instead of the skeleton",
                        "weight every vertex to the skeleton in the modelling tool"});
  }
  // This count covers all visible nodes, meshes included, since the export treats each of them as
  // a bone.
  if (bones.size() > static_cast<size_t>(kExportBones)) {
    findings.push_back({"the scene has " + std::to_string(bones.size()) +
                            " visible nodes; the export stops at 256 bones (\"Exceeded MAX_BONES!\")",
                        "remove or hide the nodes that are neither bones nor meshes"});
  }
  // Run after the mesh filter, so left-out and empty meshes add no bones.
  size_t kept = KeptBones(bones, meshes);
  if (kept > static_cast<size_t>(kGameBones)) {
    findings.push_back({std::to_string(kept) +
                            " bones carry weights or tags, with their parents; the game's tables hold 128",
                        "merge the weights of small bones (fingers, twist bones) onto their parents in the "
                        "modelling tool"});
  }
  CheckSpine(bones, &findings);
  CheckParentDistances(bones, input, &findings);

  if (findings.empty()) {
    out << "preflight: nothing will be lost\n";
  } else {
    out << "preflight: " << findings.size() << (findings.size() == 1 ? " finding\n" : " findings\n");
    for (const Finding& finding : findings) out << "  " << finding.what << "\n    fix: " << finding.fix << "\n";
  }
  // Returns 0 exactly when the report says nothing will be lost.
  return static_cast<int>(findings.size());
}

}  // namespace host
