// The plug-in's dialog descriptions and their control ids.
#ifndef EXPORTER_DIALOG_RESOURCES_H_
#define EXPORTER_DIALOG_RESOURCES_H_

#include "exporter/host/host_windows.h"

namespace tavlin {

// IDD values name the dialogs and IDC values their controls. Each IDC value must match an id in
// dialog_resources.cpp's control tables and the checks in dialogs.cpp.
enum DialogIds {
  IDD_ANIM_EXPORT = 101,
  IDD_LOD = 102,
  IDD_PROGRESS = 103,
  IDD_MDS_COMPILE = 104,
  IDC_START = 1001,
  IDC_STOP = 1002,
  IDC_FRAME_RATE = 1003,
  IDC_SAMPLE_RATE = 1004,
  IDC_PROGRESS_BAR = 1007,
  IDC_STATUS = 1008,
  IDC_LOD_FRAME = 1011,
  IDC_LOD_BIAS = 1014,
  IDC_LOD_OK = 1015,
  IDC_LOD_CANCEL = 1016,
  IDC_YES = 1017,
  IDC_NO = 1018,
  IDC_LOD_SCALE = 1019,
};

// Defined in dialog_resources.cpp and handed to RunModalDialog.
extern const host::DialogDescription kAnimExportDialog;
extern const host::DialogDescription kLodDialog;
extern const host::DialogDescription kProgressDialog;
extern const host::DialogDescription kCompileDialog;

}  // namespace tavlin

#endif  // EXPORTER_DIALOG_RESOURCES_H_
