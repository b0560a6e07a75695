// A user picks a plain connector in the real wizard, the preview comes from the fake cloud or the fake
// local service, and the integration is stored in the fake cloud.

#include "ChooseListedType.h"
#include "EventLoopWait.h"
#include "SignedInProgram.h"
#include "Unit_VoxidraConfiguration2014DatasourcePool.h"
#include "Unit_WizardStepApplicationFrame.h"
#include "Unit_WizardStepDataSourceFieldsFrame.h"
#include "Unit_WizardStepDataSourceOptionsFrame.h"
#include "Unit_WizardStepDataSourceSettingsFrame.h"
#include "Unit_WizardStepDataSourceTypeFrame.h"

#include "FakeLocalService.h"
#include "QuietPageServices.h"
#include "Unit_FakeCloudDemoTenant.h"
#include "Unit_FakeLocalServiceProtocol.h"

#include "QtPrinters.h"

#include "pipes/Unit_PipePartnerPolicy.h"
#include "json/Unit_JsonValue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The test process stands in for the signed local service.
class TThisProcessOnly : public IPipePartnerPolicy {
public:
    QString CheckPartner(qint64 aProcessId, uid_t aUserId, const QString&) const override {
        return aProcessId == ::getpid() && aUserId == ::getuid() ? QString() : QStringLiteral("not the test");
    }
};

constexpr int kTextFilePoolIndex = 106;

class PlainConnectorEndToEnd : public SignedInProgramTest {
protected:
    void SetUp() override {
        InstallDemoTenant(mCloud, mTenant);
        ASSERT_NO_FATAL_FAILURE(StartCloud());
        // The file and folder dialogs answer what the test chose.
        mEnvironment.mCreateDatasourcePool = [this] {
            TDatasourcePageServices services = QuietPageServices();
            services.mDialogs.mOpenFile = [this](QWidget*, const QString&) { return mChosenPath; };
            services.mDialogs.mChooseFolder = [this](QWidget*) { return mChosenPath; };
            return std::make_unique<TVoxidraConfiguration2014DatasourcePool>(std::move(services));
        };
        mEnvironment.mPipePartnerPolicy = std::make_shared<TThisProcessOnly>();
        mService.SetToolSocketPath(ToolSocket());
        mService.SetOnMessage(
            [this](const TFakeLocalService::TReceived& aMessage) { mConversation.Handle(aMessage); });
        ASSERT_TRUE(mService.Start());
        mSettings.mServiceSocketPath = mService.SocketPath();
        UseRealWizard(mHome.filePath(QStringLiteral("applications")));
        ASSERT_NO_FATAL_FAILURE(SignIn());
        ASSERT_NE(mWizard, nullptr);
        mWizard->SetOnConfirm([](const QString&, TQuestionKind) { return true; });
        // The service has the session's key before the wizard asks it anything.
        ASSERT_TRUE(WaitUntil([this] { return !mConversation.SessionKey().isEmpty(); }));
    }

    void TearDown() override {
        mCentral.reset();
        mService.Stop();
    }

    template <class T>
    T* Visible() const {
        return dynamic_cast<T*>(mWizard->VisibleStepFrame());
    }

    using TTyped = std::vector<std::pair<const char*, const char*>>;

    // From inside the wizard's modal loop, as a user would: a custom configuration, the type with this
    // header and the typed settings; the settings page, or none with what went wrong in aProblem.
    TWizardStepDataSourceSettingsFrame* TypeSettings(const QString& aHeader, const TTyped& aTyped,
                                                     QString& aProblem) {
        auto* page = OpenSettings(aHeader, aTyped, aProblem);
        if (!page)
            return nullptr;
        aProblem = QStringLiteral("the settings page is not ready");
        if (!mWizard->Button_Next->isEnabled())
            return nullptr;
        aProblem.clear();
        return page;
    }

    // The same without asking the page to be ready: the settings page with aTyped typed in.
    TWizardStepDataSourceSettingsFrame* OpenSettings(const QString& aHeader, const TTyped& aTyped,
                                                     QString& aProblem) {
        auto* application = Visible<TWizardStepApplicationFrame>();
        aProblem = QStringLiteral("no application step");
        if (!application)
            return nullptr;
        application->Button_CustomApplicationClick();
        auto* types = Visible<TWizardStepDataSourceTypeFrame>();
        aProblem = QStringLiteral("no type step");
        if (!types)
            return nullptr;
        aProblem = QStringLiteral("the type is not listed");
        if (!ChooseListedType(*types, aHeader))
            return nullptr;
        mWizard->Button_NextClick();
        auto* page = Visible<TWizardStepDataSourceSettingsFrame>();
        aProblem = QStringLiteral("no settings page");
        if (!page)
            return nullptr;
        for (const auto& [name, text] : aTyped)
            page->findChild<QLineEdit*>(QString::fromLatin1(name))->setText(QString::fromLatin1(text));
        aProblem.clear();
        return page;
    }

