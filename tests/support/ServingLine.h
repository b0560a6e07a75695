#pragma once

#include "EventLoopWait.h"

#include <QProcess>
#include <QString>

#include <cstdio>

// Waits until the started fake local service program says "serving PATH" on its standard error, which
// it does once its socket at aSocket takes connections. The socket file is no sign of that: it appears
// at bind(), before listen(), and a connection made in between is refused. The program's other error
// output goes on to this process's standard error. False when the program ends or says nothing in time.
inline bool WaitForServingLine(QProcess& aProgram, const QString& aSocket, int aTimeoutMs = 15000) {
    const QByteArray serving = "serving " + aSocket.toLocal8Bit();
    QByteArray pending;
    bool served = false;
    WaitUntil(
        [&] {
            pending += aProgram.readAllStandardError();
            while (!served) {
                const qsizetype end = pending.indexOf('\n');
                if (end < 0)
                    break;
                const QByteArray line = pending.left(end);
                pending.remove(0, end + 1);
                served = line == serving;
                if (!served)
                    std::fprintf(stderr, "%s\n", line.constData());
            }
            return served || aProgram.state() == QProcess::NotRunning;
        },
        aTimeoutMs);
    return served;
}
