// The modeless progress window and the message pump that keeps it alive.
#include "exporter/dialog_resources.h"
#include "exporter/skel_exporter.h"

namespace tavlin {

using namespace host;

namespace {
intptr_t ProgressProc(WindowHandle, DialogEvent event, int id, intptr_t) {
  if (event == DialogEvent::kCommand && id == IDCANCEL) {
    exportCancelled = true;  // the run notices it at its next test
    return 1;
  }
  return event == DialogEvent::kInit;
}
}  // namespace

void PumpMessages() {
  WindowMessage message;
  while (PeekWindowMessage(&message)) {
    TranslateWindowMessage(message);
    DispatchWindowMessage(message);
  }
}

void ProgressWindow::Open(const char* title) {
  window = CreateModelessDialog(PluginModule(), kProgressDialog, nullptr, ProgressProc, 0);
  SetWindowCaption(window, title);
  SetProgressRange(window, IDC_PROGRESS_BAR, 0, 100);
}

void ProgressWindow::SetText(const char* text) {
  if (window != nullptr) SetControlText(window, IDC_STATUS, text);
}

void ProgressWindow::SetFraction(double fraction) {
  if (window != nullptr) SetProgressPosition(window, IDC_PROGRESS_BAR, static_cast<int>(fraction * 100));
}

void ProgressWindow::Close() {
  if (window != nullptr) DestroyDialog(window);
  window = nullptr;
}

}  // namespace tavlin
