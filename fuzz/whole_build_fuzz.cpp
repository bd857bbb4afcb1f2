// A whole build in process: the input bytes carry a few options, a skeleton
// file and a settings file; every stage and one writer run on them.
//
// Layout of an input: byte 0 selects options (bit 0 -reverse, bit 1 -nolod,
// bit 2 -loop, bits 3-4 the output: MDS, MD4, base frame, bit 5 -verbose,
// bit 6 -ignoreflags), byte 1 the -maxbones value, byte 2 the -scale and
// -weightthreshold choice, byte 3 the -fps value (0: none); then the skeleton
// text up to the first "\n%%\n", and the settings text after it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "compiler/driver.h"
#include "fuzz/fuzz_support.h"

using namespace corvask;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceStandardOutput();
  if (size < 4) return 0;
  const uint8_t flags = data[0];
  const int maxBones = data[1] % 20;
  const uint8_t numbers = data[2];
  const int fps = data[3] % 40;
  std::string rest(reinterpret_cast<const char*>(data + 4), size - 4);
  std::string skeleton = rest;
  std::string settings;
  size_t cut = rest.find("\n%%\n");
  if (cut != std::string::npos) {
    skeleton = rest.substr(0, cut + 1);
    settings = rest.substr(cut + 4);
  }

  const std::string& dir = ScratchDir();
  WriteBytes(dir + "/model.skl", reinterpret_cast<const uint8_t*>(skeleton.data()), skeleton.size());
  WriteBytes(dir + "/model.skd", reinterpret_cast<const uint8_t*>(settings.data()), settings.size());
  std::filesystem::remove_all(dir + "/out");

  const char* scales[] = {"1", "2.5", "-1", "0", "1e30", "nan", "0.01", "100"};
  const char* thresholds[] = {"0.01", "0", "0.5", "1", "-1", "nan", "0.25", "2"};
  std::vector<std::string> args = {"corvask", dir + "/model", "-force", "-destdir", dir + "/out"};
  if (flags & 1) args.push_back("-reverse");
  if (flags & 2) args.push_back("-nolod");
  if (flags & 4) args.push_back("-loop");
  int output = (flags >> 3) & 3;
  if (output == 1) args.push_back("-md4");
  if (output == 2) args.push_back("-baseframe");
  args.insert(args.end(), {"-maxbones", std::to_string(maxBones)});
  args.insert(args.end(), {"-scale", scales[numbers & 7]});
  args.insert(args.end(), {"-weightthreshold", thresholds[(numbers >> 3) & 7]});
  if (fps > 0) args.insert(args.end(), {"-fps", std::to_string(fps)});
  if (flags & 32) args.push_back("-verbose");
  if (flags & 64) args.push_back("-ignoreflags");

  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  RunCompiler(static_cast<int>(argv.size()), argv.data());
  return 0;
}
