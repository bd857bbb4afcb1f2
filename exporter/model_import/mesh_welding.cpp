// Welding by exact position and skin.
#include "exporter/model_import/mesh_welding.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

namespace host {

namespace {

// Reinterprets the float's bits as an integer, so two positions are equal only when they are bit
// for bit the same.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof(u));
  return u;
}

// Exact identity of a vertex: position bits and (bone, weight bits) pairs in
// bone order. Negative and positive zero count as one position.
using WeldKey = std::vector<uint32_t>;

// The skin is taken by value, so sorting it leaves the caller's order alone. Adding 0.0f turns -0
// into +0, so the two zeros share a key, and sorting by bone makes the key independent of
// influence order.
WeldKey KeyOf(const aiVector3D& p, std::vector<VertexInfluence> skin) {
  std::sort(skin.begin(), skin.end(), [](const VertexInfluence& a, const VertexInfluence& b) {
    return std::tie(a.bone, a.weight) < std::tie(b.bone, b.weight);
  });
  WeldKey key = {Bits(p.x + 0.0f), Bits(p.y + 0.0f), Bits(p.z + 0.0f)};
  for (const VertexInfluence& influence : skin) {
    key.push_back(influence.bone);
    key.push_back(Bits(influence.weight));
  }
  return key;
}

}  // namespace

WeldedMesh WeldMesh(const aiMesh& mesh) {
  std::vector<std::vector<VertexInfluence>> skins(mesh.mNumVertices);
  for (unsigned b = 0; b < mesh.mNumBones; ++b) {
    const aiBone* bone = mesh.mBones[b];
    for (unsigned w = 0; w < bone->mNumWeights; ++w) {
      const aiVertexWeight& weight = bone->mWeights[w];
      // Weights that name a vertex outside the mesh are ignored.
      if (weight.mVertexId < mesh.mNumVertices) skins[weight.mVertexId].push_back({b, weight.mWeight});
    }
  }

  WeldedMesh welded;
  welded.weldedOf.resize(mesh.mNumVertices);
  std::map<WeldKey, unsigned> index;
  for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
    auto [it, added] =
        index.emplace(KeyOf(mesh.mVertices[v], skins[v]), static_cast<unsigned>(welded.vertices.size()));
    // The first vertex with a given key becomes the welded vertex, and later vertices with that
    // key map to it. Its influences are collected in bone order and sorted stably by weight, so
    // ties stay in bone order.
    if (added) {
      std::stable_sort(skins[v].begin(), skins[v].end(),
                       [](const VertexInfluence& a, const VertexInfluence& b) { return a.weight > b.weight; });
      welded.vertices.push_back({mesh.mVertices[v], std::move(skins[v])});
    }
    welded.weldedOf[v] = it->second;
  }

  for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
    const aiFace& face = mesh.mFaces[f];
    // Points and lines are skipped. Triangles keep their source vertex indices.
    if (face.mNumIndices != 3) continue;
    welded.triangles.push_back({face.mIndices[0], face.mIndices[1], face.mIndices[2]});
  }
  return welded;
}

}  // namespace host
