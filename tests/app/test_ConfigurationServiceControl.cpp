/*
 * Tests how TSystemdServiceControl works out the local service's state. It turns the output of
 * systemctl show into a state code and sends each request as its own argument list to a script in
 * a temporary folder that records its arguments. When systemctl is missing or cannot reach a user
 * manager, it uses the service's own traffic (ServiceHeard) measured against an injected
 * millisecond clock instead. Refresh runs in the background, so the tests wait on the stateChanged
 * or refreshed signal before reading State().
 */
#include "Unit_ServiceControl.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

TEST(ConfigurationServiceControl, SystemdStatesMapToServiceCodes) {
    struct Case {
        const char* Output;
        TServiceStateEnum Code;
    };
    // Empty output counts as not installed; the order of the two properties does not matter, and
    // failed or masked units count as stopped.
    const Case cases[] = {
        {"LoadState=not-found\nActiveState=inactive\n", eServiceNotInstalled},
        {"", eServiceNotInstalled},
        {"LoadState=loaded\nActiveState=activating\n", eServiceStartPending},
        {"LoadState=loaded\nActiveState=active\n", eServiceRunning},
        {"ActiveState=reloading\nLoadState=loaded\n", eServiceRunning},
        {"LoadState=loaded\nActiveState=deactivating\n", eServiceStopPending},
        {"LoadState=loaded\nActiveState=inactive\n", eServiceStopped},
        {"LoadState=loaded\nActiveState=failed\n", eServiceStopped},
        {"LoadState=masked\nActiveState=inactive\n", eServiceStopped},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TSystemdServiceControl::StateFromShowOutput(QString::fromLatin1(c.Output)), c.Code)
            << c.Output;
    EXPECT_EQ(TSystemdServiceControl::UnitName(), QStringLiteral("zoltupdateservice.service"));
}

// A stand-in systemctl records its arguments; each request is one argument list, never a shell line.
TEST(ConfigurationServiceControl, RequestsGoToSystemctlUserWithArgumentLists) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString stub = folder.filePath(QStringLiteral("systemctl"));
    {
        QFile file(stub);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The script appends one line per call to "<its path>.log", with each argument in
        // brackets; it answers show with a loaded, active unit. It tests $2 because $1 is always
        // --user.
        file.write(
            "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done >> \"$0.log\"\necho >> \"$0.log\"\n"
            "[ \"$2\" = show ] && printf 'LoadState=loaded\\nActiveState=active\\n'\nexit 0\n");
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    TSystemdServiceControl control;
    control.SetProgram(stub);
    // Before the first reading the state is not installed.
    EXPECT_EQ(control.State(), eServiceNotInstalled);
    QSignalSpy changed(&control, &TSystemdServiceControl::stateChanged);
    control.Refresh();
    // The second Refresh comes while the first reading is still running, so the log below holds
    // exactly one show line.
    control.Refresh(); // one reading at a time
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(control.State(), eServiceRunning);
    EXPECT_TRUE(control.Restart());
    EXPECT_TRUE(control.Start());
    QFile log(stub + QStringLiteral(".log"));
    QStringList lines;
    // Polls for up to 100 × 50 ms = 5 s until three lines arrive, because the requests may finish
    // after Restart and Start have returned.
    for (int i = 0; i < 100 && lines.size() < 3; ++i) {
        QTest::qWait(50);
        if (log.open(QIODevice::ReadOnly)) {
            lines = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
            log.close();
        }
    }
    // Lines arrive in no fixed order, so they are sorted before comparing; restart sorts before
    // show, and show before start.
    lines.sort();

    EXPECT_EQ(lines,
              (QStringList{"[--user][restart][zoltupdateservice.service]",
                           "[--user][show][--property=LoadState,ActiveState][zoltupdateservice.service]",
                           "[--user][start][zoltupdateservice.service]"}));

    // Without systemctl nothing answers for the service, and it has not been heard.
    control.SetProgram(QStringLiteral("/nonexistent/systemctl"));
    control.Refresh();
    ASSERT_TRUE(changed.wait(5000));
    // A program that cannot be run leaves the service stopped, and Start reports failure.
    EXPECT_EQ(control.State(), eServiceStopped);
    EXPECT_FALSE(control.Start());
}

