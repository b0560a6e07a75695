// As a new user of the demo does it, on a real display: sign in, "Add application", a connector of
// the plain pages, its preview from the fake cloud, the fields mapped, the number options, the
// notification, no script, and the new integration listed and stored with exactly those settings.
// Each step is saved as a picture in the build folder.

#include "ChooseListedType.h"
#include "EventLoopWait.h"
#include "SignedInProgram.h"
#include "Unit_WizardStepApplicationFrame.h"
#include "Unit_WizardStepClientNotificationFrame.h"
#include "Unit_WizardStepDataSourceFieldsFrame.h"
#include "Unit_WizardStepDataSourceOptionsFrame.h"
#include "Unit_WizardStepDataSourceSettingsFrame.h"
#include "Unit_WizardStepDataSourceTypeFrame.h"
#include "Unit_WizardStepScriptsFrame.h"
#include "Unit_WizardStepSummaryFrame.h"

#include "Unit_FakeCloudDemoTenant.h"

#include "QtPrinters.h"

#include "json/Unit_JsonValue.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class WizardDemoX11 : public SignedInProgramTest {
protected:
    void SetUp() override {
        InstallDemoTenant(mCloud);
        ASSERT_NO_FATAL_FAILURE(StartCloud());
        UseRealWizard(QStringLiteral(VOX_SOURCE_DIR "/resources/applications"));
        ASSERT_NO_FATAL_FAILURE(SignIn());
        ASSERT_NE(mWizard, nullptr);
    }

    template <class T>
    T* Visible() const {
        return dynamic_cast<T*>(mWizard->VisibleStepFrame());
    }

    void Shoot(QWidget* aWindow, const char* aFile) {
        QApplication::processEvents();
        const QImage image = aWindow->grab().toImage();
        EXPECT_FALSE(image.isNull()) << aFile;
        EXPECT_TRUE(image.save(QDir::current().filePath(QString::fromLatin1(aFile)))) << aFile;
        mShots << QString::fromLatin1(aFile);
    }

    // The user's way through the wizard, inside its modal loop; what went wrong, or empty.
    QString Drive() {
        if (!QTest::qWaitForWindowExposed(mWizard))
            return QStringLiteral("the wizard is not shown");
        auto* application = Visible<TWizardStepApplicationFrame>();
        if (!application)
            return QStringLiteral("no application step");
        Shoot(mWizard, "demo-1-application.png");
        application->Button_CustomApplication->click();

        auto* types = Visible<TWizardStepDataSourceTypeFrame>();
        if (!types)
            return QStringLiteral("no type step");
        if (!ChooseListedType(*types, QStringLiteral("Voze")))
            return QStringLiteral("Voze is not listed");
        Shoot(mWizard, "demo-2-type.png");
        mWizard->Button_Next->click();

        auto* page = Visible<TWizardStepDataSourceSettingsFrame>();
        if (!page)
            return QStringLiteral("no settings page");
        auto* domain = page->findChild<QLineEdit*>(QStringLiteral("Edit_Domain"));
        if (!domain)
            return QStringLiteral("no domain edit");
        QTest::keyClicks(domain, QStringLiteral("acme.voze.example"));
        Shoot(mWizard, "demo-3-settings.png");
        mWizard->Button_Next->click();
        // The page moves on by itself once the cloud's preview is in.
        if (!WaitUntil([this] { return Visible<TWizardStepDataSourceFieldsFrame>() != nullptr; }))
            return QStringLiteral("no preview: ") + page->StateText();

        auto* fields = Visible<TWizardStepDataSourceFieldsFrame>();
        // The preview calls its columns "string" and "phone", which are no field types: the user maps them.
        if (!fields->NameEdit(1) || fields->NameEdit(1)->text() != u"Phone")
            return QStringLiteral("the preview's columns are not shown");
        fields->TypeBox(0)->setCurrentIndex(eVoxidra2014CommunicationDatasourceFieldTypeName);
        fields->TypeBox(1)->setCurrentIndex(eVoxidra2014CommunicationDatasourceFieldTypePhoneNumber);
        fields->NameEdit(0)->selectAll();
        QTest::keyClicks(fields->NameEdit(0), QStringLiteral("Full name"));
        Shoot(mWizard, "demo-4-fields.png");
        mWizard->Button_Next->click();

        auto* options = Visible<TWizardStepDataSourceOptionsFrame>();
        if (!options)
            return QStringLiteral("no options step: ") + fields->Label_StopReason->text();
        options->Edit_AreaCode->selectAll();
        QTest::keyClicks(options->Edit_AreaCode, QStringLiteral("10"));
        options->Edit_CountryCode->selectAll();
        QTest::keyClicks(options->Edit_CountryCode, QStringLiteral("31"));
        options->ComboBox_Synchronization->setCurrentIndex(3);
        if (options->CheckBox_CloudSync->isHidden())
            return QStringLiteral("a cloud type without the cloud box");
        options->CheckBox_CloudSync->setChecked(true);
        Shoot(mWizard, "demo-5-options.png");
        mWizard->Button_Next->click();

        auto* notification = Visible<TWizardStepClientNotificationFrame>();
        if (!notification)
            return QStringLiteral("no notification step");
        QTextEdit* header = notification->RichEdit_NotificationTemplateHeader;
        header->selectAll();
        QTest::keyClicks(header, QStringLiteral("Call from $(Full name)"));
        Shoot(mWizard, "demo-6-notification.png");
        mWizard->Button_Next->click();

        auto* scripts = Visible<TWizardStepScriptsFrame>();
        if (!scripts)
            return QStringLiteral("no scripts step");
        Shoot(mWizard, "demo-7-scripts.png");
        scripts->Button_Skip->click();

        if (!Visible<TWizardStepSummaryFrame>())
            return QStringLiteral("no summary");
        Shoot(mWizard, "demo-8-summary.png");
        if (mWizard->Button_Next->text() != u"Finish")
            return QStringLiteral("the summary does not finish");
        mWizard->Button_Next->click();
        return QString();
    }

    // The integration the wizard created, as the cloud was sent it.
    std::optional<TJsonValue> Posted() const {
        for (const auto& request : mCloud.Requests())
            if (request.mPath == "/api/integration" && request.mMethod == "POST")
                if (auto body = ParseJson(QString::fromUtf8(request.mBody)))
                    if (const TJsonValue* settings = body->member(u"IntegrationSettings"))
                        return *settings;
        return std::nullopt;
    }

    QStringList mShots;

    // Keys as the user presses them, to whatever has the keyboard.
    static void Press(Qt::Key aKey, Qt::KeyboardModifiers aModifiers = Qt::NoModifier) {
        QWidget* focused = QApplication::focusWidget();
        if (focused)
            QTest::keyClick(focused, aKey, aModifiers);
        QApplication::processEvents();
    }
    // A control as drawn with the focus on it and drawn after the focus has gone: the same picture
    // means nothing showed where the keyboard was.
    static QImage Picture(QWidget* aWidget) {
        QApplication::processEvents();
        return aWidget->grab().toImage();
    }

    // With the keyboard only: what is focused, and whether it shows, at each choice; what went wrong, or
    // empty.
    QString DriveByKeyboard() {
        // The pointer over a button would draw it lit, whatever has the focus.
        QCursor::setPos(0, 0);
        if (!QTest::qWaitForWindowActive(mWizard))
            return QStringLiteral("the wizard is not active");
        auto* application = Visible<TWizardStepApplicationFrame>();
        if (!application)
            return QStringLiteral("no application step");
        QWidget* custom = application->Button_CustomApplication;
        // The pointer has left the button before its pictures are compared, or hover could tell them apart.
        (void)QTest::qWaitFor([&] { return !custom->underMouse(); }, 5000);
        Press(Qt::Key_Tab);
        if (QApplication::focusWidget() != custom)
            return QStringLiteral("Tab does not reach Custom configuration");
        const QImage customFocused = Picture(custom);
        Shoot(mWizard, "keyboard-1-custom-focused.png");
        Press(Qt::Key_Tab);
        if (Picture(custom) == customFocused)
            return QStringLiteral("Custom configuration does not show the keyboard focus");
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        Press(Qt::Key_Return);

        auto* types = Visible<TWizardStepDataSourceTypeFrame>();
        if (!types)
            return QStringLiteral("Enter on Custom configuration does not open the type step");
        auto* first = dynamic_cast<QCommandLinkButton*>(QApplication::focusWidget());
        if (!first || first->parentWidget() != types->Panel_BaseMethods)
            return QStringLiteral("the type step does not start on its first choice but on ") +
                   (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        const QImage firstFocused = Picture(first);
        Shoot(mWizard, "keyboard-2-base-method-focused.png");
        Press(Qt::Key_Tab);
        if (Picture(first) == firstFocused)
            return QStringLiteral("a base method does not show the keyboard focus");
        for (int i = 0; i < 10 && QApplication::focusWidget() != types->ListBox_ApplicationSpecific; ++i)
            Press(Qt::Key_Tab);
        if (QApplication::focusWidget() != types->ListBox_ApplicationSpecific)
            return QStringLiteral("Tab does not reach the list of types");
        QTest::keyClicks(types->ListBox_ApplicationSpecific, QStringLiteral("Voze"));
        QApplication::processEvents();
        if (!types->ListBox_ApplicationSpecific->currentItem() ||
            types->ListBox_ApplicationSpecific->currentItem()->text() != u"Voze")
            return QStringLiteral("typing does not choose Voze");
        for (int i = 0; i < 10 && QApplication::focusWidget() != mWizard->Button_Next; ++i)
            Press(Qt::Key_Tab);
        if (QApplication::focusWidget() != mWizard->Button_Next)
            return QStringLiteral("Tab does not reach Next");
        Press(Qt::Key_Return);

        auto* page = Visible<TWizardStepDataSourceSettingsFrame>();
        if (!page)
            return QStringLiteral("Enter on Next does not open the settings page");
        auto* domain = page->findChild<QLineEdit*>(QStringLiteral("Edit_Domain"));
        Shoot(mWizard, "keyboard-3-settings-page.png");
        if (QApplication::focusWidget() != domain)
            return QStringLiteral("the settings page starts on ") +
                   (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("acme.voze.example"));
        if (domain->text() != u"acme.voze.example")
            return QStringLiteral("what is typed does not reach the first input");
        return QString();
    }
};

