// The plug-in's dialog descriptions: ids, captions, sizes and control texts.
#include "exporter/dialog_resources.h"

namespace tavlin {

using namespace host;

namespace {

// The font every one of the four dialog descriptions below names.
constexpr const char* kFont = "MS Sans Serif";
using K = ControlKind;

// Static labels carry id -1; only the edit fields and buttons have ids, which AnimExportProc in
// dialogs.cpp fills, reads or answers.
const ControlDescription kAnimControls[] = {
    {K::kLabel, -1, "Frames To Export", 7, 7, 131, 8, 0},
    {K::kLabel, -1, "Start", 14, 20, 20, 8, 0},
    {K::kEdit, IDC_START, "", 38, 18, 30, 12, 0},
    {K::kLabel, -1, "Stop", 76, 20, 20, 8, 0},
    {K::kEdit, IDC_STOP, "", 100, 18, 30, 12, 0},
    {K::kLabel, -1, "Frame Rate", 14, 36, 38, 8, 0},
    {K::kEdit, IDC_FRAME_RATE, "", 52, 34, 18, 12, 0},
    {K::kLabel, -1, "Sample Rate", 74, 36, 40, 8, 0},
    {K::kEdit, IDC_SAMPLE_RATE, "", 114, 34, 18, 12, 0},
    {K::kDefaultButton, IDOK, "OK", 30, 58, 40, 14, 0},
    {K::kButton, IDCANCEL, "Cancel", 76, 58, 40, 14, 0},
};

// The only way out of this dialog: CompileProc ends it on IDC_YES or IDC_NO and ignores a close
// request.
const ControlDescription kCompileControls[] = {
    {K::kLabel, -1, "Would you like to compile the .skl file into .mds after .skl exports?", 7, 7, 153,
     20, 0},
    {K::kDefaultButton, IDC_YES, "YES", 30, 38, 45, 14, 0},
    {K::kButton, IDC_NO, "NO", 92, 38, 45, 14, 0},
};

// The long explanations are split over several labels stacked one under another. Only the LOD
// frame field has the kDigitsOnly flag; the scale and bias fields take any text, which LodProc
// reads as real numbers.
const ControlDescription kLodControls[] = {
    {K::kGroupBox, -1, "Base frame (LOD frame)", 7, 7, 376, 62, 0},
    {K::kLabel, -1,
     "LOD FRAME is the animation frame index to use when creating the collapse map for LOD. The best "
     "frame to use for this is a crouching position where all elbow and knee joints are bent, "
     "otherwise ",
     14, 17, 320, 16, 0},
    {K::kLabel, -1,
     "the LOD levels won't take into account that these joints will often be bent, and will result in "
     "forced straight legs and arms in lower LOD levels. A NEGATIVE lod frame translates to ( "
     "NUMFRAMES + ",
     14, 33, 320, 16, 0},
    {K::kLabel, -1,
     "LODFRAME ), so you can assign the second last frame and not have to update it each time the frame "
     "count changes.",
     14, 49, 320, 16, 0},
    {K::kEdit, IDC_LOD_FRAME, "", 340, 30, 36, 12, kDigitsOnly},
    {K::kGroupBox, -1, "LOD Scale", 7, 73, 376, 40, 0},
    {K::kLabel, -1,
     "LODSCALE can be used to vary the speed at which a model decreases it's LOD with range. It would be "
     "wise to give a low detail model a lower LODSCALE than a model with much higher detail.",
     14, 83, 320, 24, 0},
    {K::kEdit, IDC_LOD_SCALE, "", 340, 88, 36, 12, 0},
    {K::kGroupBox, -1, "LOD Bias", 7, 117, 376, 50, 0},
    {K::kLabel, -1,
     "LODBIAS can be used to set a fixed amount by which to adjust all LOD calculations for this model. "
     "This will effect the in-game LOD calculations by this amount, applied before 0.0 - 1.0 capping is ",
     14, 127, 320, 16, 0},
    {K::kLabel, -1,
     "applied. Negative values will decrease LOD falloff, so a value here of -1.0 will mean a model will "
     "always show full detail, assuming r_lodbias is 0.",
     14, 143, 320, 16, 0},
    {K::kEdit, IDC_LOD_BIAS, "", 340, 138, 36, 12, 0},
    {K::kDefaultButton, IDC_LOD_OK, "OK", 140, 172, 50, 14, 0},
    {K::kButton, IDC_LOD_CANCEL, "Cancel", 200, 172, 50, 14, 0},
};

// The status text and bar have ids so they can be changed while the dialog is open; Cancel uses
// the standard IDCANCEL id.
const ControlDescription kProgressControls[] = {
    {K::kStatusText, IDC_STATUS, "", 7, 7, 226, 10, 0},
    {K::kProgressBar, IDC_PROGRESS_BAR, "", 7, 20, 226, 12, 0},
    {K::kButton, IDCANCEL, "Cancel", 95, 38, 50, 14, 0},
};

// The element count of an array, deduced from its type at compile time. Each description's control
// count therefore follows its table when rows are added or removed.
template <int N>
constexpr int Count(const ControlDescription (&)[N]) {
  return N;
}

}  // namespace

// Each description ties a dialog id and caption to its size, font, control table and that table's
// count. Only this dialog sets the first of the two flags.
const DialogDescription kAnimExportDialog = {
    IDD_ANIM_EXPORT, "ANIM Export", 145, 79, true, false, kFont, kAnimControls, Count(kAnimControls)};
// Used by RunLodDialog; the widest dialog, sized to hold the 320-wide labels plus the edit fields
// beside them.
const DialogDescription kLodDialog = {
    IDD_LOD, "Level of Detail (LOD)", 390, 193, false, false, kFont, kLodControls, Count(kLodControls)};
// The only description with the second flag set.
const DialogDescription kProgressDialog = {
    IDD_PROGRESS, "Progress", 240, 58, false, true, kFont, kProgressControls, Count(kProgressControls)};
// Shown by RunCompileQuestion, which passes no exporter to its procedure.
const DialogDescription kCompileDialog = {
    IDD_MDS_COMPILE, "MDS Compile", 167, 61, false, false, kFont, kCompileControls,
    Count(kCompileControls)};

}  // namespace tavlin
