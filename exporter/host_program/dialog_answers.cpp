// Dialog answers from options; the control ids are the plug-in's.
#include "exporter/host_program/dialog_answers.h"

#include "exporter/host/host_user.h"

namespace host {

namespace {

// Adds a field only when its option was given; an unset option adds nothing.
void Type(DialogAction* action, int id, const std::optional<std::string>& text) {
  if (text) action->fields.emplace_back(id, *text);
}

}  // namespace

void AnswerDialogs(const DialogOptions& options) {
  // The ANIM Export answer is queued even with no frame options, and then it only presses OK.
  DialogAction anim{"ANIM Export", {}, "OK"};
  Type(&anim, 1001, options.startFrame);
  Type(&anim, 1002, options.stopFrame);
  Type(&anim, 1003, options.frameRate);
  Type(&anim, 1004, options.sampleRate);
  AddDialogAction(anim);

  // An unset compile answers NO, and in that case no LOD answer is queued.
  const bool compile = options.compile.value_or(false);
  AddDialogAction({"MDS Compile", {}, compile ? "YES" : "NO"});
  if (!compile) return;

  DialogAction lod{"Level of Detail (LOD)", {}, "OK"};
  Type(&lod, 1011, options.lodFrame);
  Type(&lod, 1019, options.lodScale);
  Type(&lod, 1014, options.lodBias);
  AddDialogAction(lod);
}

}  // namespace host
