#include "compiler/driver.h"

#include <cstdio>

#include "compiler/console.h"
#include "compiler/settings.h"

int RunCompiler(int argc, char** argv) {
  gSettings = Settings{};
  SetArguments(argc, argv);
  try {
    if (argc < 2) Fatal("usage");
  } catch (const FatalError& error) {
    std::printf("%s%s\n", kErrorBanner, error.what());
    std::fflush(stdout);
    return 1;
  }
  return 0;
}
