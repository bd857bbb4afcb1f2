// The import driver: the one place that shows the order of the stages.
#include "exporter/model_import/model_scene.h"

#include <assimp/Importer.hpp>

#include "exporter/model_import/mesh_objects.h"
#include "exporter/model_import/model_reader.h"
#include "exporter/model_import/node_tree.h"
#include "exporter/model_import/scene_names.h"
#include "exporter/model_import/time_base.h"

namespace host {

namespace {

// Every failure is reported as a ModelImportError whose message starts with the file's path.
[[noreturn]] void Fail(const std::string& path, const std::string& what) {
  throw ModelImportError(path + ": " + what);
}

bool AllDigits(const std::string& text) {
  // At most nine digits keeps the number below the range of int, so std::stoul and std::stoi
  // cannot overflow.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Lists the animations by index and name, for example: the model has 0 "Walk", 1 "Run".
std::string AnimationList(const aiScene& model) {
  if (model.mNumAnimations == 0) return "the model has none";
  std::string list = "the model has";
  for (unsigned i = 0; i < model.mNumAnimations; ++i) {
    list += (i == 0 ? " " : ", ") + std::to_string(i) + " \"" + model.mAnimations[i]->mName.C_Str() + "\"";
  }
  return list;
}

// The chosen animation's index, -1 when the model has none and none was asked for.
int ChooseAnimation(const aiScene& model, const std::string& wanted, const std::string& path) {
  if (wanted.empty()) return model.mNumAnimations > 0 ? 0 : -1;
  for (unsigned i = 0; i < model.mNumAnimations; ++i) {
    // An exact name is tried before an index, so an animation named "1" wins over the animation at
    // index 1.
    if (wanted == model.mAnimations[i]->mName.C_Str()) return static_cast<int>(i);
  }
  if (AllDigits(wanted) && std::stoul(wanted) < model.mNumAnimations) return std::stoi(wanted);
  Fail(path, "no animation \"" + wanted + "\" (" + AnimationList(model) + ")");
}

bool HasTriangles(const aiScene& model) {
  for (unsigned m = 0; m < model.mNumMeshes; ++m) {
    // The qualified call picks the overload for a single mesh rather than this function.
    if (host::HasTriangles(*model.mMeshes[m])) return true;
  }
  return false;
}

void CheckRenames(const aiScene& model, const std::map<std::string, std::string>& renames,
                  const std::string& path) {
  for (const auto& [from, to] : renames) {
    // Every rename must name an existing node; the first that does not stops the import.
    if (model.mRootNode->FindNode(from.c_str()) == nullptr) Fail(path, "no node \"" + from + "\" to rename");
  }
}

// Counts the descendants of node but not node itself.
int CountNodes(const SceneNode* node) {
  int count = 0;
  for (const SceneNode* child : node->children) count += 1 + CountNodes(child);
  return count;
}

}  // namespace

std::unique_ptr<LoadedScene> LoadModelScene(const std::string& path, const ModelImportOptions& options,
                                            ModelImportReport* report) {
  Assimp::Importer importer;
  std::string error;
  const aiScene* model = ReadModelFile(&importer, path, &error);
  if (model == nullptr) Fail(path, "cannot read the model: " + error);
  if (!HasTriangles(*model)) Fail(path, "the model has no mesh with triangles to export");
  CheckRenames(*model, options.renames, path);

  int animationIndex = ChooseAnimation(*model, options.animation, path);
  // A model with no animations and none asked for gets a null animation.
  const aiAnimation* animation = animationIndex >= 0 ? model->mAnimations[animationIndex] : nullptr;
  ModelTimeBase base = ChooseTimeBase(animation);
  UpAxis up = options.upAxis == UpAxis::kAuto ? DetectUpAxis(*model, path) : options.upAxis;

  auto loaded = std::make_unique<LoadedScene>();
  // Sets the host's time base before anything is keyed, because node keys are placed on host
  // ticks.
  SetTimeBase(base.ticksPerFrame, base.frameRate);
  loaded->host.SetAnimRange(base.range);
  loaded->host.SetTime(base.range.start, false);
  loaded->exportInterface.theScene = &loaded->scene;

  // Names are settled before the tree is built, since both the nodes and the mesh objects look
  // them up.
  SceneNames names = NameScene(*model, options.renames);
  NodeMap nodes = BuildNodeTree(*model, animation, base, UpAxisTurn(up), names, &loaded->scene);
  MeshObjectCounts counts;
  try {
    counts = AddMeshObjects(*model, nodes, names, &loaded->scene);
  } catch (const std::runtime_error& e) {
    // Mesh errors become ModelImportError with the file's path. Exceptions of other types pass
    // through unchanged.
    Fail(path, e.what());
  }

  if (report != nullptr) {
    // Counts every scene node under the root, model nodes and mesh objects alike.
    report->nodes = CountNodes(loaded->scene.Root());
    report->meshObjects = counts.objects;
    report->vertices = counts.vertices;
    report->unweightedVertices = counts.unweightedVertices;
    report->animationIndex = animationIndex;
    report->animation = animation != nullptr ? animation->mName.C_Str() : "";
    report->upAxis = up;
    report->ticksPerFrame = base.ticksPerFrame;
    report->frameRate = base.frameRate;
  }
  return loaded;
}

}  // namespace host
