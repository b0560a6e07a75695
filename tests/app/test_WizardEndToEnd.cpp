// The real wizard, opened by the central object as the configuration window asks, finishing into the
// fake cloud.

#include "ChooseListedType.h"
#include "SignedInProgram.h"
#include "Unit_WizardStepApplicationFrame.h"
#include "Unit_WizardStepClientNotificationFrame.h"
#include "Unit_WizardStepDataSourceFieldsFrame.h"
#include "Unit_WizardStepDataSourceOptionsFrame.h"
#include "Unit_WizardStepDataSourceSettingsFrame.h"
#include "Unit_WizardStepDataSourceTypeFrame.h"
#include "Unit_WizardStepScriptsFrame.h"

#include "Unit_FakeCloudDemoTenant.h"

#include "EventLoopWait.h"
#include "QtPrinters.h"

#include "winutil/Unit_WindowsHelpers.h"
#include "json/Unit_JsonValue.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <mutex>
#include <optional>

namespace {

// R2's number options differ from any computer's own, and hold a setting beside the two codes.
const QByteArray kList =
    R"({"InfoRecords":[{"ReplicatorId":"R1","ApplicationName":"CRM","DatasourceType":"hubspot simple",)"
    R"x("NotificationTemplate":{"Header":"$(Name)","Body":["Old line"]},)x"
    R"("DatasourceFields":[{"FieldLabel":"Name","Identifier":"1","FieldType":"Name"}]},)"
    R"({"ReplicatorId":"R2","ApplicationName":"Helpdesk","DatasourceType":"Trengo","Enabled":true,)"
    R"("CloudSync":true,"AutoUpdateFlags":"week",)"
    R"("NumberSettings":{"AreaCode":"591","CountryCode":"998","SetByTheService":"kept"},)"
    R"("DatasourceSettings":{"Token":"trengo-demo-token"},)"
    R"x("NotificationTemplate":{"Header":"$(Name)","Body":[]},)x"
    R"("DatasourceFields":[{"FieldLabel":"Name","Identifier":"name","FieldType":"Name"},)"
    R"({"FieldLabel":"Phone","Identifier":"phone","FieldType":"Phone number"}]},)"
    // R3: every part made by the user, a script among them.
    R"({"ReplicatorId":"R3","ApplicationName":"Desk","DatasourceType":"Trengo","Enabled":true,"CloudSync":true,)"
    R"("AutoUpdateFlags":"day","NumberSettings":{"AreaCode":"20","CountryCode":"31"},)"
    R"("DatasourceSettings":{"Token":"trengo-demo-token"},)"
    R"("NotificationTemplate":{"Header":"Incoming call","Body":["Call"]},)"
    R"("DatasourceFields":[{"FieldLabel":"Name","Identifier":"name","FieldType":"Name"},)"
    R"({"FieldLabel":"Phone","Identifier":"phone","FieldType":"Phone number"},)"
    R"({"FieldLabel":"Company","Identifier":"company","FieldType":"Custom field"}],)"
    R"x("Scripts":[{"Name":"Look up","ScriptType":"OpenWebPage","WebPage":"https://crm.example/?n=$(Name)"}],)x"
    R"("WizardSettings":{"xmlfile":"Trengo desk.xml"}}],)"
    R"("ServerTime":"2026-12-16 08:00:00"})";

class WizardEndToEndTest : public SignedInProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartCloud());
        mCloud.SetHandler([this](const TFakeCloudRequest& aRequest, TFakeCloudAnswer& aAnswer) {
            if (aRequest.mPath == "/signin/token")
                aAnswer.mBody = JanTokenAnswer();
            else if (aRequest.mPath == "/api/integration")
                aAnswer.mBody = kList;
            else if (aRequest.mPath == "/api/datasourcedata")
                aAnswer.mBody = FakeCloudPreviewAnswer();
            else
                aAnswer.mBody = "{}";
            return true;
        });
        UseRealWizard(QStringLiteral(VOX_SOURCE_DIR "/resources/applications"));
        ASSERT_NO_FATAL_FAILURE(SignIn(QStringLiteral("jan@example.com"), QStringLiteral("pw")));
        ASSERT_NE(mWizard, nullptr);
        mCloud.ClearRequests();
    }

    // The shared WhenShown, which here also checks that the wizard's window is up.
    void WhenShown(std::function<void()> aSteps) {
        SignedInProgramTest::WhenShown([this, aSteps = std::move(aSteps)] {
            ASSERT_TRUE(mWizard->isVisible());
            aSteps();
        });
    }

    // Next on the settings page a change starts on; the page moves on by itself once the cloud's
    // preview is in.
    void NextFromTheSettingsPage() {
        auto* page = dynamic_cast<TWizardStepDataSourceSettingsFrame*>(mWizard->VisibleStepFrame());
        ASSERT_NE(page, nullptr);
        mWizard->Button_Next->click();
        ASSERT_TRUE(WaitUntil([&] { return mWizard->VisibleStepFrame() != page; }))
            << page->StateText().toStdString();
    }

    // The body of the one change the cloud received, a PUT holding an integration; none, with the
    // test failed, otherwise.
    std::optional<TJsonValue> TheOnePutBody() const {
        const auto changes = Changes();
        EXPECT_EQ(changes.size(), 1u) << mErrors.join(QLatin1Char('\n')).toStdString();
        if (changes.size() != 1)
            return std::nullopt;
        EXPECT_EQ(changes[0].mMethod, "PUT");
        auto body = ParseJson(QString::fromUtf8(changes[0].mBody));
        const bool whole = body && body->member(u"IntegrationSettings");
        EXPECT_TRUE(whole) << changes[0].mBody.toStdString();
        return whole ? std::move(body) : std::nullopt;
    }
    // The member aName of the integration aBody sent, as JSON text; empty when it has none.
    static QString SentMember(const TJsonValue& aBody, const char16_t* aName) {
        const TJsonValue* settings = aBody.member(u"IntegrationSettings");
        const TJsonValue* value = settings ? settings->member(aName) : nullptr;
        return value ? value->toText() : QString();
    }

    // A change's body member by member: the user, the tenant, the integration as aSettings, the update
    // kind when given (none for a new integration), and who sent it from where.
    static void ExpectBody(const QByteArray& aBody, const char* aSettings, const char* aUpdateType) {
        const auto body = ParseJson(QString::fromUtf8(aBody));
        ASSERT_TRUE(body && body->isObject()) << aBody.toStdString();
        QStringList names;
        for (int i = 0; i < body->size(); ++i)
            names << body->nameAt(i);
        QStringList expected = {"UserGuid", "TenantGuid", "IntegrationSettings", "ComputerName",
                                "WindowsUserName"};
        if (aUpdateType)
            expected.insert(3, QStringLiteral("UpdateType"));
        EXPECT_EQ(names, expected) << aBody.toStdString();
        const auto text = [&](const char16_t* aName) {
            const TJsonValue* value = body->member(aName);
            return value ? value->toText() : QString();
        };
        EXPECT_EQ(text(u"UserGuid"), QStringLiteral(R"("U1")"));
        EXPECT_EQ(text(u"TenantGuid"), QStringLiteral(R"("T1")"));
        EXPECT_EQ(text(u"IntegrationSettings"), QString::fromUtf8(aSettings));
        if (aUpdateType) {
            EXPECT_EQ(text(u"UpdateType"), QLatin1Char('"') + QLatin1String(aUpdateType) + QLatin1Char('"'));
        }
        EXPECT_EQ(text(u"ComputerName"),
                  QLatin1Char('"') + GetComputerNameOrDefault(QString()) + QLatin1Char('"'));
        EXPECT_EQ(text(u"WindowsUserName"),
                  QLatin1Char('"') + GetWindowsUserName(QString()) + QLatin1Char('"'));
    }
};