namespace {

QString WriteStub(const QTemporaryDir& aFolder, const char* aName, const QByteArray& aScript) {
    const QString path = aFolder.filePath(QLatin1String(aName));
    QFile file(path);
    // Returns an empty path if the file cannot be created.
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(aScript);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Refreshes and waits until the reading has been taken in, whether or not the state changed.
TServiceStateEnum Read(TSystemdServiceControl& aControl) {
    // The spy listens for refreshed rather than stateChanged, because a reading that leaves the
    // state unchanged emits no change. It is set up before Refresh so that the signal cannot be
    // missed.
    QSignalSpy refreshed(&aControl, &TSystemdServiceControl::refreshed);
    aControl.Refresh();
    EXPECT_TRUE(refreshed.wait(5000));
    return aControl.State();
}

} // namespace

// In a container or the demo there is no user manager: the status line used to say "not installed"
// while the service was answering on its socket.
TEST(ConfigurationServiceControl, WithoutAUserManagerTheServicesTrafficTellsItsState) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString missing = QStringLiteral("/nonexistent/systemctl");
    const QString noBus = WriteStub(
        folder, "nobus", "#!/bin/sh\necho 'Failed to connect to bus: No medium found' >&2\nexit 1\n");
    const QString notFound =
        WriteStub(folder, "notfound", "#!/bin/sh\nprintf 'LoadState=not-found\\nActiveState=inactive\\n'\n");
    struct Case {
        const char* Name;
        QString Program;
        bool Heard;
        qint64 SilentForMs;
        TServiceStateEnum Code;
    };
    const Case cases[] = {
        {"no systemctl, heard just now", missing, true, 0, eServiceRunning},
        {"no systemctl, heard within the keep-alive period", missing, true, 44999, eServiceRunning},
        {"no systemctl, silent for the keep-alive period", missing, true, 45000, eServiceStopped},
        {"no systemctl, never heard", missing, false, 0, eServiceStopped},
        {"no user manager, heard", noBus, true, 1000, eServiceRunning},
        {"no user manager, never heard", noBus, false, 0, eServiceStopped},
        {"systemd knows no such unit, heard", notFound, true, 0, eServiceNotInstalled},
    };
    for (const Case& c : cases) {
        qint64 now = 1000000;
        TSystemdServiceControl control;
        // The clock reads now by reference, so advancing now after ServiceHeard ages the time the
        // service was last heard.
        control.SetClock([&now] { return now; });
        control.SetProgram(c.Program);
        if (c.Heard)
            control.ServiceHeard();
        now += c.SilentForMs;
        EXPECT_EQ(Read(control), c.Code) << c.Name;
    }
}

TEST(ConfigurationServiceControl, TrafficWithoutAUserManagerChangesTheStateAtOnce) {
    qint64 now = 1000000;
    TSystemdServiceControl control;
    control.SetClock([&now] { return now; });
    control.SetProgram(QStringLiteral("/nonexistent/systemctl"));
    EXPECT_EQ(Read(control), eServiceStopped);
    QSignalSpy changed(&control, &TSystemdServiceControl::stateChanged);
    control.ServiceHeard();
    EXPECT_EQ(control.State(), eServiceRunning)
        << "the first message shows the service running, no tick needed";
    // ServiceHeard emits stateChanged at once, exactly one time, without waiting for a Refresh.
    EXPECT_EQ(changed.size(), 1);
    // Advancing by exactly kHeardWithinMs reaches the same limit as the 45000 ms case above.
    now += TSystemdServiceControl::kHeardWithinMs;
    EXPECT_EQ(Read(control), eServiceStopped) << "silent for the keep-alive period: no longer running";
}
