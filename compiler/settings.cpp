/*
 * Defines gSettings, the one global, default-initialised Settings value for the run.
 */
#include "compiler/settings.h"

Settings gSettings;
