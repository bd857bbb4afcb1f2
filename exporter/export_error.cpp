// ExportError and the foundation library's failure hooks for the plug-in.
#include "exporter/export_error.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "common/failure_hook.h"
#include "exporter/host/host_windows.h"

namespace tavlin {

using namespace host;

std::string ErrorText(const char* message, uint32_t code) {
  return std::string(message) + "\nGetLastError() = " + std::to_string(code);
}

void ExportError(const char* format, ...) {
  uint32_t code = GetLastErrorCode();
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::vector<char> message(static_cast<size_t>(length > 0 ? length : 0) + 1);
  std::vsnprintf(message.data(), message.size(), format, args);
  va_end(args);
  ExportFailure failure;
  failure.text = ErrorText(message.data(), code);
  throw failure;
}

}  // namespace tavlin

// The foundation library's hooks: its failures become export errors, its
// notes are dropped.
void common::CommonFail(const char* message) { tavlin::ExportError("%s", message); }

void common::CommonVerbose(const char*) {}
