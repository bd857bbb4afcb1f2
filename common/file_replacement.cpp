/*
 * Creates a fresh temporary file with chosen permission bits, closes a written file with an
 * optional fsync while keeping the errno of the first failing step, and fsyncs the directory that
 * holds a path. A caller creates the file with CreateUniqueFile, writes it, closes it with
 * CloseFile, renames it, then calls SyncDirectoryOf.
 */
#include "common/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace common {

mode_t UsualFileMode() {
  // The process mask can only be read by setting it, so it is set to 0 and put straight back; a
  // mask of 022 gives 0644.
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

FILE* CreateUniqueFile(std::string& pattern, mode_t mode) {
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  FILE* file = nullptr;
  if (fchmod(fd, mode) != 0 || (file = fdopen(fd, "w")) == nullptr) {
    // errno is kept before close and unlink, which may change it, so the caller sees why fchmod or
    // fdopen failed.
    int error = errno;
    close(fd);
    unlink(name.data());
    errno = error;
    return nullptr;
  }
  pattern = name.data();
  return file;
}

bool CloseFile(FILE* file, bool sync, int& error) {
  bool failed = std::fflush(file) != 0 || std::ferror(file) != 0;
  // Taken right after the flush, before fsync or fclose can overwrite it.
  error = errno;
  if (!failed && sync && fsync(fileno(file)) != 0) {
    failed = true;
    error = errno;
  }
  if (std::fclose(file) != 0 && !failed) {
    failed = true;
    error = errno;
  }
  return !failed;
}

void SyncDirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  // "a.skl" gives ".", "/a.skl" gives "/", and "out/a.skl" gives "out".
  std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace common
