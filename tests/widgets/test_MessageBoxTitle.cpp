// A message box with a short text is as narrow as its text; the window manager then cut its title.

#include "Unit_MessageBoxTitle.h"

#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(MessageBoxTitle, AShortMessageStillLeavesRoomForTheWholeTitle) {
    const QString title = QStringLiteral("Tavrin Quibo Plus Configuration Tool 2014 for partners");
    QMessageBox plain(QMessageBox::Warning, title, QStringLiteral("Unable to open the url"), QMessageBox::Ok);
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
    QMessageBox kept(QMessageBox::Warning, title, QStringLiteral("Unable to open the url"), QMessageBox::Ok);
    KeepMessageBoxTitleWhole(kept);
    kept.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&kept));
    const int needed = MessageBoxTitleWidth(kept);
    EXPECT_LT(plain.width(), needed) << "the fixture's title would not be cut anyway";
    EXPECT_GE(kept.width(), needed);
    // A text wider than the title keeps the box as wide as the text.
    QMessageBox wide(QMessageBox::Warning, QStringLiteral("T"), QString(120, u'x'), QMessageBox::Ok);
    const int before = wide.sizeHint().width();
    KeepMessageBoxTitleWhole(wide);
    EXPECT_EQ(wide.sizeHint().width(), before);
}

} // namespace
