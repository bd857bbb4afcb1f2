/*
 * Entry point: passes the arguments to RunCompiler and returns its exit status.
 */
#include "compiler/driver.h"

int main(int argc, char** argv) { return corvask::RunCompiler(argc, argv); }
