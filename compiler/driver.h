// The compiler's entry: reads the options, derives the paths, makes the
// up-to-date decision and runs the build stages in their fixed order.
#ifndef COMPILER_DRIVER_H_
#define COMPILER_DRIVER_H_

namespace corvask {

// Runs the whole program on argv and returns its exit status: 0 after a
// build or a skipped build, 1 after a fatal error (whose banner and message
// it prints).
int RunCompiler(int argc, char** argv);

}  // namespace corvask

#endif  // COMPILER_DRIVER_H_
