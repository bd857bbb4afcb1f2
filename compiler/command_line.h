// The compiler's command line: one table of options that both reads the
// arguments into a Settings value and tells which arguments are no option.
#ifndef COMPILER_COMMAND_LINE_H_
#define COMPILER_COMMAND_LINE_H_

#include "compiler/settings.h"

namespace corvask {

// Position of the first argument from 1 on equal to the option without
// regard to ASCII letter case, or 0 when there is none (position 0, the
// program, is never examined; the model name's position is).
int FindOption(int argc, const char* const* argv, const char* option);

// Reads the options in the fixed order of the option table, printing each
// one's message, so the messages come in that order whatever the order on
// the command line; the -ignore file is read at its place in that order.
// Then derives the paths and warns (" >> Warning: unknown option %s
// ignored") about each argument after the model name that starts with "-"
// and is neither an option nor a value that follows one, in command-line
// order. Fewer than two arguments, or a value option without its value, is
// fatal with the usage text.
Settings ReadCommandLine(int argc, const char* const* argv);

}  // namespace corvask

#endif  // COMPILER_COMMAND_LINE_H_
