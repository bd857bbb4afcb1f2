// DoExport: the whole export run — names, dialogs, object conversion, frame
// sampling, the skeleton file and the compiler launch.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "exporter/export_error.h"
#include "exporter/number_text.h"
#include "exporter/scene_callbacks.h"
#include "exporter/skel_exporter.h"
#include "exporter/text_file.h"

namespace tavlin {

using namespace host;

namespace {

// printf-style formatting into a string of any length.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return text;
}

// The frames to sample: sample rate / frame rate per frame of the range,
// truncated. Raises an error when that gives no frame or too many to hold.
int FrameCount(double sampleRate, double frameRate, int64_t frames) {
  double n = (sampleRate / frameRate) * static_cast<double>(frames);
  if (!(n >= 1.0)) {
    ExportError("The sample rate %s gives no frame to export!", FormatText("%g", {sampleRate}).c_str());
  }
  if (n >= 2147483647.0 / MAX_BONES) ExportError("Could not allocate memory for export");
  return static_cast<int>(n);
}

// Shows a failure the way every export error is shown and closes the
// progress window. Runs while memory may be short: nothing escapes it.
void ReportFailure(ProgressWindow& progress, const char* message) {
  try {
    ShowMessageBox(nullptr, message, "Error", MB_OK);
  } catch (...) {
  }
  try {
    progress.Close();
  } catch (...) {
  }
}

// The text for an exception that did not come through ExportError.
void ReportException(ProgressWindow& progress, const char* what, uint32_t code) {
  try {
    ReportFailure(progress, ErrorText(what, code).c_str());
  } catch (...) {
    ReportFailure(progress, what);
  }
}

// A sample time as a tick, held to the ticks there are.
TimeValue ToTick(int64_t tick) {
  return static_cast<TimeValue>(std::clamp<int64_t>(tick, std::numeric_limits<TimeValue>::min(),
                                                    std::numeric_limits<TimeValue>::max()));
}

}  // namespace

int SkelExporter::DoExport(const char* name, ExportInterface* ei, HostInterface* i,
                           bool suppressPrompts, uint32_t) {
  exportCancelled = false;
  ip = i;
  std::vector<ExportBoneFrame> frames;
  // The settings file goes into place only beside a complete skeleton file.
  TextFile settingsFile;
  try {
    boneNames.Clear();
    boneIndexOfNode.clear();
    objectNames.Clear();
    objectOrder.Clear();
    GetNamesEnumProc namesProc(this, ip);
    ei->theScene->EnumTree(&namesProc);
    GetBoneNamesEnumProc boneNamesProc(this);
    ei->theScene->EnumTree(&boneNamesProc);
    BuildObjectOrder();

    int ticksPerFrame = GetTicksPerFrame();
    Interval range = ip->GetAnimRange();
    startFrame = range.Start() / ticksPerFrame;
    stopFrame = range.End() / ticksPerFrame;
    frameRate = GetFrameRate();
    sampleRate = GetFrameRate();
    int firstFrame = startFrame, lastFrame = stopFrame;

    if (!suppressPrompts && !RunAnimExportDialog()) return 1;
    if (!suppressPrompts) RunCompileQuestion();
    if (compileAfterExport) {
      // The dialog's defaults; with prompts suppressed they are what is written.
      lodScale = 1.0f;
      lodBias = 0.0f;
      lodFrame = stopFrame;
      if (!suppressPrompts && !RunLodDialog()) return 1;
      WriteLodSettingsFile(name, &settingsFile);
    }
    CorrectFrameRange(firstFrame, lastFrame);

    progress.Open(Format("Exporting '%s'", name).c_str());
    progress.SetFraction(0);
    progress.SetText("Allocating memory...");

    // A range of one tick per frame holds up to 2^32 frames: counted wide.
    int64_t frameCount = int64_t{stopFrame} - startFrame + 1;
    int64_t startTick = int64_t{startFrame} * ticksPerFrame;
    int numFrames = FrameCount(sampleRate, frameRate, frameCount);
    // One sample's time at the sample rate, to the nearest tick.
    int64_t tickStep = numFrames >= 2 ? std::llround(ticksPerFrame * frameRate / sampleRate) : 0;
    try {
      frames.assign(static_cast<size_t>(numFrames) * FrameStride(), ExportBoneFrame{});
    } catch (const std::bad_alloc&) {
      ExportError("Could not allocate memory for export");
    } catch (const std::length_error&) {
      ExportError("Could not allocate memory for export");
    }

    ClearModelTables();
    ip->SetTime(ToTick(startTick), true);
    int numObjects = objectNames.Count();
    for (int n = 1; n <= numObjects; ++n) {
      const char* objectName = objectNames.ObjectAt(objectOrder.ObjectAt(n)).Text();
      progress.SetText(Format("Converting object '%s' (%d/%d)...", objectName, n - 1, numObjects).c_str());
      progress.SetFraction(0);
      ConvertObjectEnumProc convertProc(this, ip, objectName);
      ei->theScene->EnumTree(&convertProc);
      PumpMessages();
      if (exportCancelled) {
        progress.Close();
        return 1;
      }
    }

    BuildMaterialList();
    if (static_cast<int>(materials.size()) > numObjects) {
      progress.Close();
      ShowMessageBox(nullptr,
                     "Cannot export objects with more than one UV map!\nMake sure that each object "
                     "has only one UV map!",
                     "Error", MB_OK);
      return 1;
    }

    for (int f = 0; f < numFrames; ++f) {
      TimeValue tick = ToTick(startTick + f * tickStep);
      progress.SetText(Format("Converting frame %d of %d...", f, numFrames).c_str());
      progress.SetFraction(static_cast<double>(f) / numFrames);
      ip->SetTime(tick, true);
      // Records past the bone count are never filled nor kept.
      std::memset(frameBlock, 0, FrameStride() * sizeof(ExportBoneFrame));
      GetBoneFramesEnumProc framesProc(this);
      ei->theScene->EnumTree(&framesProc);
      // A node numbered 256 or more has raised already; repeated names can
      // keep every number low while the list is longer than a frame block.
      if (boneNames.Count() > MAX_BONES) ExportError("Exceeded MAX_BONES!");
      if (FrameStride() > 0) {
        std::memcpy(frames.data() + static_cast<size_t>(f) * FrameStride(), frameBlock,
                    FrameStride() * sizeof(ExportBoneFrame));
      }
      PumpMessages();
      if (exportCancelled) {
        progress.Close();
        return 1;
      }
    }

    progress.SetFraction(1.0);
    progress.SetText(compileAfterExport ? "Writing files ..." : "Writing file ...");
    WriteSkeletonFile(name, frames, numFrames, static_cast<float>(sampleRate));
    CommitTextFile(&settingsFile);
    std::vector<ExportBoneFrame>().swap(frames);
    progress.Close();
    if (compileAfterExport) return LaunchCompiler(name);
    return 1;
  } catch (const ExportFailure& failure) {
    ReportFailure(progress, failure.text.c_str());
  } catch (const std::bad_alloc&) {
    ReportException(progress, "Could not allocate memory for export", GetLastErrorCode());
  } catch (const std::length_error&) {
    ReportException(progress, "Could not allocate memory for export", GetLastErrorCode());
  } catch (const std::exception& e) {
    ReportException(progress, e.what(), GetLastErrorCode());
  } catch (...) {
    ReportException(progress, "Unexpected error during export", GetLastErrorCode());
  }
  return 0;
}

}  // namespace tavlin