TEST_F(WizardDemoX11, ANewIntegrationFromAddApplicationToTheList) {
    auto* window = mWindow.mView->Window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    Shoot(window, "demo-0-configuration.png");
    auto* add = window->findChild<QWidget*>(QStringLiteral("mActionAddReplicator"));
    ASSERT_NE(add, nullptr);

    QString problem = QStringLiteral("the wizard was not opened");
    WhenShown([&] { problem = Drive(); });
    QTest::mouseClick(add, Qt::LeftButton, {}, QPoint(5, add->height() / 2));
    ASSERT_EQ(problem, QString()) << mErrors.join(u'\n').toStdString();
    EXPECT_EQ(mShots.size(), 9);

    const auto posted = Posted();
    ASSERT_TRUE(posted.has_value());
    const QString text = posted->toText();
    for (const char* expected : {
             R"("DatasourceType":"Voze")",
             R"("AutoUpdateFlags":"week")",
             R"("CloudSync":true)",
             R"("InstanceDomain":"acme.voze.example")",
             // The cloud serves Voze by the tenant the page reads from the sign-in.
             R"("TenantGuid":"{6A1E0C2B-2222-4F00-9000-00000000D3E0}")",
             R"({"FieldLabel":"Full name","Identifier":"name","FieldType":"Name")",
             R"({"FieldLabel":"Phone","Identifier":"phone","FieldType":"Phone number")",
             R"x("Header":"Call from $(Full name)")x",
             R"x("Caller number: #(Caller number)")x",
         })
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // Every number option of the options step reaches the stored integration, as the settings bag's
    // object of names and values.
    EXPECT_TRUE(text.contains(QStringLiteral(R"("NumberSettings":{"AreaCode":"10","CountryCode":"31"})")))
        << text.toStdString();

    // Listed, as the cloud keeps it.
    bool listed = false;
    for (const auto& record : mWindow.mModel->Integrations())
        if (record.DatasourceType == u"Voze") {
            listed = true;
            EXPECT_EQ(record.AutoUpdateFlags, QStringLiteral("week"));
            EXPECT_TRUE(record.CloudSync);
            EXPECT_EQ(
                VariantValueToText(GetIdentifierValue(record.NumberSettings, QStringLiteral("AreaCode"), {})),
                QStringLiteral("10"));
            EXPECT_EQ(VariantValueToText(
                          GetIdentifierValue(record.NumberSettings, QStringLiteral("CountryCode"), {})),
                      QStringLiteral("31"));
            EXPECT_EQ(record.NotificationTemplate.Header, QStringLiteral("Call from $(Full name)"));
            ASSERT_EQ(record.DatasourceFields.size(), 2u);
            EXPECT_EQ(record.DatasourceFields[0].FieldLabel, QStringLiteral("Full name"));
            EXPECT_EQ(record.DatasourceFields[1].FieldType, QStringLiteral("Phone number"));
        }
    EXPECT_TRUE(listed);
    EXPECT_TRUE(mErrors.isEmpty()) << mErrors.join(u'\n').toStdString();
}

// Tab stopped on the wizard's choices and Enter opened them, but nothing marked where the keyboard
// was; and a settings page opened with the keyboard on the wizard's buttons instead of its first box.
TEST_F(WizardDemoX11, TheKeyboardIsSeenOnEveryChoiceAndAPageStartsInItsFirstInput) {
    auto* window = mWindow.mView->Window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QString problem = QStringLiteral("the wizard was not opened");
    WhenShown([&] { problem = DriveByKeyboard(); });
    auto* add = window->findChild<QWidget*>(QStringLiteral("mActionAddReplicator"));
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton, {}, QPoint(5, add->height() / 2));
    EXPECT_EQ(problem, QString());
}

} // namespace