TEST_F(WizardEndToEndTest, AddingAnApplicationStoresTheIntegrationInTheCloud) {
    WhenShown([this] {
        auto* application = dynamic_cast<TWizardStepApplicationFrame*>(mWizard->VisibleStepFrame());
        ASSERT_NE(application, nullptr);
        QList<QListWidgetItem*> items = application->ListView_Applications->findItems(
            QStringLiteral("Quayside Phone Book"), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        application->ListView_Applications->setCurrentItem(items.first());
        application->ListView_ApplicationsClick(items.first());
        mWizard->Button_Next->click(); // information
        auto* scripts = dynamic_cast<TWizardStepScriptsFrame*>(mWizard->VisibleStepFrame());
        ASSERT_NE(scripts, nullptr);
        // Without a script Next waits; the user goes on without one.
        EXPECT_FALSE(mWizard->Button_Next->isEnabled());
        scripts->Button_Skip->click();
        ASSERT_EQ(mWizard->Button_Next->text(), QStringLiteral("Finish"));
        mWizard->Button_Next->click();
    });
    mCentral->ConfigurationFormOpenWizardFormRecognition(
        QString(), eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
    EXPECT_EQ(mWizard->result(), QDialog::Accepted);
    // A preset without recognition of its own keeps its scripts with the unlinked ones.
    const auto changes = Changes();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].mMethod, "POST");
    ExpectBody(
        changes[0].mBody,
        R"({"IntegrationGuid":"DefaultScripts","NumberSettings":{},"NotificationTemplate":{"Body":[]},)"
        R"("DatasourceFields":[],"DatasourceSettings":{},"Scripts":[],"WizardSettings":{},"Enabled":true})",
        nullptr);
    EXPECT_TRUE(mErrors.isEmpty()) << mErrors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(WizardEndToEndTest, ConfiguringTheNotificationUpdatesTheIntegration) {
    WhenShown([this] {
        auto* notification = dynamic_cast<TWizardStepClientNotificationFrame*>(mWizard->VisibleStepFrame());
        ASSERT_NE(notification, nullptr);
        // The stored token shows as the field's name.
        EXPECT_EQ(notification->RichEdit_NotificationTemplateHeader->toPlainText(), QStringLiteral("Name"));
        EXPECT_EQ(notification->NotificationTemplate().Header, QStringLiteral("$(Name)"));
        EXPECT_TRUE(mWizard->Button_Back->isHidden());
        QTextCursor start(notification->RichEdit_NotificationTemplateHeader->document());
        notification->RichEdit_NotificationTemplateHeader->setTextCursor(start);
        notification->RichEdit_NotificationTemplateHeader->insertPlainText(QStringLiteral("Call from "));
        ASSERT_EQ(mWizard->Button_Next->text(), QStringLiteral("OK"));
        mWizard->Button_Next->click();
    });
    mCentral->ConfigurationFormOpenWizardFormRecognition(
        QStringLiteral("R1"), eVoxidra2014CommunicationCommandReplicatorInfoUpdateClientNotification);
    const auto changes = Changes();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].mMethod, "PUT");
    // Only the notification changes, and the update says so: the service takes only that part.
    ExpectBody(
        changes[0].mBody,
        R"x({"IntegrationGuid":"R1","ApplicationName":"CRM","NumberSettings":{},)x"
        R"x("NotificationTemplate":{"Header":"Call from $(Name)","Body":["Old line"]},)x"
        R"x("DatasourceType":"hubspot simple","DatasourceFields":[{"FieldLabel":"Name","Identifier":"1",)x"
        R"x("FieldType":"Name"}],"DatasourceSettings":{},"Scripts":[],"WizardSettings":{}})x",
        "ClientNotification");
}

