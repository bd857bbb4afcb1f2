// Compiled example characters for the tests of the inspection command: the
// bundled hero, or a denser one made by the example generator, compiled by
// the compiler's entry point into a scratch directory.
#ifndef TESTS_EXAMPLE_MODELS_H_
#define TESTS_EXAMPLE_MODELS_H_

#include <string>
#include <vector>

#include "formats/animated_model.h"

// Compiles dir/NAME.skl with the compiler options; returns the path of the
// model file written ("" on failure). The source is the bundled hero when
// generatorArgs is empty, else what the example generator writes with those
// arguments (for example {"--segments", "104"} or {"--still"}).
std::string CompileExampleModel(const std::string& dir, const std::string& name,
                                const std::vector<std::string>& generatorArgs, const std::vector<std::string>& options);

// Reads a compiled model into the posed view; fails the test on error.
corvask::AnimatedModel LoadModelOrFail(const std::string& path);

#endif  // TESTS_EXAMPLE_MODELS_H_
