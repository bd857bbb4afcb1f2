// Records the model file writers share, written the same way in each format:
// a vertex with its weights, the triangle list, the collapse map, the
// bounding part of a frame header, and the verbose statistics after a file.
#ifndef COMPILER_WRITE_SHARED_RECORDS_H_
#define COMPILER_WRITE_SHARED_RECORDS_H_

#include <array>
#include <cstdint>
#include <vector>

#include "compiler/model/skeletal_model.h"
#include "compiler/write/output_file.h"

namespace corvask {

// Normal, texture coordinates, weight count, reservedBytes zeros, then each
// weight as bone index, weight and offset.
void WriteSkinVertex(OutputFile& out, const SkinVertex& vertex, size_t reservedBytes);

// Every triangle as its three corner indexes.
void WriteTriangles(OutputFile& out, const std::vector<std::array<int32_t, 3>>& triangles);

// The first numVertices entries of the surface's collapse map.
void WriteCollapseMap(OutputFile& out, const Surface& surface);

// Bounds minimum and maximum, the local origin (the middle of the bounds)
// and the radius of a frame.
void WriteFrameBounds(OutputFile& out, const Frame& frame);

// The verbose block after a written file: the surface count the caller
// chooses to report, bones, vertices and the file size.
void ReportWrittenFile(int numSurfaces, const SkeletalModel& model, int32_t fileSize);

}  // namespace corvask

#endif  // COMPILER_WRITE_SHARED_RECORDS_H_