// While a change waited for a silent cloud, up to the call's time-out, nothing showed that the
// program was busy. The wait cursor shows for as long as the call holds the window, and goes after.
TEST_F(WizardEndToEndTest, AChangeShowsTheWaitCursorUntilTheCloudAnswers) {
    std::mutex seen;
    std::optional<Qt::CursorShape> during;
    mCloud.SetHandler([&](const TFakeCloudRequest& aRequest, TFakeCloudAnswer& aAnswer) {
        if (aRequest.mPath == "/api/integration" && aRequest.mMethod == "PUT") {
            // The window's thread waits for this answer meanwhile.
            const std::lock_guard lock(seen);
            const QCursor* cursor = QGuiApplication::overrideCursor();
            during = cursor ? std::optional(cursor->shape()) : std::optional<Qt::CursorShape>();
        }
        aAnswer.mBody = aRequest.mPath == "/api/integration" ? kList : QByteArray("{}");
        return true;
    });
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    mCentral->EnableIntegration(QStringLiteral("R2"), false);
    const std::lock_guard lock(seen);
    ASSERT_EQ(Changes().size(), 1u);
    EXPECT_EQ(during, std::optional(Qt::WaitCursor));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor is given back";
}

// The keyboard on the notification step. Enter put a line break before the header, whose first
// line, empty, was stored while the editor still showed the header; Enter never pressed Next or OK,
// Tab never left the two editors and Alt+N typed an "n". The header is one line: Enter presses the
// window's default button, Tab moves on from both editors, and the header stored is the one shown.
class NotificationKeyboard : public WizardEndToEndTest {
protected:
    // Keys as the user presses them, to whatever has the keyboard.
    static void Press(Qt::Key aKey, Qt::KeyboardModifiers aModifiers = Qt::NoModifier) {
        if (QWidget* focused = QApplication::focusWidget())
            QTest::keyClick(focused, aKey, aModifiers);
        QApplication::processEvents();
    }
    static QString Focused() {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                           : QStringLiteral("nothing");
    }

