// The other side of the host's windows: a scripted user who answers dialogs
// and presses Cancel in a progress window, and a log of every line the
// windows show. The host program and the tests drive the host through it.
#ifndef EXPORTER_HOST_HOST_USER_H_
#define EXPORTER_HOST_HOST_USER_H_

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace host {

// One answer to the next modal dialog: the caption it is expected to have
// (empty: any), texts typed into fields by id, then the button pressed, by
// its text or id, or "close" (close box) or "escape". An empty press means
// the default button.
struct DialogAction {
  std::string caption;
  std::vector<std::pair<int, std::string>> fields;
  std::string press;
};

// A dialog that the script cannot answer.
struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Forgets the script, the log, waiting messages, the last-error code, the
// script failure and the extra process arguments.
void ResetUserSession();
// Why the script could not answer a dialog since the last reset ("" when it
// could). The failure is raised inside the plug-in, which may report it as
// an export error; the host reads it here.
const std::string& ScriptFailure();
void AddDialogAction(const DialogAction& action);
// The user presses Cancel in the progress window as soon as it shows text.
void AddCancelTrigger(const std::string& statusText);
// Dialog actions not used yet.
int PendingDialogActions();

// Every line shown so far; also printed to standard output when echo is on.
const std::vector<std::string>& OutputLines();
void SetEcho(bool on);
void ShowLine(const std::string& line);

// Draws the progress window as one bar on a terminal line, redrawn in place,
// instead of printing a line per status text (the lines are still logged).
void SetProgressBar(bool on);
// Whether the texts, group boxes and buttons of modal dialogs are printed
// (they are logged either way); on by default.
void SetDialogDetails(bool shown);
// Arguments added after every started program's own.
void SetExtraProcessArguments(const std::vector<std::string>& args);

// Overrides the host program's path; an empty path makes it unavailable.
void SetHostProgramPath(const std::string& path);
void UseRealHostProgramPath();

// Started processes are recorded only, or run for real.
void SetStartProcesses(bool run);
// Started processes are reaped as they end, whether or not anyone waits.
// Waits for every process started so far; answers the exit status of the
// last one started: its exit code, 128 plus the signal number when a signal
// ended it, -1 when none ran.
int WaitForStartedProcesses();

}  // namespace host

#endif  // EXPORTER_HOST_HOST_USER_H_
