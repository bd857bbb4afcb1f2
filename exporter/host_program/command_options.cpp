// Options of tavlin-host, with their values checked before anything runs.
#include "exporter/host_program/command_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace host {

namespace {

// It is marked noreturn, so the checks below need no return after a failure.
[[noreturn]] void Fail(const std::string& what) { throw CommandLineError(what); }

// A whole number within [low, high], in decimal.
std::string WholeNumber(const std::string& option, const std::string& text, long long low, long long high) {
  // errno is cleared first, so a value left over from an earlier call is not read as an overflow.
  errno = 0;
  char* end = nullptr;
  // For empty text strtoll is skipped and end stays null; the short-circuit in the test below
  // never dereferences it.
  long long value = text.empty() ? 0 : std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno == ERANGE) {
    Fail(option + ": \"" + text + "\" is not a whole number");
  }
  // For example, --lod-frame -1 parses but fails here, because its range is 0 to the int maximum.
  if (value < low || value > high) {
    Fail(option + ": " + text + " is out of range (" + std::to_string(low) + " to " + std::to_string(high) + ")");
  }
  // The original text is kept rather than the parsed value, so "007" is typed as written.
  return text;
}

// A finite decimal number.
std::string RealNumber(const std::string& option, const std::string& text) {
  errno = 0;
  char* end = nullptr;
  double value = text.empty() ? 0 : std::strtod(text.c_str(), &end);
  // strtod also reads hexadecimal such as "0x1p3"; any x in the text rejects the value.
  bool hex = text.find_first_of("xX") != std::string::npos;
  // A finite double beyond the float range, such as 1e39, is rejected as well.
  if (text.empty() || *end != '\0' || hex || !std::isfinite(value) || errno == ERANGE ||
      std::fabs(value) > std::numeric_limits<float>::max()) {
    Fail(option + ": \"" + text + "\" is not a number");
  }
  return text;
}

constexpr long long kIntMin = std::numeric_limits<int>::min();
constexpr long long kIntMax = std::numeric_limits<int>::max();

}  // namespace

bool DialogOptions::Any() const {
  // An explicit --no-compile counts too, since compile is then set even though it is false.
  return startFrame || stopFrame || frameRate || sampleRate || compile || lodFrame || lodScale || lodBias;
}

bool IsSceneFile(const std::string& path) {
  // A path shorter than ".json" cannot end in it; ".json" alone counts as a scene.
  if (path.size() < 5) return false;
  std::string extension = path.substr(path.size() - 5);
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension == ".json";
}

HostOptions ParseHostOptions(const std::vector<std::string>& args) {
  HostOptions options;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument as this option's value and moves i past it, so that argument is not
    // read as a file.
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) Fail(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--") {
      // Everything after "--" goes to the compiler unread, even text that looks like an option.
      options.compilerArguments.assign(args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    } else if (arg == "--actions") {
      options.actions = value();
    } else if (arg == "--suppress-prompts") {
      options.suppressPrompts = true;
    } else if (arg == "--no-process-start") {
      options.startProcesses = false;
    } else if (arg == "--wait") {
      options.wait = true;
    } else if (arg == "--start") {
      options.dialogs.startFrame = WholeNumber(arg, value(), kIntMin, kIntMax);
    } else if (arg == "--stop") {
      options.dialogs.stopFrame = WholeNumber(arg, value(), kIntMin, kIntMax);
    } else if (arg == "--frame-rate") {
      options.dialogs.frameRate = RealNumber(arg, value());
    } else if (arg == "--sample-rate") {
      options.dialogs.sampleRate = RealNumber(arg, value());
    } else if (arg == "--compile") {
      options.dialogs.compile = true;
    } else if (arg == "--no-compile") {
      options.dialogs.compile = false;
    } else if (arg == "--lod-frame") {
      // The LOD dialog's field takes digits only.
      options.dialogs.lodFrame = WholeNumber(arg, value(), 0, kIntMax);
    } else if (arg == "--lod-scale") {
      options.dialogs.lodScale = RealNumber(arg, value());
    } else if (arg == "--lod-bias") {
      options.dialogs.lodBias = RealNumber(arg, value());
    } else if (arg == "--animation") {
      options.animation = value();
    } else if (arg == "--up-axis") {
      std::string axis = value();
      if (axis == "y") {
        options.upAxis = UpAxis::kY;
      } else if (axis == "z") {
        options.upAxis = UpAxis::kZ;
      } else if (axis == "auto") {
        options.upAxis = UpAxis::kAuto;
      } else {
        Fail("--up-axis: \"" + axis + "\" is not y, z or auto");
      }
    } else if (arg == "--rename") {
      std::string rename = value();
      size_t equals = rename.find('=');
      // Both names must be non-empty and only the first '=' splits, so "a=b=c" renames a to "b=c";
      // when the same OLD is given twice, the last NEW wins.
      if (equals == std::string::npos || equals == 0 || equals + 1 == rename.size()) {
        Fail("--rename: \"" + rename + "\" is not OLD=NEW");
      }
      options.renames[rename.substr(0, equals)] = rename.substr(equals + 1);
    } else if (arg.size() > 1 && arg[0] == '-') {
      Fail("unknown option " + arg);
    } else {
      files.push_back(arg);
    }
  }
  // Exactly two files are needed: the first is the scene or model and the second is the target.
  if (files.size() != 2) Fail(files.size() < 2 ? "a scene or model file and a target are needed" : "too many files");
  options.scenePath = files[0];
  options.target = files[1];
  // --compile turns on waiting for started processes even without --wait.
  if (options.dialogs.compile.value_or(false)) options.wait = true;
  // Answers from options cannot be mixed with a script or with suppressed prompts; this is checked
  // after every argument is read, so the order of arguments does not matter.
  if (options.dialogs.Any() && (!options.actions.empty() || options.suppressPrompts)) {
    Fail("the dialog options do not go with --actions or --suppress-prompts");
  }
  return options;
}

}  // namespace host