    // On the notification step, with the keyboard only: Alt+N, a few words typed before the header,
    // Tab through both editors and out, back, then Enter. What the header editor showed before Enter,
    // the focus stops, and what went wrong.
    QString UseTheKeyboard(QString& aShown, QStringList& aStops) {
        auto* notification = dynamic_cast<TWizardStepClientNotificationFrame*>(mWizard->VisibleStepFrame());
        if (!notification)
            return QStringLiteral("no notification step");
        if (!QTest::qWaitForWindowActive(mWizard))
            return QStringLiteral("the wizard is not active");
        QTextEdit* header = notification->RichEdit_NotificationTemplateHeader;
        if (QApplication::focusWidget() != header)
            return QStringLiteral("the step starts on ") + Focused();
        const QString before = header->toPlainText();
        Press(Qt::Key_N, Qt::AltModifier);
        if (header->toPlainText() != before)
            return QStringLiteral("Alt+N typed into the header: ") + header->toPlainText();
        QTest::keyClicks(header, QStringLiteral("Hello "));
        for (int i = 0; i < 3; ++i) {
            Press(Qt::Key_Tab);
            aStops << Focused();
        }
        for (int i = 0; i < aStops.size(); ++i)
            Press(Qt::Key_Backtab, Qt::ShiftModifier);
        if (QApplication::focusWidget() != header)
            return QStringLiteral("Shift+Tab does not come back to the header but to ") + Focused();
        aShown = header->toPlainText();
        Press(Qt::Key_Return);
        return QString();
    }
};

TEST_F(NotificationKeyboard, AChangeOfTheNotificationStoresTheHeaderShownAndEnterPressesOK) {
    QString problem = QStringLiteral("not run");
    QString shown;
    QStringList stops;
    WhenShown([&] { problem = UseTheKeyboard(shown, stops); });
    mCentral->ConfigurationFormOpenWizardFormRecognition(
        QStringLiteral("R1"), eVoxidra2014CommunicationCommandReplicatorInfoUpdateClientNotification);
    ASSERT_EQ(problem, QString());
    EXPECT_EQ(stops, (QStringList{"RichEdit_NotificationTemplate", "Button_AddField", "Button_Next"}));
    EXPECT_EQ(shown, QStringLiteral("Hello Name"));
    EXPECT_EQ(mWizard->result(), QDialog::Accepted) << "Enter in the header presses OK";
    const auto changes = Changes();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].mBody.contains(
        R"x("NotificationTemplate":{"Header":"Hello $(Name)","Body":["Old line"]})x"))
        << changes[0].mBody.toStdString();
}

