// The skeleton text writer: materials, bones, weighted vertices, faces and
// the sampled bone poses, one item per line.
// Numbers are written the same in every locale; names that the compiler's
// reader would not give back exactly are quoted.
#include <cstdio>
#include <initializer_list>
#include <string>

#include "exporter/number_text.h"
#include "exporter/skel_exporter.h"
#include "exporter/skeleton_names.h"
#include "exporter/text_file.h"

namespace tavlin {

namespace {
// Framing line of slashes, printed both before and after the header comment block.
const char kRule[] = "//////////////////////////////////////////////////////////////////////////\n";

// Writes one printf-style piece of the file through a reused buffer.
struct Printer {
  FILE* file;
  std::string text;
  // Each call empties the reused buffer, formats the whole piece into it through AppendFormat and
  // writes exactly its bytes, so one string serves every line of the file.
  void operator()(const char* format, std::initializer_list<FormatArg> args = {}) {
    text.clear();
    AppendFormat(&text, format, args);
    std::fwrite(text.data(), 1, text.size(), file);
  }
  // Prints a three-float record such as a normal or one pose axis; the format has to hold exactly
  // three conversions.
  void Three(const char* format, const float v[3]) { (*this)(format, {v[0], v[1], v[2]}); }
};
}  // namespace

void SkelExporter::WriteSkeletonFile(const char* path, const std::vector<ExportBoneFrame>& frames,
                                     int numFrames, float rate) {
  TextFile text;
  OpenTextFile(&text, path);
  // The printer keeps the file handle that OpenTextFile filled in, so every piece below goes into
  // that file.
  Printer print{text.file, {}};
  print("%s", {kRule});
  print("//\n");
  // The %.2f conversion turns 1.1 into "Version 1.10".
  print("// Exported by %s, Version %.2f.\n", {"Vorthal Skeleton export", 1.1});
  print("//\n");
  print("%s\n", {kRule});
  print("SKELETON\n");
  print("VERSION %d\n\n", {1});

  print("NUMMATERIALS %d\n", {static_cast<int>(materials.size())});
  for (size_t i = 0; i < materials.size(); ++i) {
    // Pairs each material id with the name of the object that used it first; NameAsToken quotes
    // that name when the tokenizer would not give it back, so an empty name comes out as two
    // double quotes.
    print("MATERIAL %d %s\n", {static_cast<int>(materials[i]), NameAsToken(materialObjects[i]).c_str()});
  }
  print("\n");

  print("NUMBONES %d\n", {boneNames.Count()});
  // ObjectAt is handed positions 1 to Count while the file's bone indices run from 0; parents are
  // taken from the first frame's records, and a bone at index 256 or beyond gets -1.
  for (int p = 1; p <= boneNames.Count(); ++p) {
    int parent = p - 1 < MAX_BONES ? frames[static_cast<size_t>(p - 1)].parent : -1;
    print("BONE %d %d %s\n", {p - 1, parent, NameAsLineText(boneNames.ObjectAt(p).Text()).c_str()});
  }
  print("\n");

  print("NUMVERTS %d\n", {static_cast<int>(vertices.size())});
  for (size_t v = 0; v < vertices.size(); ++v) {
    const ExportVertex& vertex = vertices[v];
    print("VERT %d\n", {static_cast<int>(v)});
    print.Three("NORMAL %f %f %f\n", vertex.normal);
    print("BONES %d\n", {vertex.numWeights});
    for (int w = 0; w < vertex.numWeights; ++w) {
      const ExportWeight& weight = vertex.weights[w];
      print("BONE %d %f %f %f %f\n",
            {weight.bone, weight.weight, weight.offset[0], weight.offset[1], weight.offset[2]});
    }
    print("\n");
  }

  print("NUMFACES %d\n", {static_cast<int>(faces.size())});
  for (const ExportFace& face : faces) {
    const ExportCorner* c = face.corners;
    // Material id first, then vertex index, s and t for each of the three corners in order.
    print("TRI %d %d %f %f %d %f %f %d %f %f\n",
          {static_cast<int>(face.materialId), c[0].vertex, c[0].s, c[0].t, c[1].vertex, c[1].s, c[1].t,
           c[2].vertex, c[2].s, c[2].t});
  }
  print("\n");

  print("FRAMERATE %f\n", {rate});
  print("NUMFRAMES %d\n", {numFrames});
  for (int f = 0; f < numFrames; ++f) {
    print("\n");
    print("FRAME %d\n", {f});
    for (int b = 0; b < boneNames.Count(); ++b) {
      // The records of frame f start at f times FrameStride(), one per bone in bone-list order.
      const ExportBoneFrame& record = frames[static_cast<size_t>(f) * FrameStride() + static_cast<size_t>(b)];
      print("BONE %d\n", {b});
      print.Three("OFFSET %f %f %f\n", record.offset);
      print.Three("X %f %f %f\n", record.x);
      print.Three("Y %f %f %f\n", record.y);
      print.Three("Z %f %f %f\n", record.z);
      print("\n");
    }
  }
  print("END\n");
  // Closing before committing lets the finished file be put in place before this method returns.
  CloseTextFile(&text);
  CommitTextFile(&text);
}

}  // namespace tavlin
