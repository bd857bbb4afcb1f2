// Parsing of the inspection command's arguments.
#include "tools/inspect/command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace corvask {

// The usage text printed for --help and appended to every argument error.
const char* const kInspectUsage =
    "usage: corvask-inspect FILE [--frames]\n"
    "       corvask-inspect FILE --png OUT.png [--frame N | --sheet | --lod] [--width PIXELS]\n"
    "                            [--bones] [--tags] [--pose POSEFILE]\n"
    "       corvask-inspect FILE --gltf OUT.glb [--fps RATE] [--pose POSEFILE]\n"
    "\n"
    "Reads a compiled model (MDS, MD4 or base frame), checks that it is consistent, and prints\n"
    "a summary: header, first and last frame and the frame with the largest bounds, bones,\n"
    "surfaces and tags. Exits with status 1 and a message on standard error when the file is\n"
    "damaged or an argument is wrong; nothing is written then.\n"
    "\n"
    "  --frames          list the bounds of every frame\n"
    "  --png OUT.png     draw a picture: front and side views, surfaces coloured by name\n"
    "  --frame N         the frame to draw (default 0)\n"
    "  --sheet           a contact sheet of 8 frames spread over the animation\n"
    "  --lod             the levels of detail at the frame: full, 50%, 25%, minimum (MDS, base frame)\n"
    "  --width PIXELS    width of the picture (default 1200)\n"
    "  --bones           draw the bones, parent to child\n"
    "  --tags            draw the tags as small axes (red x, green y, blue z)\n"
    "  --gltf OUT.glb    write the model as binary glTF 2.0: skinned meshes, joints, one animation\n"
    "  --fps RATE        frames per second of the glTF animation (default 20)\n"
    "  --pose POSEFILE   pose a base frame with the frames of an MDS or MD4 file of the same skeleton\n"
    "  --help            print this text\n";

namespace {

// Accepts a whole decimal number in [low, high]. strtol skips leading spaces, but trailing
// characters, overflow reported through errno, or a value out of range reject it. Empty text is
// refused up front, since strtol would read it as 0 with end at the terminator.
bool ParseInt(const std::string& text, int low, int high, int& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || errno != 0 || value < low || value > high) return false;
  out = static_cast<int>(value);
  return true;
}

// Accepts a finite number above zero that uses the whole string: "20" and "29.97" pass, while
// "inf", "nan" and "0" are refused.
bool ParsePositive(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (*end != '\0' || !std::isfinite(value) || value <= 0) return false;
  out = value;
  return true;
}

}  // namespace

// Resets out first so no setting from an earlier call survives. Options may come in any order,
// because the combination checks run only after the loop.
std::string ParseInspectArguments(const std::vector<std::string>& args, InspectOptions& out) {
  out = InspectOptions{};
  bool sheet = false, lod = false, pictureOption = false, fpsGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument as the option's value and moves i past it. It returns false when the
    // option is the last argument.
    auto value = [&](std::string& into) -> bool {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    std::string text;
    // Help returns at once, before the file and combination checks, so "--help" alone is accepted.
    if (arg == "--help" || arg == "-h") {
      out.help = true;
      return "";
    } else if (arg == "--frames") {
      out.everyFrame = true;
    } else if (arg == "--png") {
      if (!value(out.pngPath) || out.pngPath.empty()) return "--png needs an output file";
    } else if (arg == "--gltf") {
      if (!value(out.gltfPath) || out.gltfPath.empty()) return "--gltf needs an output file";
    } else if (arg == "--pose") {
      if (!value(out.posePath) || out.posePath.empty()) return "--pose needs a file";
    } else if (arg == "--frame") {
      // Accepts 0 to 2^30; whether that frame exists is not checked here.
      if (!value(text) || !ParseInt(text, 0, 1 << 30, out.picture.frame)) return "--frame needs a frame number";
      // frameGiven records an explicit --frame so it can be refused with --sheet. pictureOption
      // marks any option that needs --png.
      out.frameGiven = pictureOption = true;
    } else if (arg == "--width") {
      if (!value(text) || !ParseInt(text, 200, 16000, out.picture.width)) return "--width needs 200 to 16000 pixels";
      pictureOption = true;
    } else if (arg == "--fps") {
      if (!value(text) || !ParsePositive(text, out.fps)) return "--fps needs a positive rate";
      fpsGiven = true;
    } else if (arg == "--sheet") {
      sheet = pictureOption = true;
    } else if (arg == "--lod") {
      lod = pictureOption = true;
    } else if (arg == "--bones") {
      out.picture.bones = pictureOption = true;
    } else if (arg == "--tags") {
      out.picture.tags = pictureOption = true;
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      return "unknown option " + arg;
    } else if (out.file.empty()) {
      out.file = arg;
    } else {
      return "more than one file given: " + out.file + ", " + arg;
    }
  }
  if (out.file.empty()) return "no file given";
  if (sheet && lod) return "--sheet and --lod cannot be combined";
  if (sheet && out.frameGiven) return "--sheet draws frames across the animation; --frame does not apply";
  // For example, "model.mds --bones" fails here, while "model.mds --png out.png --bones" passes.
  if (pictureOption && out.pngPath.empty()) return "picture options need --png OUT.png";
  if (fpsGiven && out.gltfPath.empty()) return "--fps needs --gltf OUT.glb";
  // --sheet and --lod were refused together above, so at most one is set. With neither, the
  // picture is a single frame.
  out.picture.kind = sheet ? PictureKind::kSheet : lod ? PictureKind::kLod : PictureKind::kFrame;
  return "";
}

}  // namespace corvask
