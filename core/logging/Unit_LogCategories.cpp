/*
 * Defines each logging category the header declares, binding it to its dotted name.
 */
#include "Unit_LogCategories.h"

Q_LOGGING_CATEGORY(lcVoxThreads, "vox.core.threads")
Q_LOGGING_CATEGORY(lcVoxPipes, "vox.core.pipes")
Q_LOGGING_CATEGORY(lcVoxDatasources, "vox.datasources")
Q_LOGGING_CATEGORY(lcVoxScreenpop, "vox.screenpop")
Q_LOGGING_CATEGORY(lcVoxApp, "vox.app")