    // Kinabase's "Get available collections" on aPage; the collections the page then offers, or what
    // it shows instead.
    QString AskForCollections(TWizardStepDataSourceSettingsFrame& aPage) {
        auto* button = aPage.findChild<QPushButton*>(QStringLiteral("Button_GetAvailableCollections"));
        auto* collections = aPage.findChild<QComboBox*>(QStringLiteral("ComboBox_Collections"));
        if (!button || !collections)
            return QStringLiteral("not the Kinabase page");
        if (!button->isEnabled())
            return QStringLiteral("the button waits for the app id and secret");
        button->click();
        if (!WaitUntil([&] { return aPage.State() == eDataSourceSettingsFrameStateIdle; }))
            return QStringLiteral("no answer");
        QStringList offered;
        for (int i = 0; i < collections->count(); ++i)
            offered << collections->itemText(i);
        return offered.isEmpty() ? aPage.StateText() : offered.join(QLatin1Char('|'));
    }

    // The settings typed as in TypeSettings, then Next until the wizard is finished. Returns what
    // went wrong.
    QString Drive(const QString& aHeader, const TTyped& aTyped) {
        QString problem;
        auto* page = TypeSettings(aHeader, aTyped, problem);
        if (!page)
            return problem;
        mWizard->Button_NextClick();
        // The page moves the wizard on by itself once the preview has come.
        if (!WaitUntil([&] { return Visible<TWizardStepDataSourceSettingsFrame>() == nullptr; }))
            return QStringLiteral("no preview: ") + page->StateText();
        mPreviewState = page->StateText();
        for (int step = 0; step < 10 && mWizard->isVisible(); ++step) {
            // The preview calls its number column "phone", which is no field type: the user maps it.
            if (auto* fields = Visible<TWizardStepDataSourceFieldsFrame>())
                for (int column = 0; fields->NameEdit(column); ++column)
                    if (fields->NameEdit(column)->text() == u"Phone")
                        fields->TypeBox(column)->setCurrentIndex(
                            eVoxidra2014CommunicationDatasourceFieldTypePhoneNumber);
            mWizard->Button_NextClick();
            QCoreApplication::processEvents();
        }
        return mWizard->isVisible() ? QStringLiteral("the wizard did not finish") : QString();
    }

    // The integration of that type in the list the cloud answers, as text.
    QString StoredIntegration(const QString& aType) const {
        for (const auto& request : mCloud.Requests())
            if (request.mPath == "/api/integration" && request.mMethod == "POST")
                if (const auto body = ParseJson(QString::fromUtf8(request.mBody)))
                    if (const TJsonValue* settings = body->member(u"IntegrationSettings"))
                        if (settings->member(u"DatasourceType") &&
                            settings->member(u"DatasourceType")->text() == aType)
                            return settings->toText();
        return QString();
    }

    TFakeCloudDemoTenant mTenant;
    QString mChosenPath;
    TFakeLocalService mService{mHome.filePath(QStringLiteral("zolt.sock"))};
    TFakeLocalServiceProtocol mConversation{mService, QStringLiteral("Tavrin"), ToolSocket()};
    QString mPreviewState;
};

