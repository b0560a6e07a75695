#include "Unit_ServiceControl.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

TEST(ConfigurationServiceControl, SystemdStatesMapToServiceCodes) {
    struct Case {
        const char* Output;
        uint32_t Code;
    };
    const Case cases[] = {
        {"LoadState=not-found\nActiveState=inactive\n", 0},
        {"", 0},
        {"LoadState=loaded\nActiveState=activating\n", 2},
        {"LoadState=loaded\nActiveState=active\n", 4},
        {"ActiveState=reloading\nLoadState=loaded\n", 4},
        {"LoadState=loaded\nActiveState=deactivating\n", 3},
        {"LoadState=loaded\nActiveState=inactive\n", 1},
        {"LoadState=loaded\nActiveState=failed\n", 1},
        {"LoadState=masked\nActiveState=inactive\n", 1},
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
        file.write(
            "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done >> \"$0.log\"\necho >> \"$0.log\"\n"
            "[ \"$2\" = show ] && printf 'LoadState=loaded\\nActiveState=active\\n'\nexit 0\n");
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    TSystemdServiceControl control;
    control.SetProgram(stub);
    EXPECT_EQ(control.State(), 0u);
    QSignalSpy changed(&control, &TSystemdServiceControl::stateChanged);
    control.Refresh();
    control.Refresh(); // one reading at a time
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(control.State(), 4u);
    EXPECT_TRUE(control.Restart());
    EXPECT_TRUE(control.Start());
    QFile log(stub + QStringLiteral(".log"));
    QStringList lines;
    for (int i = 0; i < 100 && lines.size() < 3; ++i) {
        QTest::qWait(50);
        if (log.open(QIODevice::ReadOnly)) {
            lines = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
            log.close();
        }
    }
    lines.sort();

    EXPECT_EQ(lines,
              (QStringList{"[--user][restart][zoltupdateservice.service]",
                           "[--user][show][--property=LoadState,ActiveState][zoltupdateservice.service]",
                           "[--user][start][zoltupdateservice.service]"}));

    // Without systemctl nothing answers for the service, and it has not been heard.
    control.SetProgram(QStringLiteral("/nonexistent/systemctl"));
    control.Refresh();
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(control.State(), 1u);
    EXPECT_FALSE(control.Start());
}

namespace {

QString WriteStub(const QTemporaryDir& aFolder, const char* aName, const QByteArray& aScript) {
    const QString path = aFolder.filePath(QLatin1String(aName));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(aScript);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Refreshes and waits until the reading has been taken in, whether or not the state changed.
uint32_t Read(TSystemdServiceControl& aControl) {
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
        uint32_t Code;
    };
    const Case cases[] = {
        {"no systemctl, heard just now", missing, true, 0, 4},
        {"no systemctl, heard within the keep-alive period", missing, true, 44999, 4},
        {"no systemctl, silent for the keep-alive period", missing, true, 45000, 1},
        {"no systemctl, never heard", missing, false, 0, 1},
        {"no user manager, heard", noBus, true, 1000, 4},
        {"no user manager, never heard", noBus, false, 0, 1},
        {"systemd knows no such unit, heard", notFound, true, 0, 0},
    };
    for (const Case& c : cases) {
        qint64 now = 1000000;
        TSystemdServiceControl control;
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
    EXPECT_EQ(Read(control), 1u);
    QSignalSpy changed(&control, &TSystemdServiceControl::stateChanged);
    control.ServiceHeard();
    EXPECT_EQ(control.State(), 4u) << "the first message shows the service running, no tick needed";
    EXPECT_EQ(changed.size(), 1);
    now += TSystemdServiceControl::kHeardWithinMs;
    EXPECT_EQ(Read(control), 1u) << "silent for the keep-alive period: no longer running";
}
