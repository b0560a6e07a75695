#pragma once

#include <QLoggingCategory>

// The program's logging categories, one per layer or part, all under "vox.". Every level is on unless
// Qt's logging rules say otherwise, e.g. QT_LOGGING_RULES="vox.*.debug=false" or
// QT_LOGGING_RULES="vox.*=false;vox.screenpop.warning=true" (the README lists the names).
Q_DECLARE_LOGGING_CATEGORY(lcVoxThreads)     // vox.core.threads: the thread class, background work
Q_DECLARE_LOGGING_CATEGORY(lcVoxPipes)       // vox.core.pipes: the local sockets
Q_DECLARE_LOGGING_CATEGORY(lcVoxDatasources) // vox.datasources: the pool and the settings pages
Q_DECLARE_LOGGING_CATEGORY(lcVoxScreenpop)   // vox.screenpop: the desktop, keystrokes, macro libraries
Q_DECLARE_LOGGING_CATEGORY(lcVoxApp)         // vox.app: start-up, branding, the windows
