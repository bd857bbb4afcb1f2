// Dialogs, message boxes, the message queue, the last-error code, the host
// program path and process start, answered by the scripted user of
// host_user.h. Every dialog, message box and progress text becomes a line.
#include "exporter/host/host_windows.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "exporter/host/host_user.h"
#include "exporter/host/progress_bar.h"

namespace host {

// texts maps control ids to their current text and starts from the description. EndDialog sets
// ended and result, and RunModalDialog reads them.
struct Window {
  const DialogDescription* description = nullptr;
  DialogProc proc = nullptr;
  intptr_t param = 0;
  bool modal = false;
  bool ended = false;
  intptr_t result = 0;
  std::string caption;
  std::map<int, std::string> texts;
};

namespace {

// A started program. A thread of its own waits for it, so that it never
// lingers as a zombie however long the host runs on.
struct StartedProcess {
  // mutex guards done and status, which the reaper thread writes and WaitForStartedProcesses
  // reads.
  pid_t pid = 0;
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  bool hasReaper = false;  // a thread of its own waits for it
  int status = -1;
};

// The exit status of a finished child: its exit code, or 128 plus the
// number of the signal that ended it.
int ExitStatus(int status) {
  // A normal exit(3) gives 3, and death by SIGKILL (signal 9) gives 137. Any other outcome gives
  // -1.
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// waitpid is retried when a signal interrupts it. Any other failure records status -1. done is set
// under the lock and all waiters are woken. A process is reaped either by its detached thread or
// by WaitForStartedProcesses, and hasReaper keeps those two apart.
void Reap(const std::shared_ptr<StartedProcess>& process) {
  int status = 0;
  pid_t answer;
  do {
    answer = waitpid(process->pid, &status, 0);
  } while (answer < 0 && errno == EINTR);
  std::lock_guard<std::mutex> lock(process->mutex);
  process->status = answer == process->pid ? ExitStatus(status) : -1;
  process->done = true;
  process->finished.notify_all();
}

// One process-wide session, used without a lock. The reaper threads touch only their own
// StartedProcess records.
struct Session {
  std::deque<DialogAction> actions;
  std::vector<std::string> cancelTriggers;
  std::vector<std::string> lines;
  std::deque<WindowMessage> queue;
  std::vector<std::unique_ptr<Window>> windows;
  uint32_t lastError = 0;
  bool echo = false;
  bool realProgramPath = true;
  std::string programPath;
  bool startProcesses = false;
  std::vector<std::shared_ptr<StartedProcess>> started;
  std::string scriptFailure;
  bool dialogDetails = true;
  std::vector<std::string> extraArguments;
  // The progress bar: on, its text and percentage, and whether a bar line
  // is on the terminal now.
  bool progressBar = false;
  std::string progressText;
  int progressPercent = 0;
  bool barShown = false;
};

// A function-local static, built on first use.
Session& S() {
  static Session session;
  return session;
}

// Ends the bar line on the terminal, so that the next line starts clean.
void EndBarLine() {
  if (!S().barShown) return;
  std::printf("\n");
  std::fflush(stdout);
  S().barShown = false;
}

// The carriage return goes back to the start of the line and the escape sequence clears the rest
// of it, so every call redraws the bar over itself.
void DrawBar() {
  std::printf("\r%s\033[K", ProgressBarLine(S().progressText, S().progressPercent, 79).c_str());
  std::fflush(stdout);
  S().barShown = true;
}

// Logs a line and, when echo is on and print is true, prints it.
void Log(const std::string& line, bool print) {
  // Every line is logged. Printing also needs echo on. An on-screen bar is erased first so the
  // text does not run into it, and it reappears only at the next DrawBar.
  S().lines.push_back(line);
  if (S().echo && print) {
    if (S().barShown) {
      std::printf("\r\033[K");
      S().barShown = false;
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }
}

// The script cannot answer a dialog: the failure is kept for the host,
// which tells it apart from the export's own errors, and raised.
[[noreturn]] void FailScript(const std::string& text) {
  // The text is kept before throwing, so the host can still read it if the plug-in catches the
  // exception.
  S().scriptFailure = text;
  throw ScriptError(text);
}

// The first control with this id, or null when none has it.
const ControlDescription* FindControl(const Window* window, int id) {
  const DialogDescription* d = window->description;
  for (int i = 0; i < d->numControls; ++i) {
    if (d->controls[i].id == id) return &d->controls[i];
  }
  return nullptr;
}

bool IsButton(const ControlDescription& c) {
  return c.kind == ControlKind::kButton || c.kind == ControlKind::kDefaultButton;
}

// Controls with a negative id get no text entry. Windows are owned by the session list, so the
// handle stays valid until ForgetWindow.
Window* NewWindow(const DialogDescription& description, DialogProc proc, intptr_t param, bool modal) {
  S().windows.push_back(std::make_unique<Window>());
  Window* window = S().windows.back().get();
  window->description = &description;
  window->proc = proc;
  window->param = param;
  window->modal = modal;
  window->caption = description.caption;
  for (int i = 0; i < description.numControls; ++i) {
    const ControlDescription& c = description.controls[i];
    if (c.id >= 0) window->texts[c.id] = c.text;
  }
  return window;
}

// Erasing the entry destroys the Window, so any handle to it dangles from here on.
void ForgetWindow(Window* window) {
  auto& windows = S().windows;
  for (size_t i = 0; i < windows.size(); ++i) {
    if (windows[i].get() == window) {
      windows.erase(windows.begin() + static_cast<long>(i));
      return;
    }
  }
}

// Handles are compared by address with the session's windows, so destroyed or reset windows count
// as dead.
bool IsLive(WindowHandle window) {
  for (auto& w : S().windows) {
    if (w.get() == window) return true;
  }
  return false;
}

// Edit fields print their current text, including text set by the init handler, and are always
// printed. Labels, group boxes and buttons are printed only while dialog details are on.
void ShowDialog(const Window* window) {
  ShowLine("dialog \"" + window->caption + "\"");
  const DialogDescription* d = window->description;
  for (int i = 0; i < d->numControls; ++i) {
    const ControlDescription& c = d->controls[i];
    switch (c.kind) {
      case ControlKind::kLabel:
      case ControlKind::kStatusText:
        Log("  text \"" + std::string(c.text) + "\"", S().dialogDetails);
        break;
      case ControlKind::kGroupBox:
        Log("  group \"" + std::string(c.text) + "\"", S().dialogDetails);
        break;
      case ControlKind::kEdit:
        ShowLine("  field " + std::to_string(c.id) + " \"" + window->texts.at(c.id) + "\"");
        break;
      case ControlKind::kButton:
      case ControlKind::kDefaultButton:
        Log("  button " + std::to_string(c.id) + " \"" + std::string(c.text) + "\"" +
                (c.kind == ControlKind::kDefaultButton ? " (default)" : ""),
            S().dialogDetails);
        break;
      case ControlKind::kProgressBar:
        break;
    }
  }
}

// The id of the button a press names, or -1.
int ButtonId(const Window* window, const std::string& press) {
  // An empty press picks the first default button. Otherwise the first button whose text or
  // decimal id equals the press wins, so "2" matches the button with id 2 as well as one labelled
  // "2".
  const DialogDescription* d = window->description;
  for (int i = 0; i < d->numControls; ++i) {
    const ControlDescription& c = d->controls[i];
    if (!IsButton(c)) continue;
    if (press.empty() ? c.kind == ControlKind::kDefaultButton
                      : (press == c.text || press == std::to_string(c.id))) {
      return c.id;
    }
  }
  return -1;
}

// The window's own param is always passed through to its procedure.
void Deliver(Window* window, DialogEvent event, int id) {
  window->proc(window, event, id, window->param);
}

// Applies one scripted action to a modal dialog.
void ApplyAction(Window* window, const DialogAction& action) {
  // An empty caption in the action accepts any dialog.
  if (!action.caption.empty() && action.caption != window->caption) {
    FailScript("the script expects dialog \"" + action.caption + "\" but \"" +
                      window->caption + "\" opened");
  }
  for (const auto& [id, typed] : action.fields) {
    const ControlDescription* c = FindControl(window, id);
    if (c == nullptr || c->kind != ControlKind::kEdit) {
      FailScript("dialog \"" + window->caption + "\" has no field " + std::to_string(id));
    }
    std::string text;
    for (char ch : typed) {
      // Typing "12a3" into a digits-only field stores "123".
      if ((c->style & kDigitsOnly) && (ch < '0' || ch > '9')) continue;  // refused keystroke
      text += ch;
    }
    window->texts[id] = text;
    ShowLine("  user types " + std::to_string(id) + " \"" + text + "\"");
  }
  if (action.press == "close") {
    // Closing fails the script unless the description allows a close box. The procedure then
    // receives kClose, not a command.
    if (!window->description->closeBox) {
      FailScript("dialog \"" + window->caption + "\" has no close box");
    }
    ShowLine("  user closes the dialog");
    Deliver(window, DialogEvent::kClose, 0);
    return;
  }
  if (action.press == "escape") {
    ShowLine("  user presses Escape");
    // Escape sends IDCANCEL even when the dialog has no Cancel button.
    Deliver(window, DialogEvent::kCommand, IDCANCEL);
    return;
  }
  // An empty action, which is what the loop uses once the script runs out, presses the default
  // button.
  int id = ButtonId(window, action.press);
  if (id < 0) {
    FailScript("dialog \"" + window->caption + "\" has no button \"" + action.press + "\"");
  }
  ShowLine("  user presses \"" + std::string(FindControl(window, id)->text) + "\"");
  Deliver(window, DialogEvent::kCommand, id);
}

// Splits a command line: blanks separate, double quotes group, 2n
// backslashes before a quote give n backslashes, 2n+1 give n and a quote.
std::vector<std::string> SplitCommandLine(const char* line) {
  std::vector<std::string> args;
  const char* p = line;
  while (*p) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    std::string arg;
    bool quoted = false;
    // Inside quotes, blanks belong to the argument, so `"a b" c` splits into `a b` and `c`, and
    // `""` gives an empty argument.
    while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
      if (*p == '\\') {
        int n = 0;
        while (*p == '\\') {
          ++n;
          ++p;
        }
        // For `\\\"`, n = 3, which appends one backslash and then a literal quote. With n = 4 the
        // quote that follows toggles quoting instead.
        if (*p == '"') {
          arg.append(static_cast<size_t>(n / 2), '\\');
          if (n % 2) {
            arg += '"';
            ++p;
          }
        } else {
          // Backslashes that are not followed by a quote are kept as they are.
          arg.append(static_cast<size_t>(n), '\\');
        }
        continue;
      }
      if (*p == '"') {
        quoted = !quoted;
        ++p;
        continue;
      }
      arg += *p++;
    }
    args.push_back(arg);
  }
  return args;
}

// Turns backslash separators into forward slashes for the POSIX calls.
std::string WithSlashes(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

}  // namespace

intptr_t RunModalDialog(ModuleHandle, const DialogDescription& description, WindowHandle,
                        DialogProc proc, intptr_t param) {
  Window* window = NewWindow(description, proc, param, true);
  // The init event comes before ShowDialog, so texts set by the init handler appear in the shown
  // fields.
  Deliver(window, DialogEvent::kInit, 0);
  ShowDialog(window);
  // Each round applies one action until the procedure calls EndDialog. The cap of 100 rounds makes
  // a dialog that never ends fail the script instead of looping forever.
  for (int round = 0; !window->ended; ++round) {
    if (round == 100) FailScript("dialog \"" + window->caption + "\" does not close");
    DialogAction action;
    if (!S().actions.empty()) {
      action = S().actions.front();
      S().actions.pop_front();
    }
    ApplyAction(window, action);
  }
  // The result is read before ForgetWindow destroys the window.
  intptr_t result = window->result;
  ForgetWindow(window);
  return result;
}

WindowHandle CreateModelessDialog(ModuleHandle, const DialogDescription& description, WindowHandle,
                                  DialogProc proc, intptr_t param) {
  // Nothing is shown here. The window lives until DestroyDialog or a session reset.
  Window* window = NewWindow(description, proc, param, false);
  Deliver(window, DialogEvent::kInit, 0);
  return window;
}

// Only marks the window. The modal loop sees the mark after the current action returns.
void EndDialog(WindowHandle window, intptr_t result) {
  window->ended = true;
  window->result = result;
}

// Stale handles are ignored. A modeless window ends any bar line first, so the close line starts
// clean.
void DestroyDialog(WindowHandle window) {
  if (!IsLive(window)) return;
  if (!window->modal) EndBarLine();
  ShowLine("window closed \"" + window->caption + "\"");
  auto& queue = S().queue;
  // Walking backwards means each erase shifts only entries that were already checked.
  for (size_t i = queue.size(); i-- > 0;) {
    if (queue[i].window == window) queue.erase(queue.begin() + static_cast<long>(i));
  }
  ForgetWindow(window);
}

// Only modeless windows log the caption change.
void SetWindowCaption(WindowHandle window, const char* text) {
  window->caption = text;
  if (!window->modal) ShowLine("window \"" + window->caption + "\"");
}

void SetControlText(WindowHandle window, int id, const char* text) {
  window->texts[id] = text;
  // Modal windows only store the text. Their fields were already shown, and typed text is logged
  // by ApplyAction.
  if (window->modal) return;
  // In progress-bar mode the text is logged without printing and the bar is redrawn in its place.
  if (S().progressBar) {
    Log("  text \"" + std::string(text) + "\"", false);
    S().progressText = text;
    if (S().echo) DrawBar();
  } else {
    ShowLine("  text \"" + std::string(text) + "\"");
  }
  // An exact match queues a Cancel command for every button labelled "Cancel". It arrives only
  // when the plug-in pumps messages. Triggers stay in place, so each matching text queues one
  // more.
  for (const std::string& trigger : S().cancelTriggers) {
    if (trigger != text) continue;
    for (int i = 0; i < window->description->numControls; ++i) {
      const ControlDescription& c = window->description->controls[i];
      if (IsButton(c) && std::string(c.text) == "Cancel") {
        ShowLine("  user presses \"Cancel\"");
        S().queue.push_back({window, DialogEvent::kCommand, c.id});
      }
    }
  }
}

int GetControlText(WindowHandle window, int id, char* buffer, int size) {
  if (size <= 0) return 0;
  auto it = window->texts.find(id);
  std::string text = it == window->texts.end() ? "" : it->second;
  // With size 4 and text "hello", "hel" is copied and 3 is returned. An unknown id yields an empty
  // string.
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

// The range is ignored, so positions are taken as percentages.
void SetProgressRange(WindowHandle, int, int, int) {}
void SetProgressPosition(WindowHandle, int, int position) {
  // The bar is redrawn only when the percentage changes.
  if (!S().progressBar || position == S().progressPercent) return;
  S().progressPercent = position;
  if (S().echo) DrawBar();
}

int ShowMessageBox(WindowHandle, const char* text, const char* caption, uint32_t) {
  ShowLine("message box \"" + std::string(caption) + "\"");
  // Each line of the text becomes an indented output line: "a\nb" gives "  a" and "  b", and a
  // trailing newline adds an empty one. The answer is always OK, whatever the style flags.
  std::string all = text;
  size_t start = 0;
  while (true) {
    size_t end = all.find('\n', start);
    ShowLine("  " + all.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return IDOK_ANSWER;
}

bool PeekWindowMessage(WindowMessage* message) {
  // Messages leave the queue in the order they were posted.
  if (S().queue.empty()) return false;
  *message = S().queue.front();
  S().queue.pop_front();
  return true;
}

void TranslateWindowMessage(const WindowMessage&) {}

void DispatchWindowMessage(const WindowMessage& message) {
  // Messages queued for a destroyed window are dropped.
  if (IsLive(message.window)) Deliver(message.window, message.event, message.id);
}

void InitCommonControls() {}

uint32_t GetLastErrorCode() { return S().lastError; }
// Codes stored here are errno values.
void SetLastErrorCode(uint32_t code) { S().lastError = code; }

uint32_t GetHostProgramFileName(char* buffer, uint32_t size) {
  std::string path = S().programPath;
  if (S().realProgramPath) {
    char link[PATH_MAX];
    // readlink does not NUL-terminate, so only the n bytes it returns are taken.
    ssize_t n = readlink("/proc/self/exe", link, sizeof(link) - 1);
    if (n <= 0) {
      SetLastErrorCode(static_cast<uint32_t>(errno));
      return 0;
    }
    path.assign(link, static_cast<size_t>(n));
  }
  // An empty override path makes the host program unavailable and reports ENOENT. The copy is
  // truncated to size - 1 and NUL-terminated.
  if (path.empty() || size == 0) {
    SetLastErrorCode(ENOENT);
    return 0;
  }
  size_t n = std::min(path.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, path.data(), n);
  buffer[n] = '\0';
  return static_cast<uint32_t>(n);
}

bool StartProcess(const char* commandLine, bool inheritHandles, uint32_t, const char* currentDirectory,
                  ProcessHandles* handles) {
  // The command line and its arguments are logged before any check, so a failed start still shows
  // them.
  std::vector<std::string> args = SplitCommandLine(commandLine);
  std::string directory = currentDirectory ? WithSlashes(currentDirectory) : "";
  ShowLine("start process: " + std::string(commandLine));
  for (const std::string& arg : args) ShowLine("  argument \"" + arg + "\"");
  if (!directory.empty()) ShowLine("  directory \"" + directory + "\"");
  if (args.empty()) {
    SetLastErrorCode(ENOENT);
    return false;
  }
  // Extra arguments go after the program's own, and only the program path gets its slashes
  // converted.
  args.insert(args.end(), S().extraArguments.begin(), S().extraArguments.end());
  for (const std::string& arg : S().extraArguments) ShowLine("  argument \"" + arg + "\" (added by the host)");
  args[0] = WithSlashes(args[0]);
  // In recording mode nothing runs. Start succeeds only when the path is executable, and the
  // handles come back zeroed.
  if (!S().startProcesses) {
    if (access(args[0].c_str(), X_OK) != 0) {
      SetLastErrorCode(static_cast<uint32_t>(errno));
      return false;
    }
    *handles = ProcessHandles();
    return true;
  }
  std::vector<char*> argv;
  // argv points into args, which stays alive until posix_spawn returns.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  // The program gets the standard input, output and error only, whatever
  // the host and the plug-ins hold open.
  if (!inheritHandles) posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = 0;
  // posix_spawn does not search PATH, so argv[0] must be a path. The host's environment is
  // inherited.
  int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error code instead of setting errno.
  if (error != 0) {
    SetLastErrorCode(static_cast<uint32_t>(error));
    return false;
  }
  // Programs that have ended are forgotten; a wait reports the last one.
  std::vector<std::shared_ptr<StartedProcess>>& started = S().started;
  // Finished records are dropped before the new one is added, so a later wait covers only
  // processes still running plus this one.
  started.erase(std::remove_if(started.begin(), started.end(),
                               [](const std::shared_ptr<StartedProcess>& p) {
                                 std::lock_guard<std::mutex> lock(p->mutex);
                                 return p->done;
                               }),
                started.end());
  auto process = std::make_shared<StartedProcess>();
  process->pid = pid;
  started.push_back(process);
  try {
    // The thread holds its own copy of the shared pointer, so the record outlives its removal from
    // the list. If the thread cannot start, hasReaper stays false.
    std::thread([process] { Reap(process); }).detach();
    process->hasReaper = true;
  } catch (const std::system_error&) {
    // No thread to spare: WaitForStartedProcesses reaps it.
  }
  // The pid stands in for both handles.
  handles->process = pid;
  handles->thread = pid;
  return true;
}

void CloseHandle(intptr_t) {}

// --- the user's side ---

void ResetUserSession() {
  // Echo, progress bar, dialog details, program path, process mode and started processes survive a
  // reset. Clearing windows destroys any still open.
  Session& s = S();
  s.actions.clear();
  s.cancelTriggers.clear();
  s.lines.clear();
  s.queue.clear();
  s.windows.clear();
  s.lastError = 0;
  s.scriptFailure.clear();
  s.extraArguments.clear();
}

const std::string& ScriptFailure() { return S().scriptFailure; }

// Actions are used first-in, first-out, one per modal round.
void AddDialogAction(const DialogAction& action) { S().actions.push_back(action); }
void AddCancelTrigger(const std::string& statusText) { S().cancelTriggers.push_back(statusText); }
int PendingDialogActions() { return static_cast<int>(S().actions.size()); }

const std::vector<std::string>& OutputLines() { return S().lines; }
void SetEcho(bool on) { S().echo = on; }

void ShowLine(const std::string& line) { Log(line, true); }

void SetProgressBar(bool on) { S().progressBar = on; }
void SetDialogDetails(bool shown) { S().dialogDetails = shown; }
void SetExtraProcessArguments(const std::vector<std::string>& args) { S().extraArguments = args; }

// From here on GetHostProgramFileName answers this path instead of the real one.
void SetHostProgramPath(const std::string& path) {
  S().realProgramPath = false;
  S().programPath = path;
}
void UseRealHostProgramPath() { S().realProgramPath = true; }

void SetStartProcesses(bool run) { S().startProcesses = run; }

// Processes that have no reaper thread are reaped here synchronously, which blocks until each one
// ends. The returned status is that of the last one in start order, and the list is emptied, so a
// second call returns -1.
int WaitForStartedProcesses() {
  int last = -1;
  for (const std::shared_ptr<StartedProcess>& process : S().started) {
    if (!process->hasReaper) Reap(process);
    std::unique_lock<std::mutex> lock(process->mutex);
    process->finished.wait(lock, [&] { return process->done; });
    last = process->status;
  }
  S().started.clear();
  return last;
}

}  // namespace host
