// The export's dialogs answered from command-line options instead of a
// script: the fields given are typed, then OK, YES or NO pressed.
#ifndef EXPORTER_HOST_PROGRAM_DIALOG_ANSWERS_H_
#define EXPORTER_HOST_PROGRAM_DIALOG_ANSWERS_H_

#include "exporter/host_program/command_options.h"

namespace host {

// Queues the answers: ANIM Export with the frame range and rates given, MDS
// Compile with YES when compile is set (else NO), and then the LOD dialog
// with the LOD values given.
void AnswerDialogs(const DialogOptions& options);

}  // namespace host

#endif  // EXPORTER_HOST_PROGRAM_DIALOG_ANSWERS_H_
