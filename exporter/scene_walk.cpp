// Scene traversal: the callbacks that collect the object and bone lists, the
// conversion order of the objects, bone numbers of nodes, and the bone
// records of one sampled frame.
#include <cstring>

#include "exporter/export_error.h"
#include "exporter/scene_callbacks.h"
#include "exporter/skel_exporter.h"

namespace tavlin {

using namespace common;
using namespace host;

namespace {

// Folds ASCII letters only; bytes above 127 compare unchanged.
int FoldUpper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }
int FoldLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

// Orders by lower-case folding: "_" (95) sorts before "a" (97), while CompareNoCaseUpper puts "_"
// after "A" (65).
int CompareNoCaseLower(const char* a, const char* b) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
  while (true) {
    int x = FoldLower(*p++), y = FoldLower(*q++);
    if (x != y) return x - y;
    if (x == 0) return 0;
  }
}

// A name shorter than the prefix fails at its terminator, so no byte past the name's end is read.
bool StartsWithNoCase(const char* name, const char* prefix) {
  size_t n = std::strlen(prefix);
  for (size_t i = 0; i < n; ++i) {
    if (name[i] == '\0' || FoldUpper(static_cast<unsigned char>(name[i])) !=
                               FoldUpper(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

// Positions run from 1 to Count(). Each test scans the whole list, so collecting n names takes n^2
// comparisons.
bool ListHolds(Container<TextString>& list, const char* name) {
  for (int i = 1; i <= list.Count(); ++i) {
    if (CompareNoCaseLower(list.ObjectAt(i).Text(), name) == 0) return true;
  }
  return false;
}

}  // namespace

int CompareNoCaseUpper(const char* a, const char* b) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
  while (true) {
    int x = FoldUpper(*p++), y = FoldUpper(*q++);
    if (x != y) return x - y;
    if (x == 0) return 0;
  }
}

// Rejects names starting with Bip, Bone or Dummy in any case, such as "BONE_arm" or "dummy01".
bool IsExportableObject(SceneObject* object, const char* name) {
  if (object == nullptr || !object->IsRenderable()) return false;
  if (!object->CanConvertToType(triObjectClassID)) return false;
  return !StartsWithNoCase(name, "Bip") && !StartsWithNoCase(name, "Bone") &&
         !StartsWithNoCase(name, "Dummy");
}

int GetNamesEnumProc::callback(SceneNode* node) {
  // Hidden nodes are skipped entirely.
  if (node->IsNodeHidden(false)) return TREE_CONTINUE;
  const char* name = node->GetName();
  ObjectState state = node->EvalWorldState(ip_->GetTime());
  if (!IsExportableObject(state.obj, name)) return TREE_CONTINUE;
  // A second object whose name equals an earlier one without regard to case is reported and left
  // out, so each name is listed once.
  if (ListHolds(exporter_->objectNames, name)) {
    std::string text = std::string("Duplicate object ") + name + ".";
    ShowMessageBox(nullptr, text.c_str(), "GetNamesEnumProc", MB_OK);
  } else {
    exporter_->objectNames.Append(TextString(name));
  }
  return TREE_CONTINUE;
}

int GetBoneNamesEnumProc::callback(SceneNode* node) {
  if (node->IsNodeHidden(false)) return TREE_CONTINUE;
  const char* name = node->GetName();
  // A repeated bone name is reported yet still appended, so boneNames can hold it twice;
  // FindBoneIndex then resolves it to the first.
  if (ListHolds(exporter_->boneNames, name)) {
    std::string text = std::string("Duplicate bone ") + name + ".";
    ShowMessageBox(nullptr, text.c_str(), "GetBoneNamesEnumProc", MB_OK);
  }
  exporter_->boneNames.Append(TextString(name));
  // Drops cached node lookups, since bone indexes found before the list changed may no longer be
  // right.
  exporter_->boneIndexOfNode.clear();
  return TREE_CONTINUE;
}

int GetBoneFramesEnumProc::callback(SceneNode* node) {
  if (node->IsNodeHidden(false)) return TREE_CONTINUE;
  exporter_->GetBoneFrame(node);
  return TREE_CONTINUE;
}

// A stable selection by name: the earlier list position wins on equal names.
void SkelExporter::BuildObjectOrder() {
  // Runs a selection sort taking n^2 comparisons. picked uses positions 1 to n, and best == 0
  // means that nothing has been chosen yet.
  int n = objectNames.Count();
  objectOrder.Clear();
  std::vector<bool> picked(static_cast<size_t>(n) + 1, false);
  for (int i = 1; i <= n; ++i) {
    int best = 0;
    for (int j = 1; j <= n; ++j) {
      if (picked[static_cast<size_t>(j)]) continue;
      // Only a strictly smaller name replaces best, so "arm" at position 1 and "Arm" at position 2
      // keep the order 1, 2.
      if (best == 0 ||
          CompareNoCaseLower(objectNames.ObjectAt(j).Text(), objectNames.ObjectAt(best).Text()) < 0) {
        best = j;
      }
    }
    picked[static_cast<size_t>(best)] = true;
    // objectOrder holds 1-based positions in objectNames, not names.
    objectOrder.Append(best);
  }
}

// Gives a 0-based bone index, which is the list position minus one, or -1 for a null or unlisted
// node. Misses are cached as well.
int SkelExporter::FindBoneIndex(SceneNode* node) {
  if (node == nullptr) return -1;
  auto known = boneIndexOfNode.find(node);
  if (known != boneIndexOfNode.end()) return known->second;
  const char* name = node->GetName();
  int index = -1;
  for (int p = 1; p <= boneNames.Count() && index == -1; ++p) {
    if (CompareNoCaseUpper(boneNames.ObjectAt(p).Text(), name) == 0) index = p - 1;
  }
  boneIndexOfNode.emplace(node, index);
  return index;
}

void SkelExporter::GetBoneFrame(SceneNode* node) {
  if (node->IsRootNode()) ExportError("Encountered a root node!");
  int b = FindBoneIndex(node);
  // Tested before the -1 case, so any index that reaches frameBlock is below MAX_BONES.
  if (b >= MAX_BONES) ExportError("Exceeded MAX_BONES!");
  if (b == -1) return;
  // A parent that is not a listed bone gives -1.
  int parent = FindBoneIndex(node->GetParentNode());
  Matrix3 tm = node->GetNodeTM(ip->GetTime());
  tm.NoScale();
  ExportBoneFrame& record = frameBlock[b];
  record.parent = parent;
  // The translation becomes offset, and rows 0 to 2 become x, y and z, copied component by
  // component.
  const Point3 t = tm.GetTrans(), x = tm.GetRow(0), y = tm.GetRow(1), z = tm.GetRow(2);
  record.offset[0] = t.x, record.offset[1] = t.y, record.offset[2] = t.z;
  record.x[0] = x.x, record.x[1] = x.y, record.x[2] = x.z;
  record.y[0] = y.x, record.y[1] = y.y, record.y[2] = y.z;
  record.z[0] = z.x, record.z[1] = z.y, record.z[2] = z.z;
}

}  // namespace tavlin
