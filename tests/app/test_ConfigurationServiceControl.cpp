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

    // Without systemctl there is no service to speak of.
    control.SetProgram(QStringLiteral("/nonexistent/systemctl"));
    control.Refresh();
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(control.State(), 0u);
    EXPECT_FALSE(control.Start());
}
