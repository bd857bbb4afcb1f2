// The skeleton text writer: materials, bones, weighted vertices, faces and
// the sampled bone poses, one item per line.
#include <cstdio>

#include "exporter/skel_exporter.h"
#include "exporter/text_file.h"

namespace {
const char kRule[] = "//////////////////////////////////////////////////////////////////////////\n";

void Print3(FILE* file, const char* format, const float v[3]) {
  std::fprintf(file, format, v[0], v[1], v[2]);
}
}  // namespace

void SkelExporter::WriteSkeletonFile(const char* path, const std::vector<ExportBoneFrame>& frames,
                                     int numFrames, float rate) {
  FILE* file = OpenTextFile(path);
  std::fprintf(file, "%s", kRule);
  std::fprintf(file, "//\n");
  std::fprintf(file, "// Exported by %s, Version %.2f.\n", "Vorthal Skeleton export", 1.1);
  std::fprintf(file, "//\n");
  std::fprintf(file, "%s\n", kRule);
  std::fprintf(file, "SKELETON\n");
  std::fprintf(file, "VERSION %d\n\n", 1);

  std::fprintf(file, "NUMMATERIALS %d\n", static_cast<int>(materials.size()));
  for (size_t i = 0; i < materials.size(); ++i) {
    std::fprintf(file, "MATERIAL %d %s\n", static_cast<int>(materials[i]), materialObjects[i].c_str());
  }
  std::fprintf(file, "\n");

  std::fprintf(file, "NUMBONES %d\n", boneNames.Count());
  for (int p = 1; p <= boneNames.Count(); ++p) {
    int parent = p - 1 < MAX_BONES ? frames[static_cast<size_t>(p - 1)].parent : -1;
    std::fprintf(file, "BONE %d %d %s\n", p - 1, parent, boneNames.ObjectAt(p).Text());
  }
  std::fprintf(file, "\n");

  std::fprintf(file, "NUMVERTS %d\n", static_cast<int>(vertices.size()));
  for (size_t v = 0; v < vertices.size(); ++v) {
    const ExportVertex& vertex = vertices[v];
    std::fprintf(file, "VERT %d\n", static_cast<int>(v));
    Print3(file, "NORMAL %f %f %f\n", vertex.normal);
    std::fprintf(file, "BONES %d\n", vertex.numWeights);
    for (int w = 0; w < vertex.numWeights; ++w) {
      const ExportWeight& weight = vertex.weights[w];
      std::fprintf(file, "BONE %d %f %f %f %f\n", weight.bone, weight.weight, weight.offset[0],
                   weight.offset[1], weight.offset[2]);
    }
    std::fprintf(file, "\n");
  }

  std::fprintf(file, "NUMFACES %d\n", static_cast<int>(faces.size()));
  for (const ExportFace& face : faces) {
    const ExportCorner* c = face.corners;
    std::fprintf(file, "TRI %d %d %f %f %d %f %f %d %f %f\n", static_cast<int>(face.materialId),
                 c[0].vertex, c[0].s, c[0].t, c[1].vertex, c[1].s, c[1].t, c[2].vertex, c[2].s, c[2].t);
  }
  std::fprintf(file, "\n");

  std::fprintf(file, "FRAMERATE %f\n", rate);
  std::fprintf(file, "NUMFRAMES %d\n", numFrames);
  for (int f = 0; f < numFrames; ++f) {
    std::fprintf(file, "\n");
    std::fprintf(file, "FRAME %d\n", f);
    for (int b = 0; b < boneNames.Count(); ++b) {
      const ExportBoneFrame& record = frames[static_cast<size_t>(f) * MAX_BONES + static_cast<size_t>(b)];
      std::fprintf(file, "BONE %d\n", b);
      Print3(file, "OFFSET %f %f %f\n", record.offset);
      Print3(file, "X %f %f %f\n", record.x);
      Print3(file, "Y %f %f %f\n", record.y);
      Print3(file, "Z %f %f %f\n", record.z);
      std::fprintf(file, "\n");
    }
  }
  std::fprintf(file, "END\n");
  CloseTextFile(file, path);
}
