// The foundation library reports through routines that each deliverable
// provides: the compiler ends the build with its fatal-error routine, the
// exporter raises its export error. The verbose hook prints only in the
// compiler's verbose mode.
#ifndef COMMON_FAILURE_HOOK_H_
#define COMMON_FAILURE_HOOK_H_

namespace common {

// Does not return.
[[noreturn]] void CommonFail(const char* message);

// Prints the text when verbose output is on.
void CommonVerbose(const char* text);

}  // namespace common

#endif  // COMMON_FAILURE_HOOK_H_
