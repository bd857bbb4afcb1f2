// The windowing pieces a plug-in uses: dialogs built from its own dialog
// descriptions, message boxes, a message queue, the last-error code, the
// host program's file name and process start.
#ifndef EXPORTER_HOST_HOST_WINDOWS_H_
#define EXPORTER_HOST_HOST_WINDOWS_H_

#include <cstdint>

namespace host {

struct Window;
using WindowHandle = Window*;
using ModuleHandle = const void*;

enum class ControlKind { kLabel, kGroupBox, kEdit, kButton, kDefaultButton, kStatusText, kProgressBar };
constexpr uint32_t kDigitsOnly = 1;  // edit style: typing accepts digits only

struct ControlDescription {
  ControlKind kind;
  int id;  // -1: no id
  const char* text;
  int x, y, width, height;
  uint32_t style;
};

// A dialog description from a plug-in's resources (sizes in dialog units).
struct DialogDescription {
  int resourceId;
  const char* caption;
  int width, height;
  bool closeBox;
  bool centred;
  const char* font;
  const ControlDescription* controls;
  int numControls;
};

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

enum class DialogEvent { kInit, kCommand, kClose };
// Answers non-zero when it handled the event.
using DialogProc = intptr_t (*)(WindowHandle window, DialogEvent event, int id, intptr_t param);

// Runs a modal dialog; answers the value given to EndDialog.
intptr_t RunModalDialog(ModuleHandle module, const DialogDescription& description,
                        WindowHandle owner, DialogProc proc, intptr_t param);
// Opens a modeless dialog; its events arrive through the message queue.
WindowHandle CreateModelessDialog(ModuleHandle module, const DialogDescription& description,
                                  WindowHandle owner, DialogProc proc, intptr_t param);
void EndDialog(WindowHandle window, intptr_t result);
void DestroyDialog(WindowHandle window);
void SetWindowCaption(WindowHandle window, const char* text);
void SetControlText(WindowHandle window, int id, const char* text);
// Copies at most size - 1 characters; answers their count.
int GetControlText(WindowHandle window, int id, char* buffer, int size);
void SetProgressRange(WindowHandle window, int id, int low, int high);
void SetProgressPosition(WindowHandle window, int id, int position);

constexpr uint32_t MB_OK = 0;
constexpr int IDOK_ANSWER = 1;
int ShowMessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t type);

struct WindowMessage {
  WindowHandle window = nullptr;
  DialogEvent event = DialogEvent::kCommand;
  int id = 0;
};
// Takes the next waiting message of the thread, if any.
bool PeekWindowMessage(WindowMessage* message);
void TranslateWindowMessage(const WindowMessage& message);
void DispatchWindowMessage(const WindowMessage& message);

void InitCommonControls();

uint32_t GetLastErrorCode();
void SetLastErrorCode(uint32_t code);

// The full path of the host program; answers its length, 0 on failure.
uint32_t GetHostProgramFileName(char* buffer, uint32_t size);

constexpr uint32_t CREATE_NO_WINDOW = 0x08000000;
struct ProcessHandles {
  intptr_t process = 0;
  intptr_t thread = 0;
};
// Starts a program from a command line alone: the first argument names the
// program; arguments are split at blanks, double quotes group and
// backslash-escaped quotes are literal. A backslash in the program path or
// in the directory reads as a directory separator.
bool StartProcess(const char* commandLine, bool inheritHandles, uint32_t creationFlags,
                  const char* currentDirectory, ProcessHandles* handles);
void CloseHandle(intptr_t handle);

}  // namespace host

#endif  // EXPORTER_HOST_HOST_WINDOWS_H_
