// The running-applications picker on a real X server with sink windows of another process.

#include "Unit_RunningApplicationsForm.h"

#include "XvfbSession.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Returns the first application whose caption starts with aPrefix, or nullptr when none does. The
// pointer points into aApplications, so it stays valid only while that vector is unchanged.
const TRunningApplicationInfo* Find(const std::vector<TRunningApplicationInfo>& aApplications,
                                    const QString& aPrefix) {
    for (const TRunningApplicationInfo& application : aApplications)
        if (application.mCaption.startsWith(aPrefix))
            return &application;
    return nullptr;
}

TEST(RunningApplicationsX11, ListsOtherProgramsWindowsWithCutCaptionsAndTheirOwnIcons) {
    TXvfbSession session;
    ASSERT_TRUE(session.Start(true));
    QTemporaryDir folder;
    // The five characters of "Long " plus 125 x's make 130, two more than the 128 the listing is
    // expected to keep, so the cut is visible.
    const QString longTitle = QStringLiteral("Long ") + QString(125, u'x');
    ASSERT_EQ(longTitle.size(), 130);
    // Each sink is a separate process with its own window and log file in the temporary folder;
    // the icon sink gets the extra arguments "--icon 32".
    TKeySink longSink(QStringLiteral(VOX_KEYSINK_PROGRAM), longTitle,
                      folder.filePath(QStringLiteral("long.log")));
    TKeySink iconSink(QStringLiteral(VOX_KEYSINK_PROGRAM), QStringLiteral("Icon sink"),
                      folder.filePath(QStringLiteral("icon.log")),
                      {QStringLiteral("--icon"), QStringLiteral("32")});
    ASSERT_TRUE(longSink.WaitReady());
    ASSERT_TRUE(iconSink.WaitReady());

    std::vector<TRunningApplicationInfo> applications;
    // The sink windows show up asynchronously, so the listing is polled until both captions are
    // present. Each poll overwrites applications, so the pointers taken below point into the last
    // listing.
    ASSERT_TRUE(WaitUntil([&] {
        applications = DesktopRunningApplications(16);
        return Find(applications, QStringLiteral("Long ")) && Find(applications, QStringLiteral("Icon sink"));
    }));
    const TRunningApplicationInfo* cut = Find(applications, QStringLiteral("Long "));
    // The test expects the caption cut to its first 128 characters, and the executable path to
    // resolve to the same file as the sink program.
    EXPECT_EQ(cut->mCaption, longTitle.left(128));
    EXPECT_EQ(QFileInfo(cut->mExePath).canonicalFilePath(),
              QFileInfo(QStringLiteral(VOX_KEYSINK_PROGRAM)).canonicalFilePath());
    const TRunningApplicationInfo* icon = Find(applications, QStringLiteral("Icon sink"));
    EXPECT_EQ(icon->mIcon.size(), QSize(32, 32)) << "the only size the window offers";
    EXPECT_EQ(icon->mIcon.pixelColor(5, 5), QColor(0x20, 0x80, 0xC0));

    // The picker shows them with the icon at the small size.
    TRunningApplicationsForm picker;
    picker.Initialize();
    // The expected size and centre pixel come from the style's small icon size on this server, so
    // the check holds whatever that metric is.
    const int small = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    bool seen = false;
    for (const auto& record : picker.ActiveApplications()) {
        EXPECT_LE(record->Caption.size(), 128);
        if (record->Caption == u"Icon sink") {
            seen = true;
            const QImage shown = record->Icon.pixmap(small).toImage();
            EXPECT_EQ(shown.size(), QSize(small, small));
            EXPECT_EQ(shown.pixelColor(small / 2, small / 2), QColor(0x20, 0x80, 0xC0));
        }
    }
    EXPECT_TRUE(seen);
    // Straight after Initialize the test expects the OK button disabled.
    EXPECT_FALSE(picker.Button_OK->isEnabled());
}

} // namespace
