// The plug-in's single fatal-error path: ExportError raises the message with
// the system's last-error code; DoExport catches it and shows it.
#ifndef EXPORTER_EXPORT_ERROR_H_
#define EXPORTER_EXPORT_ERROR_H_

#include <cstdint>
#include <string>

namespace tavlin {

// What ExportError raises: the text the user sees.
struct ExportFailure {
  std::string text;
};

// "<message>\nGetLastError() = <code>": the text the user sees.
std::string ErrorText(const char* message, uint32_t code);

// Reads the last-error code, formats the message printf-style and raises
// "<message>\nGetLastError() = <code>".
[[noreturn]] void ExportError(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tavlin

#endif  // EXPORTER_EXPORT_ERROR_H_
