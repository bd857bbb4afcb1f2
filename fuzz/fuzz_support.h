// Shared pieces of the fuzz targets: a private scratch directory, quiet
// standard output, and writing input bytes to files.
#ifndef FUZZ_FUZZ_SUPPORT_H_
#define FUZZ_FUZZ_SUPPORT_H_

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

// A directory of this process's own under the system's temporary directory.
inline const std::string& ScratchDir() {
  static const std::string dir = [] {
    std::string path =
        (std::filesystem::temp_directory_path() / ("corvask_fuzz_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(path);
    return path;
  }();
  return dir;
}

// The compiler talks a lot on standard output; a fuzzer has no use for it.
inline void SilenceStandardOutput() {
  static bool done = false;
  if (!done) {
    done = std::freopen("/dev/null", "w", stdout) != nullptr;
  }
}

inline void WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

#endif  // FUZZ_FUZZ_SUPPORT_H_
