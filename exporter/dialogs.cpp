// The three modal dialogs of an export: frames and sampling, the compile
// question, and the level-of-detail settings.
// Field texts are shown and read the same in every locale.
#include <string>

#include "exporter/dialog_resources.h"
#include "exporter/number_text.h"
#include "exporter/skel_exporter.h"

namespace tavlin {

using namespace host;

// Set by Cancel or Close in the frames dialog or the LOD dialog. The Run methods return its
// negation, and DoExport clears it at the start of each run.
bool exportCancelled = false;
// Written only by CompileProc. DoExport does not reset it, so with prompts suppressed it keeps the
// answer from an earlier export.
bool compileAfterExport = false;

namespace {

// Size of the buffer each ReadInt or ReadReal call fills from a control.
constexpr int kFieldSize = 128;  // up to 127 characters per field

void SetField(WindowHandle window, int id, const char* format, double value) {
  SetControlText(window, id, FormatText(format, {value}).c_str());
}

void SetIntField(WindowHandle window, int id, int value) {
  SetControlText(window, id, FormatText("%d", {value}).c_str());
}

int ReadInt(WindowHandle window, int id) {
  char text[kFieldSize];
  GetControlText(window, id, text, kFieldSize);
  return ReadIntText(text);
}

double ReadReal(WindowHandle window, int id) {
  char text[kFieldSize];
  GetControlText(window, id, text, kFieldSize);
  return ReadRealText(text);
}

// The param is the SkelExporter that RunAnimExportDialog passes in. OK writes all four fields back
// without range checks; CorrectFrameRange checks them after the dialog closes.
intptr_t AnimExportProc(WindowHandle window, DialogEvent event, int id, intptr_t param) {
  auto* exporter = reinterpret_cast<SkelExporter*>(param);
  switch (event) {
    case DialogEvent::kInit:
      SetIntField(window, IDC_START, exporter->startFrame);
      SetIntField(window, IDC_STOP, exporter->stopFrame);
      // "%.0f" shows a rate without its fraction, so 29.97 appears as "30". Whatever is typed is
      // read back as a real number, fraction included.
      SetField(window, IDC_FRAME_RATE, "%.0f", exporter->frameRate);
      SetField(window, IDC_SAMPLE_RATE, "%.0f", exporter->sampleRate);
      return 1;
    case DialogEvent::kCommand:
      if (id == IDOK) {
        exporter->startFrame = ReadInt(window, IDC_START);
        exporter->stopFrame = ReadInt(window, IDC_STOP);
        exporter->frameRate = ReadReal(window, IDC_FRAME_RATE);
        exporter->sampleRate = ReadReal(window, IDC_SAMPLE_RATE);
        EndDialog(window, 1);
        return 1;
      }
      if (id == IDCANCEL) {
        exportCancelled = true;
        EndDialog(window, 0);
        return 1;
      }
      return 0;
    case DialogEvent::kClose:
      exportCancelled = true;
      EndDialog(window, 0);
      return 1;
  }
  return 0;
}

// Returns 1 on the init event and 0 for every other event that is not a command. A close request
// therefore does not end the dialog; only YES or NO does.
intptr_t CompileProc(WindowHandle window, DialogEvent event, int id, intptr_t) {
  if (event != DialogEvent::kCommand) return event == DialogEvent::kInit;
  if (id == IDC_YES || id == IDC_NO) {
    compileAfterExport = id == IDC_YES;
    EndDialog(window, 1);
    return 1;
  }
  return 0;
}

// Unlike AnimExportProc, a close event falls through to return 0 here, and only IDC_LOD_CANCEL
// sets exportCancelled.
intptr_t LodProc(WindowHandle window, DialogEvent event, int id, intptr_t param) {
  auto* exporter = reinterpret_cast<SkelExporter*>(param);
  if (event == DialogEvent::kInit) {
    SetIntField(window, IDC_LOD_FRAME, exporter->lodFrame);
    // "%2.1f" shows one decimal place, so a scale of 1 becomes "1.0" and a bias of -1 becomes
    // "-1.0".
    SetField(window, IDC_LOD_SCALE, "%2.1f", exporter->lodScale);
    SetField(window, IDC_LOD_BIAS, "%2.1f", exporter->lodBias);
    return 1;
  }
  if (event != DialogEvent::kCommand) return 0;
  if (id == IDC_LOD_OK) {
    // The fields are read as double and narrowed to float for the exporter's fields.
    exporter->lodScale = ToFloat(ReadReal(window, IDC_LOD_SCALE));
    exporter->lodBias = ToFloat(ReadReal(window, IDC_LOD_BIAS));
    exporter->lodFrame = ReadInt(window, IDC_LOD_FRAME);
    EndDialog(window, 1);
    return 1;
  }
  if (id == IDC_LOD_CANCEL) {
    exportCancelled = true;
    EndDialog(window, 0);
    return 1;
  }
  return 0;
}

void Notice(const char* text) { ShowMessageBox(nullptr, text, "DoExport", MB_OK); }

}  // namespace

bool SkelExporter::RunAnimExportDialog() {
  RunModalDialog(PluginModule(), kAnimExportDialog, nullptr, AnimExportProc,
                 reinterpret_cast<intptr_t>(this));
  return !exportCancelled;
}

void SkelExporter::RunCompileQuestion() {
  RunModalDialog(PluginModule(), kCompileDialog, nullptr, CompileProc, 0);
}

bool SkelExporter::RunLodDialog() {
  RunModalDialog(PluginModule(), kLodDialog, nullptr, LodProc, reinterpret_cast<intptr_t>(this));
  return !exportCancelled;
}

// The checks run in order, each seeing the earlier corrections. With range 0..100, start 40 and
// stop 10, the first two checks pass and the last sets stop to 40. With start 120 and stop 50,
// start becomes 0 and stop stays 50.
void SkelExporter::CorrectFrameRange(int firstFrame, int lastFrame) {
  // Any rate below 2, including zero and negative values, becomes 2.
  if (frameRate < 2.0) {
    frameRate = 2.0;
    Notice("Illegal frame rate, setting to 2.0");
  }
  if (startFrame < firstFrame || startFrame > lastFrame) {
    startFrame = 0;
    Notice("Illegal Start Frame, setting to 0");
  }
  if (stopFrame < firstFrame || stopFrame > lastFrame) {
    stopFrame = lastFrame;
    Notice("Illegal Stop Frame, setting to maxframe");
  }
  // This runs after both clamps, so it compares corrected values.
  if (stopFrame < startFrame) {
    stopFrame = startFrame;
    Notice("Illegal Stop Frame and Start Frame, setting stopframe to startframe");
  }
}

}  // namespace tavlin