TEST_F(PlainConnectorEndToEnd, ALiveSearchConnectorIsPreviewedInTheCloudAndStored) {
    QString problem = QStringLiteral("not run");
    WhenShown([&] {
        problem = Drive(QStringLiteral("Forth"),
                        {{"Edit_ClientId", "forth-client"}, {"Edit_ClientSecret", "s3cret"}});
    });
    mCentral->ConfigurationFormOpenWizardFormRecognition(
        QString(), eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
    ASSERT_EQ(problem, QString()) << mErrors.join(u'\n').toStdString();
    EXPECT_EQ(mPreviewState, QStringLiteral("Data read successfully"));
    bool asked = false;
    for (const auto& request : mCloud.Requests())
        asked = asked || request.mPath == "/api/datasourcedata";
    EXPECT_TRUE(asked) << "live search is previewed in the cloud";
    const QString stored = StoredIntegration(QStringLiteral("Forth LIVE"));
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_TRUE(stored.contains(QStringLiteral(R"("ClientID":"forth-client")"))) << stored.toStdString();
    // The new integration is listed.
    bool listed = false;
    for (const auto& record : mWindow.mModel->Integrations())
        listed = listed || record.DatasourceType == u"Forth LIVE";
    EXPECT_TRUE(listed);
}

TEST_F(PlainConnectorEndToEnd, AConnectorWithoutCloudSynchronisationIsPreviewedByTheLocalService) {
    QString problem = QStringLiteral("not run");
    WhenShown([&] {
        problem = Drive(QStringLiteral("AssistPlanner"), {{"Edit_ClientId", "assist-client"},
                                                          {"Edit_ClientSecret", "assist-secret"},
                                                          {"Edit_TokenDomain", "token.assistplanner.example"},
                                                          {"Edit_ApiDomain", "api.assistplanner.example"}});
    });
    mCentral->ConfigurationFormOpenWizardFormRecognition(
        QString(), eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
    ASSERT_EQ(problem, QString()) << mErrors.join(u'\n').toStdString();
    bool asked = false;
    for (const auto& message : mService.Received())
        asked = asked || (message.Deciphered.contains(QLatin1String("\"WizardGetData\"")) &&
                          message.Deciphered.contains(QLatin1String(R"("ClientSecret":"assist-secret")")));
    EXPECT_TRUE(asked) << "the typed settings reach the service";
    for (const auto& request : mCloud.Requests())
        EXPECT_NE(request.mPath, "/api/datasourcedata");
    const QString stored = StoredIntegration(QStringLiteral("AssistPlanner"));
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_TRUE(stored.contains(QStringLiteral(R"("TokenDomain":"token.assistplanner.example")")))
        << stored.toStdString();
}

// The list a page asks for (Kinabase's collections) is the vendor's answer for the settings typed on the
// page: they reach the local service for a new integration, and the cloud once the integration is
// synchronised there; settings that open no account get the vendor's refusal on the page.
TEST_F(PlainConnectorEndToEnd, AnInformationRequestCarriesTheTypedSettingsOnEitherRoute) {
    const QString offered = QStringLiteral("Contacts (2 items)|Companies (1 items)");
    QString problem = QStringLiteral("not run");
    QStringList answers;
    WhenShown([&] {
        auto* page =
            OpenSettings(QStringLiteral("Kinabase"),
                         {{"Edit_AppId", "kinabase-app"}, {"Edit_Secret", "kinabase-s3cret"}}, problem);
        if (page) {
            answers << AskForCollections(*page);
            page->findChild<QLineEdit*>(QStringLiteral("Edit_Secret"))
                ->setText(QStringLiteral("kinabase-secret"));
            answers << AskForCollections(*page);
            // With a collection chosen the integration is made, synchronised in the cloud.
            mWizard->Button_NextClick();
            if (!WaitUntil([&] { return Visible<TWizardStepDataSourceSettingsFrame>() == nullptr; }))
                problem = QStringLiteral("no preview: ") + page->StateText();
            for (int step = 0; step < 10 && mWizard->isVisible(); ++step) {
                if (auto* fields = Visible<TWizardStepDataSourceFieldsFrame>())
                    for (int column = 0; fields->NameEdit(column); ++column)
                        if (fields->NameEdit(column)->text() == u"Phone")
                            fields->TypeBox(column)->setCurrentIndex(
                                eVoxidra2014CommunicationDatasourceFieldTypePhoneNumber);
                if (auto* options = Visible<TWizardStepDataSourceOptionsFrame>())
                    options->CheckBox_CloudSync->setChecked(true);
                mWizard->Button_NextClick();
                QCoreApplication::processEvents();
            }
        }
    });
    mCentral->ConfigurationFormOpenWizardFormRecognition(
        QString(), eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
    ASSERT_EQ(problem, QString()) << mErrors.join(u'\n').toStdString();
    ASSERT_EQ(answers.size(), 2);
    EXPECT_TRUE(answers[0].contains(QLatin1String("Secret \"kinabase-s3cret\" is not valid")))
        << answers[0].toStdString();
    EXPECT_EQ(answers[1], offered);
    QStringList asked;
    for (const auto& message : mService.Received())
        if (message.Deciphered.contains(QLatin1String("\"WizardGetInfo\"")))
            asked << message.Deciphered;
    ASSERT_EQ(asked.size(), 2) << asked.join(u'\n').toStdString();
    for (const char* part :
         {R"("AppID":"kinabase-app")", R"("Secret":"kinabase-secret")", R"("Resource":"Collections")"})
        EXPECT_TRUE(asked[1].contains(QLatin1String(part))) << part << "\n" << asked[1].toStdString();
    for (const auto& request : mCloud.Requests())
        EXPECT_NE(request.mPath, "/api/datasourceinfo")
            << "a new integration is not synchronised in the cloud";

    // The stored integration, changed: the page shows the stored settings and asks the cloud with them.
    QString id;
    for (const auto& record : mWindow.mModel->Integrations())
        if (record.DatasourceType == u"Kinabase" && record.CloudSync)
            id = record.ReplicatorId;
    ASSERT_FALSE(id.isEmpty()) << StoredIntegration(QStringLiteral("Kinabase")).toStdString();
    mService.ClearReceived();
    mCloud.ClearRequests();
    answers.clear();
    problem = QStringLiteral("not run");
    QTimer::singleShot(0, [&] {
        if (auto* page = Visible<TWizardStepDataSourceSettingsFrame>()) {
            problem.clear();
            answers << AskForCollections(*page);
        }
        mWizard->done(0);
    });
    mCentral->ConfigurationFormOpenWizardFormRecognition(
        id, eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
    ASSERT_EQ(problem, QString());
    EXPECT_EQ(answers, QStringList{offered});
    QStringList bodies;
    for (const auto& request : mCloud.Requests())
        if (request.mPath == "/api/datasourceinfo")
            bodies << QString::fromUtf8(request.mBody);
    ASSERT_EQ(bodies.size(), 1);
    for (const char* part : {R"("DatasourceType":"Kinabase")", R"("AppID":"kinabase-app")",
                             R"("Secret":"kinabase-secret")", R"("Info":"Collections")"})
        EXPECT_TRUE(bodies[0].contains(QLatin1String(part))) << part << "\n" << bodies[0].toStdString();
    for (const auto& message : mService.Received())
        EXPECT_FALSE(message.Deciphered.contains(QLatin1String("\"WizardGetInfo\"")));
}

// The fakes refuse settings that open no account, as the vendors behind the service do: what the user
// typed is what is checked, on the cloud's route and on the local service's.
TEST_F(PlainConnectorEndToEnd, SettingsThatOpenNoAccountGetTheServicesErrorOnEitherRoute) {
    struct Case {
        const char* header;
        TTyped typed;
        const char* refused;
    };
    const Case cases[] = {
        {"Forth", {{"Edit_ClientId", "forth-client"}, {"Edit_ClientSecret", "s3cret "}}, "ClientSecret"},
        {"Forth", {{"Edit_ClientId", "another-client"}, {"Edit_ClientSecret", "s3cret"}}, "ClientID"},
        {"AssistPlanner",
         {{"Edit_ClientId", "assist-client"},
          {"Edit_ClientSecret", "assist-secret"},
          {"Edit_TokenDomain", "token.assistplanner.example"},
          {"Edit_ApiDomain", "api.elsewhere.example"}},
         "ApiDomain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        QString problem = QStringLiteral("not run");
        QString state;
        QTimer::singleShot(0, [&] {
            auto* page = TypeSettings(QString::fromLatin1(c.header), c.typed, problem);
            if (page) {
                mWizard->Button_NextClick();
                // The answer arrives and the page stays, with the service's reason.
                WaitUntil([&] { return page->State() == eDataSourceSettingsFrameStateIdle; });
                state = page->StateText();
                if (Visible<TWizardStepDataSourceSettingsFrame>() != page)
                    problem = QStringLiteral("the wizard moved on from refused settings");
            }
            mWizard->done(0);
        });
        mCentral->ConfigurationFormOpenWizardFormRecognition(
            QString(), eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
        EXPECT_EQ(problem, QString());
        EXPECT_TRUE(state.contains(QLatin1String(c.refused))) << state.toStdString();
    }
    EXPECT_TRUE(StoredIntegration(QStringLiteral("Forth LIVE")).isEmpty());
    EXPECT_TRUE(StoredIntegration(QStringLiteral("AssistPlanner")).isEmpty());
}

// The cloud stores the new integration and closes the connection before its answer. libcurl sent the
// POST again on a fresh connection by itself, and a Finish after the error stored one more: each copy
// synchronised and popped up on its own.
class LostCreateAnswerEndToEnd : public PlainConnectorEndToEnd {
protected:
    LostCreateAnswerEndToEnd() { mTenant.mCreatesStoredUnanswered = 1; }
};

TEST_F(LostCreateAnswerEndToEnd, ACreateStoredWithoutAnAnswerIsStoredOnce) {
    QString problem = QStringLiteral("not run");
    WhenShown([&] {
        // Drive presses Finish again for as long as the wizard stays open.
        problem = Drive(QStringLiteral("Forth"),
                        {{"Edit_ClientId", "forth-client"}, {"Edit_ClientSecret", "s3cret"}});
    });
    mCentral->ConfigurationFormOpenWizardFormRecognition(
        QString(), eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
    EXPECT_EQ(problem, QString()) << mErrors.join(u'\n').toStdString();
    EXPECT_TRUE(mErrors.isEmpty()) << "a stored integration is saved: " << mErrors.join(u'\n').toStdString();
    size_t posts = 0;
    for (const auto& request : mCloud.Requests())
        posts += request.mPath == "/api/integration" && request.mMethod == "POST";
    EXPECT_EQ(posts, 1u) << "the POST went out once";
    mCentral->ConfigurationFormLumedraReset();
    int stored = 0;
    for (const auto& record : mWindow.mModel->Integrations())
        stored += record.DatasourceType == u"Forth LIVE";
    EXPECT_EQ(stored, 1) << "one integration in the cloud";
}

// The local service's answer to a preview of large values was over what the tool's socket takes in one
// message: the socket refused it unread, and the page stayed on "Checking file" for ever. The page now
// ends with the reason in words, stays for another choice, and a smaller file is read and moves the
// wizard on. The socket's limit is lowered to keep the file small.
class OversizedAnswerEndToEnd : public PlainConnectorEndToEnd {
protected:
    OversizedAnswerEndToEnd() { mEnvironment.mPipeMessageSizeLimit = 256 * 1024; }
};

TEST_F(OversizedAnswerEndToEnd, APreviewWhoseAnswerIsOverTheSocketsLimitEndsOnThePageWithAReason) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    // Four notes of a thousand characters on each of 50 rows: far less than the service may send.
    QByteArray large = "Name;Note1;Note2;Note3\n";
    for (int row = 0; row < 50; ++row) {
        large += "Contact " + QByteArray::number(row);
        for (int note = 0; note < 3; ++note)
            large += ';' + QByteArray(1000, char('a' + note));
        large += '\n';
    }
    const QString largePath = data.filePath(QStringLiteral("notes.csv"));
    const QString smallPath = data.filePath(QStringLiteral("customers.csv"));
    for (const auto& [path, text] :
         {std::pair{largePath, large}, std::pair{smallPath, QByteArray("Name;Phone\nAcme;0201234567\n")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
    }
    QString problem = QStringLiteral("not run");
    QString refused;
    WhenShown([&] {
        problem.clear();
        auto* application = Visible<TWizardStepApplicationFrame>();
        if (!application) {
            problem = QStringLiteral("no application step");
        } else {
            application->Button_CustomApplicationClick();
            if (auto* types = Visible<TWizardStepDataSourceTypeFrame>())
                types->BaseMethodClick(kTextFilePoolIndex);
            auto* page = Visible<TWizardStepDataSourceSettingsFrame>();
            auto* choose =
                page ? page->findChild<QPushButton*>(QStringLiteral("Button_ChooseFile")) : nullptr;
            if (!choose) {
                problem = QStringLiteral("no text file page");
            } else {
                mChosenPath = largePath;
                // Choosing the file starts the read.
                choose->click();
                if (page->State() != eDataSourceSettingsFrameStateWaitingForData)
                    problem = QStringLiteral("no read started: ") + page->StateText();
                else if (!WaitUntil([&] { return page->State() == eDataSourceSettingsFrameStateIdle; }))
                    problem = QStringLiteral("the page still waits: ") + page->StateText();
                else if (Visible<TWizardStepDataSourceSettingsFrame>() != page)
                    problem = QStringLiteral("the wizard moved on without a preview");
                refused = page->StateText();
                mChosenPath = smallPath;
                if (problem.isEmpty()) {
                    choose->click();
                    if (!WaitUntil([&] { return Visible<TWizardStepDataSourceSettingsFrame>() == nullptr; }))
                        problem = QStringLiteral("no preview of the smaller file: ") + page->StateText();
                }
            }
        }
        mWizard->done(0);
    });
    mCentral->ConfigurationFormOpenWizardFormRecognition(
        QString(), eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
    EXPECT_EQ(problem, QString());
    EXPECT_EQ(refused, QStringLiteral("An error occurred while executing this request: The answer of the "
                                      "Caller Lookup Service was too large to receive (more than 256 KiB)"));
}

// The user's new web-page script, as the script wizard hands it over after OK.
class TWebPageScriptWizard : public IScriptWizardPort {
public:
    void ApplyStaticLanguage() override {}
    bool CreateScript() override { return true; }
    bool CreateScript(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray&,
                      const TVoxidra2014CommunicationIdentifierValueRecordArray&) override {
        return true;
    }
    bool UpdateScript(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray&,
                      const TVoxidra2014CommunicationIdentifierValueRecordArray&,
                      const TVoxidra2014CommunicationReplicatorScriptRecord&, bool) override {
        return true;
    }
    TVoxidra2014CommunicationReplicatorScriptRecord GetScriptRecord() const override {
        TVoxidra2014CommunicationReplicatorScriptRecord script;
        InitReplicatorScriptRecord(script);
        script.Name = QStringLiteral("Web search");
        script.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage;
        script.WebPage = QStringLiteral("https://search.example/?q=$(Caller number)");
        return script;
    }
};

// The cloud stores the new integration, its answer is lost and the list it is then looked for in is
// refused for a moment: the tool cannot tell whether it was saved, and the user cancels the wizard.
class LostCreateUnreadableListEndToEnd : public PlainConnectorEndToEnd {
protected:
    LostCreateUnreadableListEndToEnd() {
        mTenant.mCreatesStoredUnanswered = 1;
        mTenant.mListsRefusedAfterUnansweredCreate = 1;
        mEnvironment.mCreateScriptWizard = [](QWidget*) { return std::make_unique<TWebPageScriptWizard>(); };
    }

    // A new Forth integration in a new wizard up to its last step, Finish pressed once, and the wizard
    // cancelled when it is still open; empty when it went so.
    QString FinishOnceThenCancel() {
        QString problem = QStringLiteral("not run");
        WhenShown([&] {
            auto* page =
                TypeSettings(QStringLiteral("Forth"),
                             {{"Edit_ClientId", "forth-client"}, {"Edit_ClientSecret", "s3cret"}}, problem);
            if (!page)
                return;
            mWizard->Button_NextClick();
            if (!WaitUntil([&] { return Visible<TWizardStepDataSourceSettingsFrame>() == nullptr; })) {
                problem = QStringLiteral("no preview: ") + page->StateText();
                return;
            }
            for (int step = 0; step < 10 && mWizard->Button_Next->text() != u"Finish"; ++step) {
                if (auto* fields = Visible<TWizardStepDataSourceFieldsFrame>())
                    for (int column = 0; fields->NameEdit(column); ++column)
                        if (fields->NameEdit(column)->text() == u"Phone")
                            fields->TypeBox(column)->setCurrentIndex(
                                eVoxidra2014CommunicationDatasourceFieldTypePhoneNumber);
                mWizard->Button_NextClick();
                QCoreApplication::processEvents();
            }
            if (mWizard->Button_Next->text() != u"Finish") {
                problem = QStringLiteral("no Finish");
                return;
            }
            mWizard->Button_NextClick();
            problem = mWizard->isVisible() ? QString() : QStringLiteral("the wizard closed");
        });
        mCentral->ConfigurationFormOpenWizardFormRecognition(
            QString(), eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
        return problem;
    }

    size_t Sent(const QByteArray& aMethod) const {
        size_t sent = 0;
        for (const auto& request : mCloud.Requests())
            sent += request.mPath == "/api/integration" && request.mMethod == aMethod;
        return sent;
    }
    std::vector<TVoxidra2014CommunicationEventReplicatorInfoRecord> Listed(const QString& aType) const {
        std::vector<TVoxidra2014CommunicationEventReplicatorInfoRecord> found;
        for (const auto& record : mWindow.mModel->Integrations())
            if (record.DatasourceType == aType)
                found.push_back(record);
        return found;
    }
};

// The first unlinked script after such a create was sent as a whole update onto the new integration:
// its name, type, fields, template and settings emptied, the script in their place, and no record of
// the unlinked scripts made.
TEST_F(LostCreateUnreadableListEndToEnd, TheFirstUnlinkedScriptAfterwardsLeavesTheNewIntegrationAlone) {
    mCentral->DeleteIntegration(QStringLiteral("DefaultScripts"));
    ASSERT_TRUE(mCentral->GetReplicatorInfoRecord(QStringLiteral("DefaultScripts")).ReplicatorId.isEmpty());
    ASSERT_EQ(FinishOnceThenCancel(), QString());
    ASSERT_EQ(mErrors.size(), 1) << mErrors.join(u'\n').toStdString();
    // The cloud answers again: the new integration is listed.
    mCentral->ConfigurationFormLumedraReset();
    const auto made = Listed(QStringLiteral("Forth LIVE"));
    ASSERT_EQ(made.size(), 1u);
    mCloud.ClearRequests();
    mErrors.clear();

    mCentral->ConfigurationFormOpenWizardFormScript(QStringLiteral("DefaultScripts"), -1);
    EXPECT_TRUE(mErrors.isEmpty()) << mErrors.join(u'\n').toStdString();
    EXPECT_EQ(Sent("PUT"), 0u) << "nothing goes onto the new integration";
    ASSERT_EQ(Sent("POST"), 1u);
    const auto scripts = mCentral->GetReplicatorInfoRecord(QStringLiteral("DefaultScripts"));
    ASSERT_EQ(scripts.Scripts.size(), 1u) << "the script is stored with the unlinked ones";
    EXPECT_EQ(scripts.Scripts[0].WebPage, QStringLiteral("https://search.example/?q=$(Caller number)"));
    const auto after = Listed(QStringLiteral("Forth LIVE"));
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].ReplicatorId, made[0].ReplicatorId);
    EXPECT_EQ(after[0].ApplicationName, made[0].ApplicationName);
    EXPECT_EQ(after[0].DatasourceFields.size(), made[0].DatasourceFields.size());
    EXPECT_TRUE(after[0].Scripts.empty());
    EXPECT_EQ(after[0].NotificationTemplate.Header, made[0].NotificationTemplate.Header);
    EXPECT_FALSE(after[0].ApplicationName.isEmpty());
}

// Told that it failed, the user cancelled and made the integration again in a new wizard, which
// started with the lost create forgotten: a second copy was stored.
TEST_F(LostCreateUnreadableListEndToEnd, MakingItAgainInANewWizardGivesOneIntegration) {
    ASSERT_EQ(FinishOnceThenCancel(), QString());
    ASSERT_EQ(mErrors.size(), 1) << mErrors.join(u'\n').toStdString();
    // Not the words of a refusal, which sent the user off to make it again.
    EXPECT_EQ(mErrors[0],
              QStringLiteral("The recognition may have been saved\nIts answer was lost and the list "
                             "could not be read; before it is saved again, the list is checked for it"));
    QString problem = QStringLiteral("not run");
    WhenShown([&] {
        problem = Drive(QStringLiteral("Forth"),
                        {{"Edit_ClientId", "forth-client"}, {"Edit_ClientSecret", "s3cret"}});
    });
    mCentral->ConfigurationFormOpenWizardFormRecognition(
        QString(), eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
    EXPECT_EQ(problem, QString()) << mErrors.join(u'\n').toStdString();
    EXPECT_EQ(mErrors.size(), 1) << "the second wizard saved: " << mErrors.join(u'\n').toStdString();
    EXPECT_EQ(Sent("POST"), 1u) << "the POST went out once";
    mCentral->ConfigurationFormLumedraReset();
    EXPECT_EQ(Listed(QStringLiteral("Forth LIVE")).size(), 1u) << "one integration in the cloud";
}

// Choosing the file or folder of a local source again on its settings page raised the page's clear,
// which emptied the template, the scripts and the fields the wizard had collected: Finish stored the
// integration with no scripts, a default template and every column a "Custom field" again.
TEST_F(PlainConnectorEndToEnd, ChoosingTheSourceAgainKeepsScriptsTemplateAndFieldTypes) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QByteArray csv = "Name;Phone;Company\nAcme;0201234567;Acme BV\n";
    const auto write = [](const QString& aPath, const QByteArray& aText) {
        QFile file(aPath);
        return file.open(QIODevice::WriteOnly) && file.write(aText) == aText.size();
    };
    ASSERT_TRUE(write(data.filePath(QStringLiteral("customers.csv")), csv));
    ASSERT_TRUE(QDir(data.path()).mkdir(QStringLiteral("export")));
    ASSERT_TRUE(write(data.filePath(QStringLiteral("export/contacts.csv")), csv));
    struct TCase {
        const char* mName;
        const char* mType;
        const char* mSetting;
        QString mPath;
        const char* mButton;
    };
    const TCase cases[] = {
        {"text file", "csv/text file", "filename", data.filePath(QStringLiteral("customers.csv")),
         "Button_ChooseFile"},
        {"export folder", "exquise exporter", "ExquiseFolder", data.filePath(QStringLiteral("export")),
         "Button_ChooseLocation"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        TVoxidra2014CommunicationCommandReplicatorInfoRecord command;
        InitCommandReplicatorInfoRecord(command);
        command.ApplicationName = QStringLiteral("Customers from ") + QLatin1String(c.mName);
        command.DatasourceType = QLatin1String(c.mType);
        command.DatasourceSettings = {{QLatin1String(c.mSetting), c.mPath}};
        command.DatasourceFields = {
            {QStringLiteral("Name"), QStringLiteral("Name"), QStringLiteral("Name"), {}, {}, false},
            {QStringLiteral("Tel"), QStringLiteral("Phone"), QStringLiteral("Phone number"), {}, {}, false},
            {QStringLiteral("Company"),
             QStringLiteral("Company"),
             QStringLiteral("Organization"),
             {},
             {},
             false},
            {QStringLiteral("Full"),
             {},
             QStringLiteral("Custom field"),
             QStringLiteral("$(Name) $(Company)"),
             {},
             false}};
        command.NotificationTemplate.Header = QStringLiteral("$(Name)");
        command.NotificationTemplate.Body = {QStringLiteral("$(Company)"),
                                             QStringLiteral("Call for $(Full)")};
        TVoxidra2014CommunicationReplicatorScriptRecord script;
        InitReplicatorScriptRecord(script);
        script.Name = QStringLiteral("Look up");
        script.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage;
        script.WebPage = QStringLiteral("https://crm.example/?q=$(Tel)");
        command.Scripts = {script};
        ASSERT_TRUE(mCentral->CreateIntegration(command));
        QString id;
        for (const auto& record : mWindow.mModel->Integrations())
            if (record.ApplicationName == command.ApplicationName)
                id = record.ReplicatorId;
        ASSERT_FALSE(id.isEmpty());
        mCloud.ClearRequests();

        mChosenPath = c.mPath;
        QString problem = QStringLiteral("not run");
        WhenShown([&] {
            auto* page = Visible<TWizardStepDataSourceSettingsFrame>();
            auto* choose = page ? page->findChild<QPushButton*>(QLatin1String(c.mButton)) : nullptr;
            if (!choose) {
                problem = QStringLiteral("no settings page with its choose button");
            } else {
                // The same file or folder again; the page reads it and moves on by itself.
                choose->click();
                if (!WaitUntil([&] { return Visible<TWizardStepDataSourceSettingsFrame>() == nullptr; })) {
                    problem = QStringLiteral("no preview: ") + page->StateText();
                } else {
                    for (int step = 0; step < 10 && mWizard->isVisible(); ++step) {
                        mWizard->Button_NextClick();
                        QCoreApplication::processEvents();
                    }
                    problem = mWizard->isVisible() ? QStringLiteral("the wizard did not finish") : QString();
                }
            }
        });
        mCentral->ConfigurationFormOpenWizardFormRecognition(
            id, eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
        ASSERT_EQ(problem, QString()) << mErrors.join(u'\n').toStdString();
        bool put = false;
        for (const auto& request : mCloud.Requests())
            put = put || (request.mPath == "/api/integration" && request.mMethod == "PUT");
        EXPECT_TRUE(put);

        const auto stored = mCentral->GetReplicatorInfoRecord(id);
        ASSERT_EQ(stored.Scripts.size(), 1u) << "the scripts stay";
        EXPECT_EQ(stored.Scripts[0].WebPage, script.WebPage);
        EXPECT_EQ(stored.NotificationTemplate.Header, command.NotificationTemplate.Header);
        EXPECT_EQ(stored.NotificationTemplate.Body, command.NotificationTemplate.Body);
        QStringList fields;
        for (const auto& field : stored.DatasourceFields)
            fields << field.FieldLabel + QLatin1Char('/') + field.Identifier + QLatin1Char('/') +
                          field.FieldType + QLatin1Char('/') + field.FieldDefinition;
        EXPECT_EQ(fields,
                  (QStringList{QStringLiteral("Name/Name/Name/"), QStringLiteral("Tel/Phone/Phone number/"),
                               QStringLiteral("Company/Company/Organization/"),
                               QStringLiteral("Full//Custom field/$(Name) $(Company)")}));
        EXPECT_TRUE(mErrors.isEmpty()) << mErrors.join(u'\n').toStdString();
    }
}

// A new integration's area code, country code and interval went back to this computer's and the
// step's defaults when the same file was chosen again on its page, while the template and the scripts
// stayed as the user made them.
TEST_F(PlainConnectorEndToEnd, ANewIntegrationsOptionsSurviveTheSameFileChosenAgain) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    mChosenPath = data.filePath(QStringLiteral("customers.csv"));
    {
        QFile file(mChosenPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Name;Phone;Company\nAcme;0201234567;Acme BV\n");
    }
    QString problem = QStringLiteral("not run");
    QStringList again;
    WhenShown([&] {
        auto* application = Visible<TWizardStepApplicationFrame>();
        if (!application) {
            problem = QStringLiteral("no application step");
            return;
        }
        application->Button_CustomApplicationClick();
        auto* types = Visible<TWizardStepDataSourceTypeFrame>();
        if (!types) {
            problem = QStringLiteral("no type step");
            return;
        }
        types->BaseMethodClick(106); // "Text file"
        const auto chooseAndRead = [&]() -> QString {
            auto* page = Visible<TWizardStepDataSourceSettingsFrame>();
            auto* choose =
                page ? page->findChild<QPushButton*>(QStringLiteral("Button_ChooseFile")) : nullptr;
            if (!choose)
                return QStringLiteral("no text file page");
            choose->click();
            if (!WaitUntil([&] { return Visible<TWizardStepDataSourceFieldsFrame>() != nullptr; }))
                return QStringLiteral("no preview: ") + page->StateText();
            auto* fields = Visible<TWizardStepDataSourceFieldsFrame>();
            for (int column = 0; fields->NameEdit(column); ++column)
                if (fields->NameEdit(column)->text() == u"Phone")
                    fields->TypeBox(column)->setCurrentIndex(
                        eVoxidra2014CommunicationDatasourceFieldTypePhoneNumber);
            mWizard->Button_NextClick();
            return Visible<TWizardStepDataSourceOptionsFrame>() ? QString()
                                                                : QStringLiteral("no options step");
        };
        if (problem = chooseAndRead(); !problem.isEmpty())
            return;
        auto* options = Visible<TWizardStepDataSourceOptionsFrame>();
        options->Edit_AreaCode->setText(QStringLiteral("10"));
        options->Edit_CountryCode->setText(QStringLiteral("44"));
        options->ComboBox_Synchronization->setCurrentIndex(1); // every hour
        mWizard->Button_NextClick();                           // the notification step
        while (!Visible<TWizardStepDataSourceSettingsFrame>() && mWizard->VisibleStep() > 0)
            mWizard->Button_BackClick();
        // The same file again: the page reads it anew and the steps after it are made again.
        if (problem = chooseAndRead(); !problem.isEmpty())
            return;
        options = Visible<TWizardStepDataSourceOptionsFrame>();
        again << options->Edit_AreaCode->text() << options->Edit_CountryCode->text()
              << options->ComboBox_Synchronization->currentText();
        for (int step = 0; step < 10 && mWizard->isVisible(); ++step) {
            mWizard->Button_NextClick();
            QCoreApplication::processEvents();
        }
        problem = mWizard->isVisible() ? QStringLiteral("the wizard did not finish") : QString();
    });
    mCentral->ConfigurationFormOpenWizardFormRecognition(
        QString(), eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
    ASSERT_EQ(problem, QString()) << mErrors.join(u'\n').toStdString();
    EXPECT_EQ(again, (QStringList{QStringLiteral("10"), QStringLiteral("44"),
                                  QStringLiteral("Automatic synchronization every hour")}));
    const QString stored = StoredIntegration(QStringLiteral("csv/text file"));
    EXPECT_TRUE(stored.contains(QStringLiteral(R"("NumberSettings":{"AreaCode":"10","CountryCode":"44"})")))
        << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral(R"("AutoUpdateFlags":"hour")"))) << stored.toStdString();
}

} // namespace
