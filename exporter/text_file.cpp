// Opening and checked closing of the exporter's text files. The C library
// reports failures through errno; it is copied into the last-error code that
// ExportError shows.
#include "exporter/text_file.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "exporter/export_error.h"
#include "exporter/host/host_windows.h"
#include "exporter/path_names.h"

FILE* OpenTextFile(const char* path, const char* mode) {
  FILE* file = std::fopen(FileSystemPath(path).c_str(), mode);
  if (file == nullptr) {
    int error = errno;
    SetLastErrorCode(static_cast<uint32_t>(error));
    ExportError("Error opening %s: %s", path, std::strerror(error));
  }
  return file;
}

void CloseTextFile(FILE* file, const char* path) {
  bool failed = std::ferror(file) != 0;
  int error = errno;
  if (std::fclose(file) != 0 && !failed) {
    failed = true;
    error = errno;
  }
  if (failed) {
    SetLastErrorCode(static_cast<uint32_t>(error));
    ExportError("Error writing %s: %s", path, std::strerror(error));
  }
}