TEST_F(NotificationKeyboard, ANewIntegrationStoresTheHeaderShownAndEnterGoesNext) {
    QString problem = QStringLiteral("not run");
    QString shown;
    QStringList stops;
    QString stored;
    QString fieldsFocus;
    bool scriptsNext = false;
    WhenShown([&] {
        auto* application = dynamic_cast<TWizardStepApplicationFrame*>(mWizard->VisibleStepFrame());
        ASSERT_NE(application, nullptr);
        application->Button_CustomApplicationClick();
        auto* types = dynamic_cast<TWizardStepDataSourceTypeFrame*>(mWizard->VisibleStepFrame());
        ASSERT_NE(types, nullptr);
        // A type the cloud previews, also for a new integration.
        ASSERT_TRUE(ChooseListedType(*types, QStringLiteral("Voze")));
        mWizard->Button_Next->click();
        auto* page = dynamic_cast<TWizardStepDataSourceSettingsFrame*>(mWizard->VisibleStepFrame());
        ASSERT_NE(page, nullptr);
        page->findChild<QLineEdit*>(QStringLiteral("Edit_Domain"))
            ->setText(QStringLiteral("acme.voze.example"));
        mWizard->Button_Next->click();
        ASSERT_TRUE(WaitUntil([&] { return mWizard->VisibleStepFrame() != page; }))
            << page->StateText().toStdString();
        for (int step = 0; step < 4; ++step) {
            if (dynamic_cast<TWizardStepClientNotificationFrame*>(mWizard->VisibleStepFrame()))
                break;
            if (auto* fields = dynamic_cast<TWizardStepDataSourceFieldsFrame*>(mWizard->VisibleStepFrame())) {
                // The fields step starts in its first input, as the others do; it started on Back.
                fieldsFocus = Focused();
                for (int column = 0; fields->NameEdit(column); ++column)
                    if (fields->NameEdit(column)->text() == u"Phone")
                        fields->TypeBox(column)->setCurrentIndex(
                            eVoxidra2014CommunicationDatasourceFieldTypePhoneNumber);
            }
            if (auto* options = dynamic_cast<TWizardStepDataSourceOptionsFrame*>(mWizard->VisibleStepFrame()))
                options->Edit_CountryCode->setText(QStringLiteral("31"));
            mWizard->Button_Next->click();
        }
        problem = UseTheKeyboard(shown, stops);
        scriptsNext = dynamic_cast<TWizardStepScriptsFrame*>(mWizard->VisibleStepFrame()) != nullptr;
        stored = mWizard->CurrentSettings().NotificationTemplate.Header;
    });
    mCentral->ConfigurationFormOpenWizardFormRecognition(
        QString(), eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
    EXPECT_EQ(fieldsFocus, QStringLiteral("Edit_FieldName0"));
    ASSERT_EQ(problem, QString()) << mErrors.join(u'\n').toStdString();
    EXPECT_EQ(stops, (QStringList{"RichEdit_NotificationTemplate", "Button_AddField", "Button_Back"}));
    EXPECT_TRUE(scriptsNext) << "Enter in the header goes Next";
    EXPECT_EQ(shown, QStringLiteral("Hello Incoming call"));
    EXPECT_EQ(stored, shown) << "the header stored is the one the editor showed";
}

// Changing an integration runs through the options step with what the integration holds: the codes,
// the interval and the cloud synchronisation come back as they were stored, and so does any other
// number setting, instead of this computer's codes and the step's defaults.
TEST_F(WizardEndToEndTest, ChangingAnIntegrationKeepsItsStoredNumberOptions) {
    QString shown = QStringLiteral("no options step");
    WhenShown([&] {
        ASSERT_NO_FATAL_FAILURE(NextFromTheSettingsPage());
        for (int step = 0; step < 10 && mWizard->isVisible(); ++step) {
            if (auto* options = dynamic_cast<TWizardStepDataSourceOptionsFrame*>(mWizard->VisibleStepFrame()))
                shown = options->Edit_AreaCode->text() + QLatin1Char(' ') +
                        options->Edit_CountryCode->text() + QLatin1Char(' ') +
                        options->ComboBox_Synchronization->currentText() + QLatin1Char(' ') +
                        (options->CheckBox_CloudSync->isChecked() ? QStringLiteral("cloud")
                                                                  : QStringLiteral("here"));
            // The integration has no script; the user goes on without one.
            if (auto* scripts = dynamic_cast<TWizardStepScriptsFrame*>(mWizard->VisibleStepFrame());
                scripts && !mWizard->Button_Next->isEnabled())
                scripts->Button_Skip->click();
            else
                mWizard->Button_Next->click();
        }
    });
    mCentral->ConfigurationFormOpenWizardFormRecognition(
        QStringLiteral("R2"), eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
    EXPECT_EQ(shown, QStringLiteral("591 998 Automatic synchronization every week cloud"));
    const auto body = TheOnePutBody();
    ASSERT_TRUE(body);
    const auto text = [&](const char16_t* aName) { return SentMember(*body, aName); };
    EXPECT_EQ(text(u"NumberSettings"),
              QStringLiteral(R"({"AreaCode":"591","CountryCode":"998","SetByTheService":"kept"})"));
    EXPECT_EQ(text(u"AutoUpdateFlags"), QStringLiteral(R"("week")"));
}

// Next to the options, Back to the fields and a column's type changed: the options came up as "Only
// synchronize manually" without the codes, the notification without its header and the scripts step
// without the script, and the whole change stored that. The steps made again show what is stored.
TEST_F(WizardEndToEndTest, AColumnTypeChangedAfterBackKeepsWhatTheChangeDidNotTouch) {
    QStringList shown;
    WhenShown([&] {
        ASSERT_NO_FATAL_FAILURE(NextFromTheSettingsPage());
        auto* fields = dynamic_cast<TWizardStepDataSourceFieldsFrame*>(mWizard->VisibleStepFrame());
        ASSERT_NE(fields, nullptr);
        mWizard->Button_Next->click();
        ASSERT_NE(dynamic_cast<TWizardStepDataSourceOptionsFrame*>(mWizard->VisibleStepFrame()), nullptr);
        mWizard->Button_Back->click();
        ASSERT_EQ(mWizard->VisibleStepFrame(), fields);
        int company = -1;
        for (int i = 0; fields->NameEdit(i); ++i)
            if (fields->NameEdit(i)->text() == QLatin1String("Company"))
                company = i;
        ASSERT_GE(company, 0);
        fields->TypeBox(company)->setCurrentText(QStringLiteral("Name"));
        mWizard->Button_Next->click();
        auto* options = dynamic_cast<TWizardStepDataSourceOptionsFrame*>(mWizard->VisibleStepFrame());
        ASSERT_NE(options, nullptr);
        shown << options->Edit_AreaCode->text() + u' ' + options->Edit_CountryCode->text() + u' ' +
                     options->ComboBox_Synchronization->currentText();
        mWizard->Button_Next->click();
        auto* notification = dynamic_cast<TWizardStepClientNotificationFrame*>(mWizard->VisibleStepFrame());
        ASSERT_NE(notification, nullptr);
        shown << notification->RichEdit_NotificationTemplateHeader->toPlainText();
        mWizard->Button_Next->click();
        auto* scripts = dynamic_cast<TWizardStepScriptsFrame*>(mWizard->VisibleStepFrame());
        ASSERT_NE(scripts, nullptr);
        shown << QString::number(scripts->Scripts().size()) + QStringLiteral(" script");
        mWizard->Button_Next->click();
        ASSERT_EQ(mWizard->Button_Next->text(), QStringLiteral("Finish"));
        mWizard->Button_Next->click();
    });
    mCentral->ConfigurationFormOpenWizardFormRecognition(
        QStringLiteral("R3"), eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
    EXPECT_EQ(shown, (QStringList{"20 31 Automatic synchronization every day", "Incoming call", "1 script"}));
    const auto body = TheOnePutBody();
    ASSERT_TRUE(body);
    const auto text = [&](const char16_t* aName) { return SentMember(*body, aName); };
    EXPECT_EQ(text(u"AutoUpdateFlags"), QStringLiteral(R"("day")"));
    EXPECT_EQ(text(u"NumberSettings"), QStringLiteral(R"({"AreaCode":"20","CountryCode":"31"})"));
    EXPECT_EQ(text(u"NotificationTemplate"), QStringLiteral(R"({"Header":"Incoming call","Body":["Call"]})"));
    EXPECT_EQ(text(u"WizardSettings"), QStringLiteral(R"({"xmlfile":"Trengo desk.xml"})"));
    const TJsonValue* sentScripts = body->member(u"IntegrationSettings")->member(u"Scripts");
    ASSERT_TRUE(sentScripts && sentScripts->size() == 1) << text(u"Scripts").toStdString();
    EXPECT_EQ(sentScripts->at(0).member(u"WebPage")->text(),
              QStringLiteral("https://crm.example/?n=$(Name)"));
    EXPECT_TRUE(text(u"DatasourceFields")
                    .contains(QStringLiteral(
                        R"({"FieldLabel":"Company","Identifier":"company","FieldType":"Name"})")))
        << text(u"DatasourceFields").toStdString();
}

// With the cloud gone, Finish used to show its error and close the wizard: everything entered was
// lost. Now the wizard stays on its last step, and the same Finish stores it once the cloud is back.
TEST_F(WizardEndToEndTest, AFailedSaveKeepsTheWizardUntilTheCloudAnswers) {
    struct TCase {
        const char* mName;
        QString mReplicatorId;
        TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum mKind;
        std::function<void()> mFillIn; // leaves the wizard on its last step
        QByteArray mMethod;
        QByteArray mSent;
    };
    const TCase cases[] = {
        {"new integration", QString(), eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll,
         [this] {
             auto* application = dynamic_cast<TWizardStepApplicationFrame*>(mWizard->VisibleStepFrame());
             ASSERT_NE(application, nullptr);
             const auto items = application->ListView_Applications->findItems(
                 QStringLiteral("Quayside Phone Book"), Qt::MatchExactly);
             ASSERT_EQ(items.size(), 1);
             application->ListView_Applications->setCurrentItem(items.first());
             application->ListView_ApplicationsClick(items.first());
             mWizard->Button_Next->click();
             auto* scripts = dynamic_cast<TWizardStepScriptsFrame*>(mWizard->VisibleStepFrame());
             ASSERT_NE(scripts, nullptr);
             scripts->Button_Skip->click();
             ASSERT_EQ(mWizard->Button_Next->text(), QStringLiteral("Finish"));
         },
         "POST", "DefaultScripts"},
        {"notification change", QStringLiteral("R1"),
         eVoxidra2014CommunicationCommandReplicatorInfoUpdateClientNotification,
         [this] {
             auto* notification =
                 dynamic_cast<TWizardStepClientNotificationFrame*>(mWizard->VisibleStepFrame());
             ASSERT_NE(notification, nullptr);
             QTextCursor start(notification->RichEdit_NotificationTemplateHeader->document());
             notification->RichEdit_NotificationTemplateHeader->setTextCursor(start);
             notification->RichEdit_NotificationTemplateHeader->insertPlainText(QStringLiteral("Call from "));
             ASSERT_EQ(mWizard->Button_Next->text(), QStringLiteral("OK"));
         },
         "PUT", R"x("Header":"Call from $(Name)")x"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        mErrors.clear();
        mCloud.ClearRequests();
        WhenShown([&] {
            ASSERT_NO_FATAL_FAILURE(c.mFillIn());
            TWizardStepFrame* last = mWizard->VisibleStepFrame();
            const uint16_t port = mCloud.Port();
            mCloud.Stop();
            mWizard->Button_Next->click();
            ASSERT_EQ(mErrors.size(), 1);
            EXPECT_TRUE(mErrors[0].startsWith(QLatin1String("Unable to save the recognition\n")))
                << mErrors[0].toStdString();
            EXPECT_EQ(mErrors[0],
                      QStringLiteral("Unable to save the recognition\nThe server could not be reached"));
            EXPECT_TRUE(mWizard->isVisible()) << "the wizard stays open";
            EXPECT_EQ(mWizard->VisibleStepFrame(), last) << "on the step the user finished on";
            EXPECT_TRUE(mWizard->Button_Next->isEnabled());

            ASSERT_TRUE(mCloud.Start(port));
            mWizard->Button_Next->click();
            EXPECT_FALSE(mWizard->isVisible()) << "stored at the second try";
        });
        mCentral->ConfigurationFormOpenWizardFormRecognition(c.mReplicatorId, c.mKind);
        EXPECT_EQ(mWizard->result(), QDialog::Accepted);
        EXPECT_EQ(mErrors.size(), 1) << mErrors.join(QLatin1Char('\n')).toStdString();
        const auto changes = Changes();
        ASSERT_EQ(changes.size(), 1u) << "only the second try reached the cloud";
        EXPECT_EQ(changes[0].mMethod, c.mMethod);
        EXPECT_TRUE(changes[0].mBody.contains(c.mSent)) << changes[0].mBody.toStdString();
    }
}

} // namespace
