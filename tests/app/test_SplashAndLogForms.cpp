/*
 * Tests the splash bar and the traffic-log window as plain widgets. For the splash they check
 * size, window flags, fonts and positions, the texts that ShowState sets, and the painted result.
 * For the log form they check layout before and after a resize, the keep-alive filter, masking of
 * secrets in each message kind, hide-on-close, Esc handling and the line cap. Child widgets are
 * found by object name, and MemoLines reads the log back as lines from the Memo_Logs text.
 */
#include "Unit_Voxidra2014LogForm.h"
#include "Unit_VoxidraConfiguration2014SplashForm.h"
#include "records/Unit_IdentifierValueRecord.h"
#include "zolt/Unit_ZOLTApi.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

TEST(SplashForm, IsABorderlessTopmostBarThatDoesNotTakeTheFocus) {
    TVoxidraConfiguration2014SplashForm splash;
    EXPECT_EQ(splash.size(), QSize(494, 65));
    const Qt::WindowFlags flags = splash.windowFlags();
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(splash.windowType(), Qt::SplashScreen);
    EXPECT_TRUE(splash.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(splash.isHidden()) << "created hidden";

    auto* header = splash.findChild<QLabel*>(QStringLiteral("Label_Header"));
    auto* sub = splash.findChild<QLabel*>(QStringLiteral("Label_SubHeader"));
    ASSERT_TRUE(header && sub);
    EXPECT_EQ(header->pos(), QPoint(12, 12));
    EXPECT_EQ(sub->pos(), QPoint(12, 39));
    EXPECT_EQ(header->font().pixelSize(), 16);
    EXPECT_TRUE(header->font().bold());
    EXPECT_EQ(header->font().family(), QStringLiteral("Segoe UI"));
    EXPECT_EQ(sub->font().pixelSize(), 11);
    EXPECT_FALSE(sub->font().bold());
    EXPECT_EQ(sub->font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(header->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(sub->textFormat(), Qt::PlainText);

    // Each text is as high as its font once the window is readied for showing.
    splash.ensurePolished();
    // The expected label height is the font's line height plus 2 pixels. It is only checked after
    // ensurePolished, and the header must still sit at 12,12 after polishing.
    EXPECT_EQ(header->height(), QFontMetrics(header->font()).height() + 2);
    EXPECT_EQ(sub->height(), QFontMetrics(sub->font()).height() + 2);
    EXPECT_EQ(header->pos(), QPoint(12, 12));
}

TEST(SplashForm, ShowStatePaintsBothTextsOnTheMenuColour) {
    TVoxidraConfiguration2014SplashForm splash;
    splash.show();
    // The window has to be exposed before grab paints real content.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    splash.ShowState(QStringLiteral("Signing in"), QStringLiteral("Verifying credentials"));
    EXPECT_EQ(splash.findChild<QLabel*>(QStringLiteral("Label_Header"))->text(),
              QStringLiteral("Signing in"));
    EXPECT_EQ(splash.findChild<QLabel*>(QStringLiteral("Label_SubHeader"))->text(),
              QStringLiteral("Verifying credentials"));
    const QImage image = splash.grab().toImage();
    // Two points near opposite corners of the 494 by 65 bar, at 4,4 and 490,60, must show the same
    // background colour, so the fill covers the whole bar.
    EXPECT_EQ(image.pixelColor(4, 4), QColor(0x40, 0x95, 0x5B));
    EXPECT_EQ(image.pixelColor(490, 60), QColor(0x40, 0x95, 0x5B));
    // Some white of the header's letters is there.
    bool white = false;
    // Scans x from 12 to 119 and y from 12 to 31, starting at the header's position, and stops at
    // the first white pixel.
    for (int x = 12; x < 120 && !white; ++x)
        for (int y = 12; y < 32 && !white; ++y)
            white = image.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_TRUE(white);
}

namespace {

// An empty memo gives an empty list, because splitting an empty string on '\n' would give one
// empty element.
QStringList MemoLines(TVoxidra2014LogForm& aForm) {
    const QString text = aForm.findChild<QPlainTextEdit*>(QStringLiteral("Memo_Logs"))->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

} // namespace

TEST(LogForm, LayoutFollowsTheWindowSize) {
    TVoxidra2014LogForm form;
    auto* memo = form.findChild<QPlainTextEdit*>(QStringLiteral("Memo_Logs"));
    auto* box = form.findChild<QCheckBox*>(QStringLiteral("CheckBox_IgnoreKeepAlive"));
    ASSERT_TRUE(memo && box);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Logs"));
    EXPECT_EQ(form.size(), QSize(779, 518));
    // The memo keeps an 8 px margin left, right and bottom below a 32 px top strip: 779 - 16 = 763
    // wide and 518 - 32 - 8 = 478 high.
    EXPECT_EQ(memo->geometry(), QRect(8, 32, 763, 478));
    // Anchored top right at 8 pixels from the edge; at least 155 wide, and as wide as its text needs
    // in the font in use.
    const int boxWidth = qMax(155, box->sizeHint().width());
    // With the 155 px minimum width the box starts at 779 - 8 - 155 = 616.
    EXPECT_EQ(box->geometry(), QRect(779 - 8 - boxWidth, 9, boxWidth, 17));
    EXPECT_EQ(box->text(), QStringLiteral("Ignore KeepAlive messages"));
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(memo->maximumBlockCount(), TVoxidra2014LogForm::kMaximumLines);

    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.resize(900, 600);
    // The same margins after the resize: 900 - 16 = 884 wide and 600 - 40 = 560 high.
    EXPECT_EQ(memo->geometry(), QRect(8, 32, 884, 560));
    EXPECT_EQ(box->geometry(), QRect(900 - 8 - boxWidth, 9, boxWidth, 17));
}

TEST(LogForm, KeepAliveFilterUsesTheExactTextAndOnlyForLaterLines) {
    TVoxidra2014LogForm form;
    auto* box = form.findChild<QCheckBox*>(QStringLiteral("CheckBox_IgnoreKeepAlive"));
    const QString keepAlive = QStringLiteral("[PIPE RX] {\"Response\":\"KeepAliveEvent\"}");
    const QString keepAliveWithBlank = QStringLiteral("[PIPE RX] {\"Response\": \"KeepAliveEvent\"}");
    const QString progress = QStringLiteral("[PIPE RX] {\"Response\":\"ReplicationProgressEvent\"}");

    // The sequence gives 4 lines. The first keep-alive, added before the box is checked, is kept.
    // With the box checked, the second keep-alive is dropped and the progress line is kept. The
    // keep-alive with a blank after the colon is kept because it is not the exact text. After
    // unchecking, the last keep-alive is kept.
    form.AddLog(keepAlive);
    box->setChecked(true);
    form.AddLog(keepAlive);
    form.AddLog(progress);
    form.AddLog(keepAliveWithBlank);
    box->setChecked(false);
    form.AddLog(keepAlive);

    const QStringList lines = MemoLines(form);
    ASSERT_EQ(lines.size(), 4) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("KeepAliveEvent"))) << "an earlier line stays";
    EXPECT_TRUE(lines[1].contains(QStringLiteral("ReplicationProgressEvent")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("KeepAliveEvent"))) << "a blank makes it another text";
    EXPECT_TRUE(lines[3].contains(QStringLiteral("KeepAliveEvent")));
}

// Each case gives a full log line, the strings that must vanish from the memo and one string that
// must remain. The remaining string shows that masking kept the line readable instead of dropping
// it.
TEST(LogForm, SecretsOfEachMessageKindAreMasked) {
    // The messages as the program builds them for the local service, and as the service answers.
    TVoxidra2014CommunicationIdentifierValueRecordArray settings;
    SetIdentifierValue(settings, QStringLiteral("Host"), QStringLiteral("db.local"));
    SetIdentifierValue(settings, QStringLiteral("ApiKey"), QStringLiteral("k-123"));
    SetIdentifierValue(settings, QStringLiteral("RefreshToken"), QStringLiteral("rt-987"));
    const QString localSettings = QStringLiteral("[{\"Identifier\":\"PassWord\",\"Value\":\"pw-555\"}]");
    struct Case {
        QString line;
        QStringList secrets; // must not appear
        QString readable;    // must stay
    };
    const Case cases[] = {
        {QStringLiteral("[PIPE TX] {\"Command\":\"SignIn\",\"Username\":\"ann\",\"Password\":\"hunter2\"}"),
         {QStringLiteral("hunter2")},
         QStringLiteral("ann")},
        {QStringLiteral("[PIPE TX] ") +
             TZOLTApi::GetDataMessage(QStringLiteral("17"), QStringLiteral("exact"), settings, 5),
         {QStringLiteral("k-123"), QStringLiteral("rt-987"), QStringLiteral("db.local")},
         QStringLiteral("WizardGetData")},
        {QStringLiteral("[PIPE TX] ") + TZOLTApi::GetInfoMessage(QStringLiteral("18"),
                                                                 QStringLiteral("exact"), settings,
                                                                 QStringLiteral("divisions")),
         {QStringLiteral("k-123"), QStringLiteral("rt-987")},
         QStringLiteral("divisions")},
        {QStringLiteral("[PIPE TX] ") +
             TZOLTApi::SetDatasourceSettingsLocalMessage(QStringLiteral("{1}"), localSettings),
         {QStringLiteral("pw-555")},
         QStringLiteral("SetDatasourceSettingsLocal")},
        {QStringLiteral(
             "[PIPE RX] {\"Response\":\"LocalDatasourceSettings\",\"Result\":[{\"IntegrationGuid\":\"{1}\","
             "\"DatasourceSettings\":\"") +
             QString(localSettings).replace(u'"', QStringLiteral("\\\"")) + QStringLiteral("\"}]}"),
         {QStringLiteral("pw-555")},
         QStringLiteral("LocalDatasourceSettings")},
        {QStringLiteral("[CLOUDZOLT RX] GetData response: {\"AccessToken\":\"at-1\",\"Rows\":[]}"),
         {QStringLiteral("at-1")},
         QStringLiteral("GetData response")},
        {QStringLiteral("[PIPE TX FAILED E=Broken pipe] {\"Command\":\"SignIn\",\"Password\":\"hunter2\"}"),
         {QStringLiteral("hunter2")},
         QStringLiteral("Broken pipe")},
    };
    // A fresh form for each case keeps lines from different cases apart.
    for (const Case& c : cases) {
        TVoxidra2014LogForm form;
        form.AddLog(c.line);
        const QString text = MemoLines(form).join(u'\n');
        for (const QString& secret : c.secrets)
            EXPECT_FALSE(text.contains(secret)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.readable)) << text.toStdString();
    }
}

TEST(LogForm, ClosingOnlyHidesAndLaterLinesStillArrive) {
    TVoxidra2014LogForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.AddLog(QStringLiteral("[PURL RX] one"));
    // close only hides the form, so the same object still takes lines while hidden and shows both
    // on reopening.
    form.close();
    EXPECT_TRUE(form.isHidden());
    form.AddLog(QStringLiteral("[PURL RX] two"));
    form.show();
    EXPECT_EQ(MemoLines(form),
              QStringList({QStringLiteral("[PURL RX] one"), QStringLiteral("[PURL RX] two")}));
}

// Esc closed every other window of the program but not this one.
TEST(LogForm, EscClosesItWhereverTheKeyboardIs) {
    TVoxidra2014LogForm form;
    // The form is shown again before each focus target, because the previous Esc has hidden it.
    for (const char* focused : {"Memo_Logs", "CheckBox_IgnoreKeepAlive"}) {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        auto* widget = form.findChild<QWidget*>(QString::fromLatin1(focused));
        ASSERT_NE(widget, nullptr);
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_Escape);
        EXPECT_TRUE(form.isHidden()) << focused;
    }
    form.show();
    // Any other key, here A in the memo, must leave the form open.
    QTest::keyClick(form.findChild<QWidget*>(QStringLiteral("Memo_Logs")), Qt::Key_A);
    EXPECT_TRUE(form.isVisible()) << "other keys leave it open";
}

TEST(LogForm, TheMemoKeepsTheNewestTwentyThousandLines) {
    TVoxidra2014LogForm form;
    for (int i = 0; i < 20005; ++i)
        form.AddLog(QStringLiteral("line %1").arg(i));
    const QStringList lines = MemoLines(form);
    ASSERT_EQ(lines.size(), 20000);
    EXPECT_EQ(lines.first(), QStringLiteral("line 5"));
    EXPECT_EQ(lines.last(), QStringLiteral("line 20004"));
}
