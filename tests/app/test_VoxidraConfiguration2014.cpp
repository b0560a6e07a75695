/*
 * Runs Google Test cases against the central configuration object, with an HTTPS cloud served by a
 * fake server on this machine and recording doubles for the configuration window, the wizard, the
 * shell, installed packages and message boxes. The fixture routes each request path to an answer a
 * test may change at any time (token, list queue, periodic list queue, change, other), and
 * composes the object through an environment whose clock, sleeps, error texts and window factory
 * report back into fixture fields. Tests call the object's commands or tick its one-second timer
 * by hand, then assert on the recorded requests, the window's calls, the model it reads, the
 * stored sign-in data and the cloud log queue. Derived fixtures add a cursor-noting request layer,
 * a demo tenant that keeps what it is sent, sibling-program doubles, and an exporter helper
 * started for real through a socket.
 */
#include "ProgramParts.h"
#include "Unit_CloudSession.h"
#include "Unit_DeferredConfigurationView.h"
#include "Unit_IntegrationDialogs.h"
#include "Unit_VoxidraConfiguration2014.h"
#include "Unit_VoxidraConfiguration2014LoginForm.h"
#include "Unit_VoxidraConfiguration2014SplashForm.h"

#include "Unit_FakeCloudDemoTenant.h"
#include "Unit_FakeCloudServer.h"

#include "branding/Unit_BrandingConfig.h"
#include "https/Unit_HttpsWithCertCheck.h"
#include "i18n/Unit_VoxidraConfiguration2014Translator.h"
#include "records/Unit_IdentifierValueRecord.h"
#include "settings/Unit_RegistryKey.h"
#include "winutil/Unit_DataProtection.h"
#include "winutil/Unit_SecretRedaction.h"
#include "winutil/Unit_WindowsHelpers.h"
#include "json/Unit_JsonValue.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include "FreshUserFolders.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include <sys/utsname.h>
#include <unistd.h>

namespace {

// Every query of the window's model, read as a window may read it as soon as it is made; some of what
// it answered, to show that it was read.
QStringList ReadEveryModelQuery(const IConfigurationModel& aModel) {
    // The order of the appends is the contract with
    // AWindowMayReadItsWholeModelWhenItIsInitialized, which reads entries by index: 0 is the
    // signed-in email, 4 the cloud state, 16 the count of data source types, 19 the language id
    // and 20 the translated heading, 21 entries in all. Inserting a query in the middle shifts
    // those indexes, so that test has to change with it.
    QStringList read;
    read << aModel.SignInResult().Email << QString::number(aModel.Integrations().size())
         << aModel.Integration(QStringLiteral("A")).ReplicatorId
         << aModel.IntegrationProgress(QStringLiteral("A")).TaskStatus << QString::number(aModel.CloudState())
         << aModel.CloudOfflineSince().toString() << QString::number(aModel.CloudConnecting())
         << QString::number(aModel.CloudProblem().has_value())
         << QString::number(aModel.CloudTimeDifference()) << QString::number(aModel.ServiceState())
         << aModel.ServiceSignedInAs() << aModel.InstalledProgramVersion()
         << QString::number(aModel.ClientInstalled()) << aModel.ClientApplicationName() << aModel.ToolFolder()
         << aModel.ComputerName();
    // Each type is looked up first by index and then by its identifier, so every per-type query
    // runs once for each listed type rather than only the count being read.
    const IDatasourceTypeList& types = aModel.DatasourceTypes();
    int cloudTypes = 0;
    for (int i = 0; i < types.GetDatasourceTypeCount(); ++i) {
        const QString type = types.GetDatasourceTypeIdentifier(i);
        // The || yields a bool that is added as 0 or 1, so cloudTypes counts the types offering a
        // cloud method or a live search method, each type at most once; with no types the loop
        // does not run and both counts read 0.
        cloudTypes += types.IsCloudMethodAllowed(type) || types.GetDatasourceTypeLiveSearchMethod(type);
    }
    // The fixture's object starts in English (index 19 is compared with kLanguageEnglish), so the
    // phrase handed to Translate is expected back unchanged at index 20, the last entry.
    read << QString::number(types.GetDatasourceTypeCount()) << QString::number(cloudTypes)
         << aModel.DatasourceSummary(QStringLiteral("excel"), {}) << QString::number(aModel.LanguageId())
         << aModel.Translate(QStringLiteral("General information"));
    return read;
}

// The configuration window as the central object sees it, recording what it is told.
class TFakeConfigurationView : public IConfigurationView {
public:
    // The first call the central object makes on its window, as the test checks with
    // mCalls.first(); with mReadModel set it reads the whole model at that very moment, so the
    // test sees what each query answers before anything else has happened to the window.
    void Initialize() override {
        mCalls << QStringLiteral("Initialize");
        if (mReadModel)
            mReadAtInitialize = ReadEveryModelQuery(*mReadModel);
    }
    // mShown is this double's only notion of visibility: signing in shows the window, signing out
    // or Hide clears it, and tests read it as whether the configuration window is up.
    void StateSignedIn() override {
        mCalls << QStringLiteral("StateSignedIn");
        mShown = true;
    }
    void StateSignedOut() override {
        mCalls << QStringLiteral("StateSignedOut");
        mShown = false;
    }
    void ZOLTStartGracePeriod() override { mCalls << QStringLiteral("ZOLTStartGracePeriod"); }
    void LanguageChanged() override { mCalls << QStringLiteral("LanguageChanged"); }
    // The clock tick and the client repaint are accepted and forgotten, so no test can assert on
    // them through mCalls.
    void SecondTick() override {}
    void RepaintOpenClient() override {}
    // Recorded, then handed to mOnRepaint when one is set; RecordShownLists installs that hook to
    // take a snapshot of the model's list at each repaint, which is how the stale-list tests see
    // every list the window was asked to show.
    void RepaintReplicators() override {
        mCalls << QStringLiteral("RepaintReplicators");
        if (mOnRepaint)
            mOnRepaint();
    }
    void LumedraStateChanged() override {}
    void IntegrationStateChanged(const QString&) override {}
    // Only counted, not recorded, so a stream of messages never crowds the call list the tests
    // compare.
    void ZOLTMessageReceived() override { ++mZOLTMessages; }
    void ZOLTStateChanged() override { mCalls << QStringLiteral("ZOLTStateChanged"); }
    QString SelectedReplicatorId() const override { return mSelectedId; }
    int SelectedScriptIndex() const override { return mSelectedScript; }
    // Keeps the selection so SelectedReplicatorId and SelectedScriptIndex answer what was last
    // asked, and records it as "SelectReplicator <id> <index>"; an empty id leaves two spaces,
    // which is exactly the text the list-reset test looks for.
    void SelectReplicator(const QString& aId, int aScriptIndex) override {
        mSelectedId = aId;
        mSelectedScript = aScriptIndex;
        mCalls << QStringLiteral("SelectReplicator ") + aId + QLatin1Char(' ') +
                      QString::number(aScriptIndex);
    }
    // Recorded with id and message joined by single spaces: a refused synchronisation of R1 whose
    // server text is x reads "SyncMessage R1 x".
    void ReplicatorSynchronizationMessage(const QString& aId, const QString& aMessage) override {
        mCalls << QStringLiteral("SyncMessage ") + aId + QLatin1Char(' ') + aMessage;
    }
    bool IsShown() const override { return mShown; }
    // Clears visibility without a record in mCalls; the deferred-window test relies on that,
    // reading mShown to see that a Hide asked for before the window existed was replayed on it.
    void Hide() override { mShown = false; }
    void BringToFront() override {}
    // There is no widget behind this view, so the window handle it gives is nullptr.
    QWidget* Window() override { return nullptr; }
    // The sign-out link, as the window sends it: through the commands, after the click has returned.
    void RequestSignOut() { mCommands->SignOut(); }

    // Set by the fixture's window factory to the central object's commands; RequestSignOut
    // dereferences it, and the demo-tenant test opens the location dialog through it, so it has to
    // be set before either is used.
    IConfigurationCommands* mCommands = nullptr;
    // Set: Initialize reads every query of this model, and keeps what it read.
    const IConfigurationModel* mReadModel = nullptr;
    QStringList mReadAtInitialize;
    QStringList mCalls;
    bool mShown = false;
    QString mSelectedId;
    // -1 means no script is selected; SelectReplicator always overwrites this together with the
    // id.
    int mSelectedScript = -1;
    int mZOLTMessages = 0;
    std::function<void()> mOnRepaint;
};

// Runs nothing on the desktop, as the program's parts' double does, and keeps each script it was
// asked to run.
class TRecordingScreenpopExecuter : public TDesktopFreeScreenpopExecuter {
public:
    // Holds a reference to a vector the fixture owns (mScriptsRun), so that vector must outlive
    // every executer the central object makes through the environment.
    explicit TRecordingScreenpopExecuter(std::vector<TVoxidra2014CommunicationReplicatorScriptRecord>& aRun)
        : mRun(aRun) {}
    QString ExecutePopup(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript) override {
        // Each script is appended before the base class runs it, in the order asked, so a test
        // reads the call fields that were handed over from the vector's entries.
        mRun.push_back(aScript);
        return TDesktopFreeScreenpopExecuter::ExecutePopup(aScript);
    }

private:
    std::vector<TVoxidra2014CommunicationReplicatorScriptRecord>& mRun;
};

// The factory counts its calls and keeps a raw pointer to the window it made; the deferred view
// owns that window, so the pointer is used only while deferred lives. Hide, Initialize and
// LanguageChanged are held back, IsShown is answered without a window, and the first call that
// needs the window itself builds it and then runs what was held back, in the order it was asked.
TEST(DeferredConfigurationView, IsMadeAtItsFirstUseAndDoesWhatWasAskedBeforeInOrder) {
    int made = 0;
    TFakeConfigurationView* view = nullptr;
    TDeferredConfigurationView deferred([&] {
        ++made;
        auto fake = std::make_unique<TFakeConfigurationView>();
        fake->mShown = true; // shows whether the hide asked for earlier is done
        view = fake.get();
        return std::unique_ptr<IConfigurationView>(std::move(fake));
    });
    deferred.Hide();
    deferred.Initialize();
    deferred.LanguageChanged();
    // Answered from the held-back Hide, not from a window, since made is still 0 on the next line.
    EXPECT_FALSE(deferred.IsShown());
    EXPECT_EQ(made, 0) << "nothing so far needs the window itself";

    // A selection needs the window, so this call builds it; the replay seen below is Initialize,
    // LanguageChanged and then the selection, with the Hide visible only through mShown because
    // the double does not record it.
    deferred.SelectReplicator(QStringLiteral("A"), 2);
    ASSERT_EQ(made, 1);
    EXPECT_FALSE(view->mShown) << "hidden, as asked before it was made";
    EXPECT_EQ(view->mCalls, (QStringList{QStringLiteral("Initialize"), QStringLiteral("LanguageChanged"),
                                         QStringLiteral("SelectReplicator A 2")}));

    // Once made, everything goes straight to it.
    deferred.LanguageChanged();
    EXPECT_EQ(view->mCalls.last(), QStringLiteral("LanguageChanged"));
    EXPECT_EQ(deferred.SelectedReplicatorId(), QStringLiteral("A"));
    // View() hands out the very window that was made, and made staying 1 shows that no later call
    // built a second one.
    EXPECT_EQ(&deferred.View(), view);
    EXPECT_EQ(made, 1);
}

// Every PORT is replaced by the fake server's port when the answer is sent, so Host and
// CorventHost point back at that server. Tests derive other answers by replacing exact substrings
// of this text (the token, the expiry, the CorventHost member, the ApiSettings member), so those
// parts must stay byte for byte as written. StoreDatasourceSettingsLocal=True is what makes a
// create send only a local placeholder for data source settings.
const QByteArray kSignInResult =
    R"({"SecurityToken":"tok-123","SecurityTokenExpirationTime":"2099-01-01 00:00:00","Email":"jan@example.com",)"
    R"("UserName":"Jan","UserGuid":"U1","TenantName":"Demo","TenantGuid":"T1","Host":"127.0.0.1:PORT/api",)"
    R"("CorventHost":"https://127.0.0.1:PORT/log/","SessionCookie":"cookie-9","ApiSettings":"StoreDatasourceSettingsLocal=True"})";

// Only status and body are set; delay, drop, gate and extra headers keep their defaults.
TFakeCloudAnswer Answer(int aStatus, const QByteArray& aBody) {
    TFakeCloudAnswer answer;
    answer.mStatus = aStatus;
    answer.mBody = aBody;
    return answer;
}

// R2 named Zeta comes before R1 named alpha, so a list sorted by name without regard to case shows
// alpha first, and that reversal is how the tests see the sorting; most tests treat these two
// records as what the cloud holds.
const QByteArray kList =
    R"({"InfoRecords":[{"ReplicatorId":"R2","ApplicationName":"Zeta"},)"
    R"({"ReplicatorId":"R1","ApplicationName":"alpha"}],"ServerTime":"2026-12-16 08:00:00"})";

class CentralObjectTest : public ::testing::Test {
protected:
    // HTTPS is set up once for the whole suite, before any fixture starts its server.
    static void SetUpTestSuite() { InitHttps(); }

    // The order matters: user folders move into the temporary home first, so no stored sign-in
    // data or settings from elsewhere are seen; the server starts before its CA file is trusted;
    // and the handler reads the answer fields through this, so a test may change them at any time
    // before the request arrives.
    void SetUp() override {
        ASSERT_TRUE(mHome.isValid());
        UseFreshUserFolders(mHome);
        ASSERT_TRUE(mCloud.Start());
        SetHttpsExtraCaFile(mCloud.CaFile());
        // Routes by path alone; a path not listed here returns false and gets none of these
        // answers.
        mCloud.SetHandler([this](const TFakeCloudRequest& aRequest, TFakeCloudAnswer& aAnswer) {
            if (aRequest.mPath == "/signin/token") {
                aAnswer = mTokenAnswer;
                // The port goes into the copy being sent, so mTokenAnswer keeps its PORT markers
                // for every later sign-in.
                aAnswer.mBody.replace("PORT", QByteArray::number(mCloud.Port()));
                return true;
            }
            // These six paths share one answer, so a test that sets mOtherAnswer changes every one
            // of them at once.
            if (aRequest.mPath == "/api/datasourcedata" || aRequest.mPath == "/api/datasourceinfo" ||
                aRequest.mPath == "/signin/products" || aRequest.mPath == "/api/triggerscript" ||
                aRequest.mPath == "/api/checkscheduler" ||
                aRequest.mPath == "/api/AddHashToBrowserScriptUrl") {
                aAnswer = mOtherAnswer;
                return true;
            }
            if (aRequest.mPath == "/api/integration") {
                // A GET whose query contains nolog=1 is a periodic list request; while
                // mAsyncListAnswers holds answers, such requests take them in turn and the last
                // one repeats. Example: {held, later} gives held to the first periodic request and
                // later to every one after it.
                if (aRequest.mMethod == "GET" && !mAsyncListAnswers.empty() &&
                    aRequest.mQuery.contains("nolog=1")) {
                    aAnswer = mAsyncListAnswers.front();
                    if (mAsyncListAnswers.size() > 1)
                        mAsyncListAnswers.erase(mAsyncListAnswers.begin());
                } else if (aRequest.mMethod == "GET") {
                    // Other GETs take mListAnswers the same way: the front while more than one is
                    // left, then the last one for ever. With {A, B} the sign-in's list gets A and
                    // every list after it gets B; with no periodic answers set, periodic requests
                    // land here too.
                    aAnswer = mListAnswers.size() > 1 ? mListAnswers.front() : mListAnswers.back();
                    if (mListAnswers.size() > 1)
                        mListAnswers.erase(mListAnswers.begin());
                } else {
                    // POST, PUT and DELETE all get the same change answer, so a create, an update
                    // and a delete in one test share it unless the test changes it between calls.
                    aAnswer = mChangeAnswer;
                }
                return true;
            }
            return false;
        });
        // Defaults for every test: the accepted sign-in, kList for every list request, and kList
        // as the body of every change answer.
        mTokenAnswer.mBody = kSignInResult;
        mListAnswers = {Answer(200, kList)};
        mChangeAnswer.mBody = kList;
    }

    // A signed-in central object whose list holds kList.
    std::unique_ptr<TVoxidraConfiguration2014> SignedIn() {
        // Signs in through the command-line switches without a leading dash; EXPECT rather than
        // ASSERT still returns the object after a failed sign-in so the caller's own checks
        // report. Requests are cleared afterwards, so a test counts only what it sends itself.
        auto central = MakeCentral();
        central->Start({QStringLiteral("username=jan@example.com"), QStringLiteral("password=pw")});
        EXPECT_TRUE(central->IsSignedIn());
        mCloud.ClearRequests();
        return central;
    }

    // Builds a new central object on each call and points mView and mModel at its window and
    // model; after a second call both belong to the newer object.
    std::unique_ptr<TVoxidraConfiguration2014> MakeCentral() {
        TProgramSettings settings;
        // The sign-in API lives under signin/ on the fake server, and both sockets are placed in
        // the temporary home.
        settings.mSignInApiBase = mCloud.BaseUrl() + QStringLiteral("signin/");
        settings.mToolSocketPath = mHome.filePath(QStringLiteral("tool.sock"));
        settings.mServiceSocketPath = mHome.filePath(QStringLiteral("service.sock"));
        TVoxidraConfiguration2014Environment environment;
        // With the timer off, countdowns move only when a test calls SecondTimerTimer, which keeps
        // the tick arithmetic of the countdown tests exact.
        environment.mStartTimer = false;
        // The clock, sleep, error and wizard lambdas read fixture fields when they are called, so
        // moving mNowUtc or setting mWizardFactory later still counts; mCallTimeout, by contrast,
        // is copied on the next line, so tests set it before the object is made.
        environment.mNowUtc = [this] { return mNowUtc; };
        environment.mCallTimeout = mCallTimeout;
        // Sleeps are added up instead of slept, so a test can assert the total, such as the 250 ms
        // before a new integration's scheduler check, without waiting.
        environment.mSleep = [this](int aMs) { mSlept += aMs; };
        environment.mShowError = [this](const QString& aText) { mErrors << aText; };
        // Without mWizardFactory every wizard is idle; tests that need the wizard's answers
        // install a factory that also keeps a pointer to what it made.
        environment.mCreateWizard =
            [this](const IDatasourceTypeList&,
                   const IScriptCatalogue&) -> std::unique_ptr<IRecognitionWizardView> {
            if (mWizardFactory)
                return mWizardFactory();
            return std::make_unique<TIdleRecognitionWizard>();
        };
        // The window gets the model and commands; the double keeps the commands for RequestSignOut
        // and, when asked, the model to read at initialisation. The service control argument is
        // not used here.
        environment.mCreateConfigurationView = [this](const IConfigurationModel& aModel,
                                                      IConfigurationCommands& aCommands, IServiceControl&) {
            auto view = std::make_unique<TFakeConfigurationView>();
            view->mCommands = &aCommands;
            if (mReadModelAtInitialize)
                view->mReadModel = &aModel;
            mView = view.get();
            mModel = &aModel;
            return view;
        };
        environment.mCreateScreenpopExecuter = [this] {
            return std::make_unique<TRecordingScreenpopExecuter>(mScriptsRun);
        };
        // Adjust runs first, so a derived fixture's settings and parts are already in place when
        // AddUnassignedParts adds the rest and the constructor checks them.
        Adjust(settings, environment);
        AddUnassignedParts(environment, settings);
        return std::make_unique<TVoxidraConfiguration2014>(settings, environment);
    }
    // A derived fixture's own settings and outside world.
    virtual void Adjust(TProgramSettings&, TVoxidraConfiguration2014Environment&) {}

    // Requests come back in the order the server recorded them; the match is on the exact path,
    // without the query.
    std::vector<TFakeCloudRequest> RequestsTo(const QByteArray& aPath) const {
        std::vector<TFakeCloudRequest> found;
        for (const auto& request : mCloud.Requests())
            if (request.mPath == aPath)
                found.push_back(request);
        return found;
    }

    // The asynchronous clients answer on their own time.
    std::vector<TFakeCloudRequest> WaitForRequestsTo(const QByteArray& aPath) const {
        // For requests sent from client threads: polls every 10 ms for up to 10 s, then returns
        // whatever has arrived, possibly nothing, so callers assert on the result.
        QElapsedTimer waited;
        waited.start();
        while (RequestsTo(aPath).empty() && waited.elapsed() < 10000)
            QThread::msleep(10);
        return RequestsTo(aPath);
    }

    // The first request that aMatches, waiting for it to arrive; an empty request after 10 s.
    TFakeCloudRequest WaitForRequest(const std::function<bool(const TFakeCloudRequest&)>& aMatches) const {
        // The do-while checks at least once; after 10 s a default request is returned, whose empty
        // mPath is what callers test for.
        QElapsedTimer waited;
        waited.start();
        do {
            for (const auto& request : mCloud.Requests())
                if (aMatches(request))
                    return request;
            QThread::msleep(10);
        } while (waited.elapsed() < 10000);
        return {};
    }

    // Each call is one second of the program's timer, run at once on this thread.
    static void Tick(TVoxidraConfiguration2014& aCentral, int aTimes) {
        for (int tick = 0; tick < aTimes; ++tick)
            aCentral.SecondTimerTimer();
    }
    // A sign-in arms the periodic list request, and each request arms the next, to go out on the 31st
    // tick after.
    static constexpr int kTicksToThePeriodicList = 31;

    // The periodic list requests aCentral has sent so far. Ends the run: Stop posts a log line behind
    // them on the list client, which sends in turn, so once the post has come every earlier request
    // has.
    std::vector<TFakeCloudRequest> PeriodicListRequestsSoFar(TVoxidraConfiguration2014& aCentral) const {
        // A trigger-script call leaves a log line carrying this file name, so the post that
        // carries it marks the end of everything the run sent before it.
        TVoxidra2014CommunicationCommandTriggerScriptRecord marker;
        marker.CSDFilename = QStringLiteral("last-log-post.csd");
        aCentral.TriggerScript(marker); // leaves its log line
        // Stop is what sends the queued line, so callers use this only as the last step with an
        // object.
        aCentral.Stop();
        const auto isThePost = [](const TFakeCloudRequest& aRequest) {
            return aRequest.mPath == "/log/bulklog" && aRequest.mBody.contains("last-log-post.csd");
        };
        // The test goes on even when the post never arrives; the list below then holds every
        // nolog=1 request seen.
        EXPECT_FALSE(WaitForRequest(isThePost).mPath.isEmpty()) << "the log was not posted";
        std::vector<TFakeCloudRequest> sent;
        // Requests before the marker post are scanned in arrival order; only list requests whose
        // query ends in nolog=1 count, so the sign-in's own list and any change calls are left
        // out.
        for (const auto& request : mCloud.Requests()) {
            if (isThePost(request))
                break;
            if (request.mPath == "/api/integration" && request.mQuery.endsWith("nolog=1"))
                sent.push_back(request);
        }
        return sent;
    }

    // Lets the main thread handle what the clients posted until aDone holds; false after 10 s.
    static bool ProcessUntil(const std::function<bool()>& aDone) {
        // Processes events in slices of up to 20 ms so the answers clients posted to this thread
        // are handled; the final aDone() decides, so a condition that turned true in the last
        // slice still counts.
        QElapsedTimer waited;
        waited.start();
        while (!aDone() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return aDone();
    }

    // Every list the window is asked to show from now on, as its ids joined by commas.
    void RecordShownLists(QStringList& aShown) {
        // Call it only after the window exists, since mView is set by MakeCentral; aShown is
        // captured by reference and must outlive the central object. Each repaint appends the
        // model's ids joined by commas, in the model's order.
        mView->mOnRepaint = [this, &aShown] {
            QStringList ids;
            for (const auto& record : mModel->Integrations())
                ids << record.ReplicatorId;
            aShown << ids.join(QLatin1Char(','));
        };
    }

    // Writes the same layout as the expiry in kSignInResult, so a test can swap in an expiry a
    // given number of seconds after the fixture's clock.
    static QByteArray Timestamp(const QDateTime& aUtc) {
        return aUtc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    }

    // The temporary home of every stored setting and socket for one test.
    QTemporaryDir mHome;
    TFakeCloudServer mCloud;
    // The clock the central object reads: it moves only when a test moves it.
    QDateTime mNowUtc{QDate(2026, 12, 16), QTime(8, 0), Qt::UTC};
    // In milliseconds; copied into the environment by MakeCentral, so it must be set before the
    // object is made.
    int mCallTimeout = 10000;
    TFakeCloudAnswer mTokenAnswer;
    std::vector<TFakeCloudAnswer> mListAnswers;      // in turn; the last one repeats
    std::vector<TFakeCloudAnswer> mAsyncListAnswers; // for the periodic requests, in turn, when set
    TFakeCloudAnswer mChangeAnswer;
    // Its body is what AddHashToBrowserScriptUrl is expected to return while this default answer
    // stands.
    TFakeCloudAnswer mOtherAnswer = Answer(200, "https://x/#hash");
    TFakeConfigurationView* mView = nullptr;
    // What the central object hands its configuration window to read, and whether the window reads
    // all of it when it is initialised.
    const IConfigurationModel* mModel = nullptr;
    bool mReadModelAtInitialize = false;
    // The scripts the screen-pop part was asked to run, in turn.
    std::vector<TVoxidra2014CommunicationReplicatorScriptRecord> mScriptsRun;
    // The total of every sleep the object asked for, in milliseconds.
    int mSlept = 0;
    // Each error text the object showed, in order; tests clear it before the step they check.
    QStringList mErrors;
    std::function<std::unique_ptr<IRecognitionWizardView>()> mWizardFactory;
};

// The program is composed in one place; a part left out there must stop the start, not fall back to a
// stand-in that would tell a user some feature is missing.
TEST_F(CentralObjectTest, APartLeftOutOfTheCompositionStopsTheStart) {
    using E = TVoxidraConfiguration2014Environment;
    struct Case {
        const char* mPart;
        std::function<void(E&)> mLeaveOut;
    };
    // The wizard appears twice: a factory left empty and a factory that returns no wizard must
    // both stop the constructor, and both errors name the same part.
    const Case cases[] = {
        {"recognition wizard", [](E& e) { e.mCreateWizard = nullptr; }},
        {"recognition wizard",
         [](E& e) {
             e.mCreateWizard = [](const IDatasourceTypeList&, const IScriptCatalogue&) {
                 return std::unique_ptr<IRecognitionWizardView>();
             };
         }},
        {"script catalogue", [](E& e) { e.mCreateScriptCatalogue = nullptr; }},
        {"data source pool", [](E& e) { e.mCreateDatasourcePool = nullptr; }},
        {"screen-pop executer", [](E& e) { e.mCreateScreenpopExecuter = nullptr; }},
        {"script wizard", [](E& e) { e.mCreateScriptWizard = nullptr; }},
        {"call-field values dialog", [](E& e) { e.mCreateCallFieldValuesDialog = nullptr; }},
        {"configuration window", [](E& e) { e.mCreateConfigurationView = nullptr; }},
        {"integration dialogs", [](E& e) { e.mCreateIntegrationDialogs = nullptr; }},
        {"service control", [](E& e) { e.mCreateServiceControl = nullptr; }},
        {"partner sign-in window", [](E& e) { e.mCreatePartnerSignInWindow = nullptr; }},
        {"pipe partner policy", [](E& e) { e.mPipePartnerPolicy = nullptr; }},
        {"web API requests", [](E& e) { e.mCreateHttpsRequests = nullptr; }},
        {"process launcher", [](E& e) { e.mCreateShell = nullptr; }},
        {"package database", [](E& e) { e.mCreateInstalledPrograms = nullptr; }},
        {"exporter instance", [](E& e) { e.mCreateExporterInstance = nullptr; }},
        {"autostart entries", [](E& e) { e.mCreateAutostart = nullptr; }},
    };
    // Each case builds its own settings and environment, fills every part, then removes one; the
    // constructor must throw std::invalid_argument whose text names the missing part. If it
    // constructs instead, ADD_FAILURE reports which part went unnoticed; any other exception type
    // leaves the loop and fails the test.
    for (const Case& c : cases) {
        TProgramSettings settings;
        settings.mToolSocketPath = mHome.filePath(QStringLiteral("tool.sock"));
        E environment;
        environment.mStartTimer = false;
        AddUnassignedParts(environment, settings);
        c.mLeaveOut(environment);
        try {
            TVoxidraConfiguration2014 central(settings, environment);
            ADD_FAILURE() << "made without its " << c.mPart;
        } catch (const std::invalid_argument& aError) {
            EXPECT_NE(std::string(aError.what()).find(c.mPart), std::string::npos) << aError.what();
        }
    }
}

// The window is made and initialised in the constructor; every part its model reads (the translator,
// the types, the local service's codec) is made before it, so a window may read any query at once.
TEST_F(CentralObjectTest, AWindowMayReadItsWholeModelWhenItIsInitialized) {
    // The window reads its model inside Initialize, which runs in the central object's
    // constructor; the indexes checked below follow the append order of ReadEveryModelQuery.
    mReadModelAtInitialize = true;
    auto central = MakeCentral();
    ASSERT_TRUE(mView);
    ASSERT_EQ(mView->mCalls.first(), QStringLiteral("Initialize"));
    const QStringList& read = mView->mReadAtInitialize;
    ASSERT_EQ(read.size(), 21);
    EXPECT_EQ(read[0], QString()) << "nobody is signed in yet";
    // Before any sign-in the cloud state, index 4, reads never-OK.
    EXPECT_EQ(read[4], QString::number(eLumedraStateNeverOk));
    // Index 16 is the count of data source types; more than zero shows the types exist before the
    // window does.
    EXPECT_GT(read[16].toInt(), 0) << "the tenant's types are there to read";
    EXPECT_EQ(read[19], QString::number(TVoxidraConfiguration2014Translator::kLanguageEnglish));
    EXPECT_EQ(read[20], QStringLiteral("General information"));
}

TEST_F(CentralObjectTest, SignInFromTheCommandLineKeepsTheSessionAndListsIntegrations) {
    // A direct call to the fake server's echo path checks that the test's CA is trusted before the
    // central object is blamed for an HTTPS failure; the body is printed if it fails.
    const auto probe = THttpsWithCertCheck::GetNoAuth(mCloud.BaseUrl() + QStringLiteral("echo"),
                                                      QStringLiteral("application/json"), 2000);
    ASSERT_EQ(probe.ResponseStatus, eHttpsWithCertCheckResponseStatusSuccess)
        << probe.ResponseBody.toStdString();
    auto central = MakeCentral();
    // The user-name switch with a leading dash is taken like the form without one.
    central->Start({QStringLiteral("-username=jan@example.com"), QStringLiteral("password=pw")});

    ASSERT_TRUE(central->IsSignedIn()) << central->LoginForm()->StateText().toStdString();
    const auto tokens = RequestsTo("/signin/token");
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].mMethod, "POST");
    // Basic authentication: user name and password joined by a colon, Base64-encoded, on the token
    // POST.
    EXPECT_EQ(tokens[0].Header("Authorization"), "Basic " + QByteArray("jan@example.com:pw").toBase64());
    EXPECT_TRUE(tokens[0].mBody.contains(R"("ApplicationType":"CallerLookupSetup")"));
    EXPECT_TRUE(tokens[0].mBody.contains(R"("ProductName":"Tavrin")"));

    const auto lists = RequestsTo("/api/integration");
    ASSERT_EQ(lists.size(), 1u);
    // The sign-in's own list has no nolog=1, unlike the periodic requests, and carries the token
    // the sign-in returned.
    EXPECT_EQ(lists[0].mQuery, "userguid=U1&tenantguid=T1");
    EXPECT_EQ(lists[0].Header("Authorization"), "Bearer tok-123");

    EXPECT_EQ(mModel->SignInResult().TenantGuid, QStringLiteral("T1"));
    const auto listed = mModel->Integrations();
    ASSERT_EQ(listed.size(), 2u);
    // Zeta came first from the cloud; alpha first here shows the sort by name without regard to
    // case.
    EXPECT_EQ(listed[0].ApplicationName, QStringLiteral("alpha")) << "sorted by name";
    EXPECT_TRUE(mView->mShown);
    EXPECT_FALSE(central->LoginForm()->isVisible());
    EXPECT_FALSE(central->SplashForm()->isVisible());

    // The cookie from the sign-in answer is stored under the brand's product name; the key holds a
    // non-empty ExtraPass value and no Password value.
    TSignInStore store(Brand().Product);
    EXPECT_EQ(store.LoadSessionCookie(), QStringLiteral("cookie-9"));
    const auto key = TRegistryKey::Open(store.KeyPath());
    ASSERT_TRUE(key);
    EXPECT_FALSE(key->ReadString(QStringLiteral("ExtraPass")).isEmpty());
    EXPECT_FALSE(key->ValueExists(QStringLiteral("Password"))) << "a command-line sign-in saves nothing";
}

// After the sign-in, Stop sends what is queued; every post carries the session's bearer, and the
// bodies joined together hold the sign-in's response line and an [OS] line without the token or
// cookie values.
TEST_F(CentralObjectTest, TheCloudLogNeverCarriesTheTokenOrTheCookie) {
    auto central = MakeCentral();
    central->Start({QStringLiteral("username=jan@example.com"), QStringLiteral("password=pw")});
    ASSERT_TRUE(central->IsSignedIn());
    // The sign-in flushed its own line; the list request left one more.
    central->Stop();
    const auto posts = WaitForRequestsTo("/log/bulklog");
    ASSERT_FALSE(posts.empty());
    QByteArray all;
    for (const auto& post : posts) {
        EXPECT_EQ(post.Header("Authorization"), "Bearer tok-123");
        all += post.mBody;
    }
    EXPECT_TRUE(all.contains("gettoken response: ")) << all.toStdString();
    EXPECT_FALSE(all.contains("tok-123"));
    EXPECT_FALSE(all.contains("cookie-9"));
    EXPECT_TRUE(all.contains("[OS]"));
}

// A sign-in whose call failed showed the state's name ("ConnectionClosed", "Timeout") or the answer's
// body as it came: it now says why in words.
TEST_F(CentralObjectTest, FailedSignInsShowWhyInTheSignInWindow) {
    // Each case makes a new object that signs in with a wrong password against one token answer,
    // then checks the sign-in window's text.
    struct Case {
        const char* mName;
        TFakeCloudAnswer mAnswer;
        QString mExpected;
    };
    TFakeCloudAnswer refused;
    refused.mStatus = 401;
    refused.mBody = R"({"Exception":"Invalid user name or password"})";
    // The answer comes 2.6 s late and the case expects a time-out, so the sign-in's own wait ends
    // sooner than that, well under the 10 s mCallTimeout.
    TFakeCloudAnswer slow;
    slow.mBody = kSignInResult;
    slow.mDelayMs = 2600;
    TFakeCloudAnswer empty;
    // A 200 answer with an email but no token counts as a failed sign-in.
    empty.mBody = R"({"Email":"jan@example.com"})";
    TFakeCloudAnswer broken;
    // A 500 with an empty body is shown by its reason phrase.
    broken.mStatus = 500;
    broken.mBody = "";
    TFakeCloudAnswer closed;
    // The server closes the connection without answering.
    closed.mDrop = true;
    // A refusal's text of 300,049 characters with line breaks, a NUL and a turned text.
    const QByteArray endlessText =
        R"(Locked\u202E out\u0000 now)" + QByteArray(300000, 'x') + R"(\r\nSecond line)";
    const QByteArray endless = R"({"Exception":")" + endlessText + R"("})";
    const QByteArray endlessMessage = R"({"Message":")" + endlessText + R"("})";
    // Worked through: the NUL and U+202E are dropped, leaving "Locked out now" (14 characters);
    // then come 183 x's, that is 200 less those 14 and the 3 of "...", so the shown text is 200
    // characters long and the line break and second line are never reached.
    const QString endlessShown =
        QStringLiteral("Locked out now") + QString(200 - 17, QLatin1Char('x')) + QStringLiteral("...");
    // Cases cover refusals with an Exception member, JSON error messages, reason phrases, pages
    // that do not come from the service, redirects and oversized texts; the expected text is the
    // window's whole StateText.
    const Case cases[] = {
        {"refused", refused, "Invalid user name or password"},
        {"timeout", slow, "The server did not answer in time"},
        {"no token", empty, "Unable to sign in"},
        {"server error", broken, "Internal Server Error"},
        {"closed", closed, "The connection was closed before the answer came"},
        {"a proxy's page", Answer(502, "<html><body>Bad gateway</body></html>"), "Bad Gateway"},
        {"the server's message", Answer(500, R"({"Message":"An error has occurred."})"),
         "An error has occurred."},
        {"nothing to say", Answer(418, "<html></html>"), "Unable to sign in"},
        // A guest network's page answers in the service's place with status 200.
        {"a guest network's page",
         Answer(200, "<html><body>Welcome! Accept the terms to go on</body></html>"),
         "Unable to sign in. The answer did not come from the service"},
        {"an empty answer", Answer(200, ""), "Unable to sign in. The answer did not come from the service"},
        // An intercepting company proxy or a portal sends the sign-in to a host of its own, where the
        // library does not take the credentials.
        {"a proxy's redirect to another host",
         [] {
             TFakeCloudAnswer answer = Answer(302, "<html><body>Moved</body></html>");
             answer.mExtraHeaders = {{"Location", "https://portal.example/login?next=signin"}};
             return answer;
         }(),
         "Unable to sign in. The answer did not come from the service"},
        {"a redirect with a refusal's body",
         [] {
             TFakeCloudAnswer answer = Answer(307, R"({"Exception":"Sign in at the portal first"})");
             answer.mExtraHeaders = {{"Location", "https://portal.example/token"}};
             return answer;
         }(),
         "Unable to sign in. The answer did not come from the service"},
        // The service's words as any text from outside: one line, no control characters, bounded.
        {"an endless refusal", Answer(401, endless), endlessShown},
        {"an endless refusal with status 200", Answer(200, endless), endlessShown},
        {"an endless message of an error", Answer(500, endlessMessage), endlessShown},
    };
    // Stored data carries over from one case to the next, so the check is only that no password
    // was stored; a failed sign-in sends no list request, and requests are cleared for the next
    // case.
    for (const auto& c : cases) {
        mTokenAnswer = c.mAnswer;
        auto central = MakeCentral();
        central->Start({QStringLiteral("username=jan@example.com"), QStringLiteral("password=wrong")});
        // Nothing is stored: the window comes back with the server's reason.
        EXPECT_FALSE(central->IsSignedIn()) << c.mName;
        EXPECT_EQ(central->LoginForm()->StateText(), c.mExpected) << c.mName;
        EXPECT_TRUE(central->LoginForm()->isVisible()) << c.mName;
        EXPECT_FALSE(central->SplashForm()->isVisible()) << c.mName;
        EXPECT_FALSE(mView->mShown) << c.mName;
        const auto stored = TSignInStore(Brand().Product).LoadStoredSignInData();
        EXPECT_TRUE(!stored || stored->mPassword.isEmpty()) << c.mName;
        EXPECT_TRUE(RequestsTo("/api/integration").empty()) << c.mName;
        mCloud.ClearRequests();
    }
}

// Each case starts from an empty store, optional saved data and an optional legacy key, then
// checks which user name the sign-in window shows, whether Start signed in, and that the legacy
// key is gone afterwards.
TEST_F(CentralObjectTest, StartChoosesItsCredentials) {
    struct Case {
        const char* mName;
        QStringList mArguments;
        bool mLegacy;
        std::optional<TStoredSignInData> mStored;
        const char* mUsername;
        bool mSignsIn;
    };
    // A user-name switch on its own, here in the slash and upper-case form, does not sign in, and
    // the window keeps the stored user name rather than the switch's; stored data signs in only
    // when it was saved with Remember me and a password.
    const Case cases[] = {
        {"both switches",
         {QStringLiteral("-username=cli@example.com"), QStringLiteral("-password=pw")},
         false,
         std::nullopt,
         "cli@example.com",
         true},
        {"only a user name",
         {QStringLiteral("/USERNAME=cli@example.com")},
         false,
         TStoredSignInData{false, QStringLiteral("stored@example.com"), QString()},
         "stored@example.com",
         false},
        {"legacy key", {}, true, std::nullopt, "legacy@example.com", true},
        {"stored, remember me",
         {},
         false,
         TStoredSignInData{true, QStringLiteral("stored@example.com"), QStringLiteral("pw")},
         "stored@example.com",
         true},
        {"stored, no remember me",
         {},
         false,
         TStoredSignInData{false, QStringLiteral("stored@example.com"), QStringLiteral("pw")},
         "stored@example.com",
         false},
        {"nothing stored", {}, false, std::nullopt, "", false},
    };
    for (const auto& c : cases) {
        // Deleting the key first keeps one case's saved data out of the next.
        TRegistryKey::DeleteKey(TSignInStore(Brand().Product).KeyPath());
        TSignInStore store(Brand().Product);
        if (c.mStored)
            store.SaveStoredSignInData(*c.mStored);
        if (c.mLegacy) {
            auto legacy = TRegistryKey::Create(TSignInStore::LegacyKeyPath());
            legacy->WriteString(QStringLiteral("Username"), QStringLiteral("legacy@example.com"));
            // The legacy password is written protected with the fixed entropy, not as plain text.
            legacy->WriteString(QStringLiteral("Password"), ProtectTextFixedEntropy(QStringLiteral("pw")));
        }
        auto central = MakeCentral();
        central->Start(c.mArguments);
        EXPECT_EQ(central->LoginForm()->Username(), QString::fromLatin1(c.mUsername)) << c.mName;
        EXPECT_EQ(central->IsSignedIn(), c.mSignsIn) << c.mName;
        EXPECT_EQ(central->LoginForm()->isVisible(), !c.mSignsIn) << c.mName;
        // Every start leaves no legacy key behind, also in the cases that never had one.
        EXPECT_FALSE(TRegistryKey::KeyExists(TSignInStore::LegacyKeyPath())) << c.mName;
    }
}

// Only a sign-in the cloud accepted may replace what is stored: a refused one from the window, with
// "Remember" ticked, would otherwise put a mistyped password in place of the one that works.
// What a user does in the sign-in window: types, ticks "Remember" and presses "Sign in".
void SignInFromTheWindow(TVoxidraConfiguration2014& aCentral, const char* aUsername, const char* aPassword) {
    // Fills the window's fields found by object name and presses the button, always with Remember
    // me ticked. The ASSERT inside returns only from this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test.
    QWidget* window = aCentral.LoginForm();
    auto* email = window->findChild<QLineEdit*>(QStringLiteral("Edit_Email"));
    auto* password = window->findChild<QLineEdit*>(QStringLiteral("Edit_Password"));
    auto* remember = window->findChild<QCheckBox*>(QStringLiteral("CheckBox_RememberMe"));
    auto* signIn = window->findChild<QPushButton*>(QStringLiteral("Button_SignIn"));
    ASSERT_TRUE(email && password && remember && signIn);
    email->setText(QString::fromLatin1(aUsername));
    password->setText(QString::fromLatin1(aPassword));
    remember->setChecked(true);
    signIn->click();
}

TEST_F(CentralObjectTest, ARefusedSignInFromTheWindowLeavesTheStoredCredentials) {
    struct Case {
        const char* mName;
        TFakeCloudAnswer mAnswer;
    };
    // Three refusals: a 401 with a reason, a 500 with no body, and a 200 without a token.
    const Case cases[] = {
        {"refused", Answer(401, R"({"Exception":"Invalid user name or password"})")},
        {"server error", Answer(500, "")},
        {"no token", Answer(200, R"({"Email":"other@example.com"})")},
    };
    const TFakeCloudAnswer accepted = mTokenAnswer;
    // Each case resets the store to a user name with neither password nor Remember me, so
    // Start({}) shows the window instead of signing in; the window then sends another user and a
    // wrong password with Remember me ticked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        TRegistryKey::DeleteKey(TSignInStore(Brand().Product).KeyPath());
        TSignInStore(Brand().Product)
            .SaveStoredSignInData({false, QStringLiteral("stored@example.com"), QString()});
        mTokenAnswer = c.mAnswer;
        auto central = MakeCentral();
        central->Start({});
        ASSERT_TRUE(central->LoginForm()->isVisible());
        mCloud.ClearRequests();
        ASSERT_NO_FATAL_FAILURE(SignInFromTheWindow(*central, "other@example.com", "mistyped"));
        // Exactly one token request shows that the click reached the cloud, so an unchanged store
        // below is not merely a sign-in that never went out.
        ASSERT_EQ(RequestsTo("/signin/token").size(), 1u) << "the window's sign-in went out";
        EXPECT_FALSE(central->IsSignedIn());
        const auto stored = TSignInStore(Brand().Product).LoadStoredSignInData();
        ASSERT_TRUE(stored);
        EXPECT_FALSE(stored->mRememberMe);
        EXPECT_EQ(stored->mUsername, QStringLiteral("stored@example.com"));
        EXPECT_TRUE(stored->mPassword.isEmpty());
    }
    // The same window with an accepted sign-in stores what was typed, so the check above can fail.
    mTokenAnswer = accepted;
    auto central = MakeCentral();
    central->Start({});
    ASSERT_NO_FATAL_FAILURE(SignInFromTheWindow(*central, "jan@example.com", "pw"));
    ASSERT_TRUE(central->IsSignedIn());
    const auto stored = TSignInStore(Brand().Product).LoadStoredSignInData();
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->mRememberMe);
    EXPECT_EQ(stored->mUsername, QStringLiteral("jan@example.com"));
    EXPECT_EQ(stored->mPassword, QStringLiteral("pw"));
}

TEST_F(CentralObjectTest, SignOutForgetsThePasswordButKeepsTheUserName) {
    // Saved with Remember me and a password, so Start({}) signs in without showing the window.
    TSignInStore(Brand().Product)
        .SaveStoredSignInData({true, QStringLiteral("jan@example.com"), QStringLiteral("pw")});
    auto central = MakeCentral();
    central->Start({});
    ASSERT_TRUE(central->IsSignedIn());
    // Signs out through the window's commands, as its link does.
    mView->RequestSignOut();
    EXPECT_FALSE(central->IsSignedIn());
    EXPECT_FALSE(mView->mShown);
    EXPECT_TRUE(central->LoginForm()->isVisible());
    // -1: no periodic list request is counting down after the sign-out.
    EXPECT_EQ(central->SecondsUntilRequestReplicatorList(), -1);
    const auto stored = TSignInStore(Brand().Product).LoadStoredSignInData();
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->mRememberMe);
    EXPECT_EQ(stored->mUsername, QStringLiteral("jan@example.com"));
    EXPECT_TRUE(stored->mPassword.isEmpty());
}

// "Clear stored credentials" in the sign-in window, as the central object wires it: the stored
// password is gone, and the next start no longer signs in with it.
TEST_F(CentralObjectTest, ClearingStoredCredentialsForgetsThePassword) {
    TSignInStore(Brand().Product)
        .SaveStoredSignInData({true, QStringLiteral("stored@example.com"), QStringLiteral("pw")});
    const TFakeCloudAnswer accepted = mTokenAnswer;
    // The first start is refused, so the window stays open with the stored user and password
    // filled in, though the cloud is made to accept sign-ins again further down.
    mTokenAnswer = Answer(401, R"({"Exception":"Invalid user name or password"})");
    {
        auto central = MakeCentral();
        // The stored credentials are refused this time: the window shows them.
        central->Start({});
        ASSERT_FALSE(central->IsSignedIn());
        ASSERT_TRUE(central->LoginForm()->isVisible());
        ASSERT_EQ(central->LoginForm()->Password(), QStringLiteral("pw"));
        // The menu action is found by object name on the sign-in window and triggered as a user
        // would pick it.
        auto* clear = central->LoginForm()->findChild<QAction*>(QStringLiteral("MenuItem_ClearSignInData"));
        ASSERT_NE(clear, nullptr);
        clear->trigger();
        EXPECT_TRUE(central->LoginForm()->Username().isEmpty());
        EXPECT_TRUE(central->LoginForm()->Password().isEmpty());
    }
    // The first object is gone here; the store is empty or keeps neither user name nor password.
    const auto stored = TSignInStore(Brand().Product).LoadStoredSignInData();
    EXPECT_TRUE(!stored || (stored->mPassword.isEmpty() && stored->mUsername.isEmpty()));
    // The cloud would accept a sign-in now, so no token request at all shows that the next start
    // had nothing stored to sign in with.
    mTokenAnswer = accepted;
    mCloud.ClearRequests();
    auto next = MakeCentral();
    next->Start({});
    EXPECT_FALSE(next->IsSignedIn());
    EXPECT_TRUE(RequestsTo("/signin/token").empty());
}

// The token request says which program on which computer signs in, how, and brings back the session
// cookie the previous sign-in stored.
TEST_F(CentralObjectTest, TheTokenRequestDescribesTheComputerAndBringsBackTheStoredCookie) {
    // The brand is changed for this test only; TRestore's destructor sets it back when the test
    // leaves this scope, also after a failed ASSERT.
    const TBrandValues saved = Brand();
    TBrandValues brand = saved;
    brand.SigninMethod = QStringLiteral("oidc");
    SetBrand(brand);
    struct TRestore {
        const TBrandValues& mBrand;
        ~TRestore() { SetBrand(mBrand); }
    } restore{saved};

    // Builds the expected description: the host name up to its first dot, cut to 15 characters,
    // then the kernel release up to its first dot. Example: host build-agent-0042.local with
    // release 6.8.0-45-generic gives "build-agent-004 (Linux 6)". The buffer's last byte stays
    // zero, so the name is terminated even when it fills the buffer.
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    struct utsname system {};
    ASSERT_EQ(::uname(&system), 0);
    const QString computer =
        QString::fromLocal8Bit(host).section(QLatin1Char('.'), 0, 0).left(15) + QStringLiteral(" (Linux ") +
        QString::fromLatin1(system.release).section(QLatin1Char('.'), 0, 0) + QLatin1Char(')');
    // A body that does not parse reads as an empty object, so every text below then reads empty.
    const auto body = [this](const TFakeCloudRequest& aRequest) {
        return ParseJson(QString::fromUtf8(aRequest.mBody)).value_or(TJsonValue::Object());
    };
    // Empty texts are left out of the body.
    const auto text = [](const TJsonValue& aObject, const char16_t* aName) {
        // An absent member reads as an empty text, and one that is not a string as a marker that
        // equals no expectation, so a wrong JSON type fails the comparison.
        const TJsonValue* value = aObject.member(aName);
        return !value ? QString() : value->isString() ? value->text() : QStringLiteral("<not a text>");
    };

    auto first = MakeCentral();
    first->Start({QStringLiteral("username=jan@example.com"), QStringLiteral("password=pw")});
    ASSERT_TRUE(first->IsSignedIn());
    auto tokens = RequestsTo("/signin/token");
    ASSERT_EQ(tokens.size(), 1u);
    const TJsonValue asked = body(tokens[0]);
    EXPECT_EQ(text(asked, u"ApplicationType"), QStringLiteral("CallerLookupSetup"));
    EXPECT_EQ(text(asked, u"ProductName"), QStringLiteral("Tavrin"));
    EXPECT_EQ(text(asked, u"SigninMethod"), QStringLiteral("oidc"));
    EXPECT_EQ(text(asked, u"ComputerDescription"), computer);
    // The fresh home holds no cookie before the first sign-in, so the member is left out of the
    // body.
    EXPECT_EQ(text(asked, u"SessionCookie"), QString()) << "nothing stored yet";
    EXPECT_EQ(text(asked, u"SigninMethodUrl"), QString());
    // The first object is destroyed before the next starts, so only the stored cookie links the
    // two sign-ins.
    first.reset();

    // The next program signs in with the cookie the service gave the last one.
    mCloud.ClearRequests();
    auto next = MakeCentral();
    next->Start({QStringLiteral("username=jan@example.com"), QStringLiteral("password=pw")});
    ASSERT_TRUE(next->IsSignedIn());
    tokens = RequestsTo("/signin/token");
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(text(body(tokens[0]), u"SessionCookie"), QStringLiteral("cookie-9"));
}

// A second start used to bring the configuration window forward whenever the sign-in window was
// hidden, also with nobody signed in: a window with no user and no session, whose links opened the
// wizard.
TEST_F(CentralObjectTest, ASecondStartBringsTheSignInWindowWhileNobodyIsSignedIn) {
    // With nobody signed in, a second activation brings the hidden sign-in window back and never
    // shows the configuration window.
    auto central = MakeCentral();
    central->Start({});
    ASSERT_FALSE(central->IsSignedIn());
    central->LoginForm()->hide();
    central->ActivateApplication();
    EXPECT_TRUE(central->LoginForm()->isVisible());
    EXPECT_FALSE(mView->mShown);

    // A second object, signed in; mView now belongs to it.
    auto signedIn = SignedIn();
    signedIn->ActivateApplication();
    EXPECT_FALSE(signedIn->LoginForm()->isVisible()) << "a signed-in user gets the configuration window";
}

TEST_F(CentralObjectTest, SignInFromTheWindowSavesWhatTheUserChose) {
    // The fields are set through the window's setters with Remember me off; after the button's
    // sign-in the store keeps the user name, Remember me off and no password.
    auto central = MakeCentral();
    central->Start({});
    ASSERT_FALSE(central->IsSignedIn());
    central->LoginForm()->SetUsername(QStringLiteral("jan@example.com"));
    central->LoginForm()->SetPassword(QStringLiteral("pw"));
    central->LoginForm()->SetRememberMe(false);
    auto* button = central->LoginForm()->findChild<QPushButton*>(QStringLiteral("Button_SignIn"));
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_TRUE(central->IsSignedIn());
    const auto stored = TSignInStore(Brand().Product).LoadStoredSignInData();
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->mRememberMe);
    EXPECT_EQ(stored->mUsername, QStringLiteral("jan@example.com"));
    EXPECT_TRUE(stored->mPassword.isEmpty());
}

// A countdown set to N fires on the (N+1)-th tick: the list's starts at 30 at the sign-in and is set
// to 30 again when it fires, the progress poll's starts at 15, and without a progress address it asks
// again two ticks later.
TEST_F(CentralObjectTest, CountdownsFireOnTheTickAfterTheyReachZero) {
    // Each row is a fresh signed-in object ticked a given number of times;
    // PeriodicListRequestsSoFar stops it, so nothing sent later counts. Worked through: 30 ticks
    // send nothing, tick 31 sends and resets to 30, 61 ticks still show one, and tick 62 sends the
    // second.
    const struct {
        int mTicks;
        size_t mListRequests;
    } cases[] = {{30, 0}, {31, 1}, {61, 1}, {62, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mTicks);
        auto central = SignedIn();
        Tick(*central, c.mTicks);
        const auto sent = PeriodicListRequestsSoFar(*central);
        ASSERT_EQ(sent.size(), c.mListRequests);
        for (const auto& request : sent)
            EXPECT_EQ(request.mQuery, "userguid=U1&tenantguid=T1&nolog=1");
    }

    // The poll of an integration made elsewhere without a progress address shows it idle at once:
    // the pending state a synchronisation gave it goes on the tick the poll fires.
    auto central = SignedIn();
    // R2 is made the window's selection so the progress poll concerns it; a synchronisation marks
    // its progress Pending.
    const QString id = QStringLiteral("R2");
    mView->mSelectedId = id;
    central->SynchronizeIntegration(id);
    ASSERT_EQ(mModel->IntegrationProgress(id).TaskStatus, QStringLiteral("Pending"));
    std::vector<int> polled;
    // Whenever the poll has cleared the pending state, the tick is noted and a new synchronisation
    // sets it again. Worked through: the poll's countdown of 15 fires on tick 16; with no progress
    // address it is set to 2 and fires on the third tick after, giving 19, 22, 25, 28 and 31.
    for (int tick = 1; tick <= 31; ++tick) {
        central->SecondTimerTimer();
        if (mModel->IntegrationProgress(id).TaskStatus.isEmpty()) {
            polled.push_back(tick);
            central->SynchronizeIntegration(id);
        }
    }
    EXPECT_EQ(polled, (std::vector<int>{16, 19, 22, 25, 28, 31}));
}

TEST_F(CentralObjectTest, ListsAreSortedByNameIgnoringCaseAndChangesRebuildTheMenu) {
    // beta and Alpha in that order from the cloud; lower-case beta sorts after Alpha because case
    // is ignored.
    mListAnswers = {Answer(200, R"({"InfoRecords":[{"ReplicatorId":"B","ApplicationName":"beta"},)"
                                R"({"ReplicatorId":"A","ApplicationName":"Alpha"}]})")};
    auto central = SignedIn();
    ASSERT_EQ(mModel->Integrations().size(), 2u);
    EXPECT_EQ(mModel->Integrations()[0].ApplicationName, QStringLiteral("Alpha"));
    EXPECT_EQ(mModel->Integrations()[1].ApplicationName, QStringLiteral("beta"));
    EXPECT_TRUE(mView->mCalls.contains(QStringLiteral("RepaintReplicators")));

    // The same list again only repaints the selected page.
    mView->mCalls.clear();
    // Asks the cloud for the list again; the answer holds the same two records, so nothing is
    // repainted, and the selection is set to none, an empty id with script -1.
    central->ConfigurationFormLumedraReset();
    EXPECT_FALSE(mView->mCalls.contains(QStringLiteral("RepaintReplicators")))
        << mView->mCalls.join(u',').toStdString();
    EXPECT_TRUE(mView->mCalls.contains(QStringLiteral("SelectReplicator  -1")));
}

TEST_F(CentralObjectTest, EqualNamesKeepTheOrderOfThePairwiseExchangeSort) {
    // Three names are equal once case is ignored, the only place the sort's arrangement of equal
    // keys shows; the JSON is written as UTF-16 and converted to UTF-8, so É arrives as a real
    // accented character, not an escape.
    mListAnswers = {Answer(
        200, QStringLiteral(u"{\"InfoRecords\":[{\"ReplicatorId\":\"S1\",\"ApplicationName\":\"same\"},"
                            u"{\"ReplicatorId\":\"B\",\"ApplicationName\":\"beta\"},"
                            u"{\"ReplicatorId\":\"S2\",\"ApplicationName\":\"Same\"},"
                            u"{\"ReplicatorId\":\"A\",\"ApplicationName\":\"Alpha\"},"
                            u"{\"ReplicatorId\":\"E\",\"ApplicationName\":\"\u00c9clair\"},"
                            u"{\"ReplicatorId\":\"S3\",\"ApplicationName\":\"same\"}]}")
                 .toUtf8())};
    auto central = SignedIn();
    QStringList order;
    for (const auto& record : mModel->Integrations())
        order << record.ReplicatorId;
    // A stable sort would give S1 before S2; only A to Z are lowered, so the accented name comes last.
    EXPECT_EQ(order, (QStringList{"A", "B", "S2", "S1", "S3", "E"}));
}

TEST_F(CentralObjectTest, CreatingWithLocalSettingsSendsOnlyThePlaceholderToTheCloud) {
    auto central = SignedIn(); // the sign-in result keeps data source settings locally
    // The create's answer lists N1 beside the two known records; the new id is the one that was
    // not in the list the object held.
    mChangeAnswer.mBody =
        R"({"InfoRecords":[{"ReplicatorId":"R1","ApplicationName":"alpha"},)"
        R"({"ReplicatorId":"R2","ApplicationName":"Zeta"},{"ReplicatorId":"N1","ApplicationName":"New"}]})";
    TVoxidra2014CommunicationCommandReplicatorInfoRecord command;
    command.ApplicationName = QStringLiteral("New");
    command.DatasourceType = QStringLiteral("hubspot");
    // A secret setting that must not appear in the create's body.
    command.DatasourceSettings = {{QStringLiteral("ApiKey"), QStringLiteral("secret-key")}};
    central->CreateIntegration(command);

    const auto posts = RequestsTo("/api/integration");
    // The scheduler check of an integration that synchronises locally goes to the local service.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].mMethod, "POST");
    EXPECT_TRUE(posts[0].mBody.contains(R"("DatasourceSettings":{"Source":"Local"})"))
        << posts[0].mBody.toStdString();
    EXPECT_FALSE(posts[0].mBody.contains("secret-key"));
    // N1 is selected, and 250 ms were slept before the new integration's scheduler check.
    EXPECT_EQ(mView->mSelectedId, QStringLiteral("N1"));
    EXPECT_EQ(mSlept, 250);
    // Every queued log line is checked, so the settings reach the cloud log by no path either.
    for (const auto& record : central->CorventQueue())
        EXPECT_FALSE(record.Message.contains(QLatin1String("DatasourceSettings")))
            << record.Message.toStdString();
}

// Another computer's delete keeps the count at two, so the new integration can be told only by its
// id, not by the list having grown.
TEST_F(CentralObjectTest, TheNewIntegrationIsFoundAlsoWhenTheCountStaysTheSame) {
    auto central = SignedIn();
    // Another computer deleted R2 meanwhile: two before, two after, and one of them is new.
    mChangeAnswer.mBody = R"({"InfoRecords":[{"ReplicatorId":"R1","ApplicationName":"alpha"},)"
                          R"({"ReplicatorId":"N1","ApplicationName":"New"}]})";
    TVoxidra2014CommunicationCommandReplicatorInfoRecord command;
    command.ApplicationName = QStringLiteral("New");
    central->CreateIntegration(command);
    EXPECT_EQ(mView->mSelectedId, QStringLiteral("N1"));

    // An answer without a new id selects nothing new and asks for no scheduler check.
    mSlept = 0;
    // The same answer again holds no id the object did not know, so nothing new is selected and
    // there is no sleep before a scheduler check.
    central->CreateIntegration(command);
    EXPECT_EQ(mSlept, 0);
}

// The wizard as the central object sees it, recording the answers it gets.
class TRecordingWizard : public TIdleRecognitionWizard {
public:
    void DatasourceRequestDataResponse(const QString& aId, const QString& aFail,
                                       const TJsonValue* aResult) override {
        mAnswers << QStringLiteral("data ") + aId + QLatin1Char(' ') + aFail + QLatin1Char(' ') +
                        (aResult ? aResult->toText() : QStringLiteral("<none>"));
    }
    void DatasourceRequestInfoResponse(const QString& aId, const QString& aFail,
                                       const TJsonValue* aResult) override {
        mAnswers << QStringLiteral("info ") + aId + QLatin1Char(' ') + aFail + QLatin1Char(' ') +
                        (aResult ? aResult->toText() : QStringLiteral("<none>"));
    }
    QStringList mAnswers;
};

// The factory keeps the wizard it made; SignedIn makes it during construction, so the pointer is
// set before the loop reads it.
TEST_F(CentralObjectTest, PreviewsThroughTheCloudReachTheWizardWithTheirRequestIds) {
    TRecordingWizard* wizard = nullptr;
    mWizardFactory = [&] {
        auto made = std::make_unique<TRecordingWizard>();
        wizard = made.get();
        return made;
    };
    // One body answers both the data and the info request, since they share mOtherAnswer.
    mOtherAnswer = Answer(200, R"({"Fields":["Name"]})");
    auto central = SignedIn();
    const TVoxidra2014CommunicationIdentifierValueRecordArray settings = {
        {QStringLiteral("ApiKey"), QStringLiteral("k")}};
    central->RequestDatasourceDataFromCloud(QStringLiteral("hubspot"), QStringLiteral("REQ-1"), settings, 0);
    central->RequestDatasourceInfoFromCloud(QStringLiteral("hubspot"), QStringLiteral("REQ-2"), settings,
                                            QStringLiteral("Tables"));
    // The answers come back through posted events, so events are processed for up to 5 s until
    // both have arrived.
    QElapsedTimer waited;
    waited.start();
    while (wizard->mAnswers.size() < 2 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(wizard->mAnswers,
              (QStringList{R"(data REQ-1  {"Fields":["Name"]})", R"(info REQ-2  {"Fields":["Name"]})"}));
    const auto data = RequestsTo("/api/datasourcedata");
    ASSERT_EQ(data.size(), 1u);
    // The data body has no ReturnSize member when the count asked for is 0; the info body ends
    // with an Info member naming what was asked.
    EXPECT_EQ(
        data[0].mBody,
        R"({"TenantGuid":"T1","UserGuid":"U1","DatasourceType":"hubspot","DatasourceSettings":{"ApiKey":"k"}})")
        << "no ReturnSize for a count of 0";
    const auto info = RequestsTo("/api/datasourceinfo");
    ASSERT_EQ(info.size(), 1u);
    EXPECT_TRUE(info[0].mBody.endsWith(R"("DatasourceSettings":{"ApiKey":"k"},"Info":"Tables"})"))
        << info[0].mBody.toStdString();
}

TEST_F(CentralObjectTest, TheProductCheckAsksTheSignInApi) {
    // The product check asks the sign-in API with product and application as query items, carrying
    // the session's bearer.
    mOtherAnswer = Answer(200, R"({"Product":"Tavrin","CurrentVersion":"2014.2"})");
    auto central = SignedIn();
    EXPECT_EQ(
        central->GetProductVersion(eVoxidra2014CommunicationApplicationCallerLookupSetup).mCurrentVersion,
        QStringLiteral("2014.2"));
    const auto products = RequestsTo("/signin/products");
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0].mQuery, "product=Tavrin&application=CallerLookupSetup");
    EXPECT_EQ(products[0].Header("Authorization"), "Bearer tok-123");
}

TEST_F(CentralObjectTest, TestCallFieldsStartAsDefaultsAndSavedValuesReplaceSix) {
    auto text = [](const TVoxidra2014CommunicationIdentifierValueRecordArray& aBag, const char* aName) {
        return VariantValueToText(
            GetIdentifierValue(aBag, QString::fromLatin1(aName), QStringLiteral("<none>")));
    };
    // The call fields a script test runs with, as the screen-pop part is handed them. A script that
    // reads no call field asks the user for none: the test runs with the values as they are.
    const auto callFieldsOfATest = [&](TVoxidraConfiguration2014& aCentral) {
        // Runs a web-page script test with no values typed; the recording executer keeps the
        // script, and its call fields are what the test ran with. An empty list comes back when
        // nothing ran, after the failed expectation.
        mScriptsRun.clear();
        TVoxidra2014CommunicationReplicatorScriptRecord page;
        page.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage;
        page.WebPage = QStringLiteral("https://crm.example/");
        aCentral.WizardFormTestScript(page, {});
        EXPECT_EQ(mScriptsRun.size(), 1u);
        return mScriptsRun.empty() ? TVoxidra2014CommunicationIdentifierValueRecordArray()
                                   : mScriptsRun[0].CallFields;
    };
    const auto names = [](const TVoxidra2014CommunicationIdentifierValueRecordArray& aBag) {
        QStringList list;
        for (const auto& field : aBag)
            list << field.Identifier;
        return list;
    };
    {
        auto central = SignedIn();
        const auto fields = callFieldsOfATest(*central);
        // Eleven fields: the eight test values first, then the application name, email, user API
        // settings and user GUID of whoever runs the test.
        EXPECT_EQ(names(fields), (QStringList{QStringLiteral("Caller number"), QStringLiteral("Caller name"),
                                              QStringLiteral("Device number"), QStringLiteral("Device name"),
                                              QStringLiteral("Ddi number"), QStringLiteral("Ddi name"),
                                              QStringLiteral("Start time"),
                                              QStringLiteral("Application name"), QStringLiteral("Email"),
                                              QStringLiteral("UserApiSettings"), QStringLiteral("UserGuid")}))
            << "the eight of a new user, then who runs the test";
        EXPECT_EQ(text(fields, "Caller number"), QStringLiteral("0123456789"));
        EXPECT_EQ(text(fields, "Ddi name"), QStringLiteral("Support"));
        EXPECT_EQ(text(fields, "Application name"), QString());
    }
    const struct {
        const char* mSaved;
        const char* mField;
        const char* mValue;
    } saved[] = {{"Number", "Caller number", "0201234567"},
                 {"NumberName", "Caller name", "Piet Pieters"},
                 {"Device", "Device number", "101"},
                 {"DeviceName", "Device name", "Desk 101"},
                 {"DDI", "Ddi number", "300"},
                 {"DDIName", "Ddi name", "Sales"}};
    // The key is written when it is closed.
    const auto save = [](const std::function<void(TRegistryKey&)>& aChange) {
        // The key object lives only to the end of this full expression, so its destruction writes
        // the values before the next object reads them.
        aChange(*TRegistryKey::Create(TSignInStore(Brand().Product).KeyPath()));
    };
    save([&](TRegistryKey& aKey) {
        for (const auto& value : saved)
            aKey.WriteString(QStringLiteral("TestScriptValues/") + QLatin1String(value.mSaved),
                             QString::fromLatin1(value.mValue));
    });
    {
        auto central = SignedIn();
        const auto fields = callFieldsOfATest(*central);
        for (const auto& value : saved)
            EXPECT_EQ(text(fields, value.mField), QString::fromLatin1(value.mValue)) << value.mField;
        // The start time is 19 characters, the length of the layout Timestamp writes.
        EXPECT_EQ(text(fields, "Start time").size(), 19);
        EXPECT_EQ(text(fields, "Application name"), QString());
    }
    // With one saved value removed, that field reads empty rather than its default, while the
    // other five saved values stay.
    save([](TRegistryKey& aKey) { aKey.DeleteValue(QStringLiteral("TestScriptValues/Device")); });
    auto central = SignedIn();
    const auto fields = callFieldsOfATest(*central);
    EXPECT_EQ(text(fields, "Device number"), QString()) << "a missing saved value reads as empty";
    EXPECT_EQ(text(fields, "Device name"), QStringLiteral("Desk 101"));
}

TEST_F(CentralObjectTest, EachUpdateSendsItsUpdateKindAndAnUnchangedScriptSendsNothing) {
    mListAnswers = {Answer(200, R"({"InfoRecords":[{"ReplicatorId":"R1","ApplicationName":"alpha",)"
                                R"("Scripts":[{"Name":"first"},{"Name":"second"}]},)"
                                R"({"ReplicatorId":"R2","ApplicationName":"Zeta"}]})")};
    // The change answer is the same list, so after each call the scripts read as enabled again;
    // script 0 being on already is why the switch-on row sends nothing.
    mChangeAnswer = mListAnswers.back();
    auto central = SignedIn();
    ASSERT_EQ(central->GetReplicatorInfoRecord(QStringLiteral("R1")).Scripts.size(), 2u);
    TVoxidra2014CommunicationCommandReplicatorInfoRecord rename;
    rename.ReplicatorId = QStringLiteral("R1");
    rename.ApplicationName = QStringLiteral("renamed");
    rename.UpdateType = eVoxidra2014CommunicationCommandReplicatorInfoUpdateReplicatorName;
    struct Case {
        const char* mName;
        std::function<void()> mCall;
        const char* mUpdateType; // nullptr: nothing is sent
        QString mSettings;       // what the body's integration settings say, in short
        const char* mBodyPart = nullptr;
    };
    // Rename sends the new name without a Scripts member; enable sends no name, hence two spaces;
    // switching script 1 off sends the list with first on and second off; switching on a script
    // that is on, an index past a list of two, or an unknown integration sends nothing.
    const Case cases[] = {
        {"rename", [&] { central->UpdateReplicator(rename, true); }, "ApplicationName",
         QStringLiteral("R1 renamed scripts=")},
        {"enable", [&] { central->EnableIntegration(QStringLiteral("R1"), true); }, "Enabled",
         QStringLiteral("R1  scripts="), R"("Enabled":true)"},
        {"a script switched off", [&] { central->EnableScript(QStringLiteral("R1"), 1, false); }, "Scripts",
         QStringLiteral("R1  scripts=first:on,second:off")},
        {"a script switched on", [&] { central->EnableScript(QStringLiteral("R1"), 0, true); }, nullptr, {}},
        {"a script beyond the list",
         [&] { central->EnableScript(QStringLiteral("R1"), 2, false); },
         nullptr,
         {}},
        {"an unknown integration",
         [&] { central->EnableScript(QStringLiteral("R9"), 0, false); },
         nullptr,
         {}},
    };
    // Reduces a body to "<guid> <name> scripts=<name:on or off, ...>"; a missing member reads
    // empty, and a script without an Enabled member counts as on.
    auto settingsOf = [](const QByteArray& aBody) {
        const auto body = ParseJson(QString::fromUtf8(aBody));
        const TJsonValue* settings = body ? body->member(u"IntegrationSettings") : nullptr;
        // A body that does not parse or has no IntegrationSettings gives a text that no case
        // expects.
        if (!settings)
            return QStringLiteral("<no settings>");
        auto text = [&](QStringView aName) {
            const TJsonValue* member = settings->member(aName);
            return member ? member->text() : QString();
        };
        QStringList scripts;
        if (const TJsonValue* list = settings->member(u"Scripts"))
            for (const TJsonValue& script : list->items()) {
                const TJsonValue* on = script.member(u"Enabled");
                scripts << script.member(u"Name")->text() +
                               QLatin1String(on && !on->toBoolean() ? ":off" : ":on");
            }
        return text(u"IntegrationGuid") + QLatin1Char(' ') + text(u"ApplicationName") +
               QStringLiteral(" scripts=") + scripts.join(QLatin1Char(','));
    };
    // Requests are cleared per case, so each case sees only the PUTs its own call made.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        mCloud.ClearRequests();
        c.mCall();
        const auto puts = RequestsTo("/api/integration");
        if (!c.mUpdateType) {
            EXPECT_TRUE(puts.empty());
            continue;
        }
        ASSERT_EQ(puts.size(), 1u);
        EXPECT_EQ(puts[0].mMethod, "PUT");
        EXPECT_TRUE(puts[0].mBody.contains(R"("UpdateType":")" + QByteArray(c.mUpdateType) + '"'))
            << puts[0].mBody.toStdString();
        EXPECT_EQ(settingsOf(puts[0].mBody), c.mSettings);
        if (c.mBodyPart) {
            EXPECT_TRUE(puts[0].mBody.contains(c.mBodyPart)) << puts[0].mBody.toStdString();
        }
    }
}

// The page showed the call's whole error text, JSON body and state name included: it says why in
// words, and the log keeps the whole answer.
TEST_F(CentralObjectTest, ARefusedSynchronizeShowsTheServersTextOnThePage) {
    // A 400 whose body is {"Exception":"x"} puts just x on R1's page; the log line holds the whole
    // error body, with or without the status suffix.
    auto central = SignedIn();
    mChangeAnswer = Answer(400, R"({"Exception":"x"})");
    central->SynchronizeIntegration(QStringLiteral("R1"));
    EXPECT_TRUE(mView->mCalls.contains(QStringLiteral("SyncMessage R1 x")))
        << mView->mCalls.join(u'|').toStdString();
    ASSERT_FALSE(central->CorventQueue().empty());
    EXPECT_TRUE(
        central->CorventQueue().back().Message.contains(QLatin1String("; Error={\"Exception\":\"x\"}")) ||
        central->CorventQueue().back().Message.contains(
            QLatin1String("; Error={\"Exception\":\"x\"} (Status=ProtocolError")))
        << central->CorventQueue().back().Message.toStdString();

    // The delete's answer is a 200 list; the DELETE names the integration in its query, and the
    // selection is cleared.
    mChangeAnswer = Answer(200, kList);
    central->DeleteIntegration(QStringLiteral("R1"));
    EXPECT_TRUE(mView->mSelectedId.isEmpty()) << "deleting leaves no selection";
    const auto deletes = RequestsTo("/api/integration");
    ASSERT_FALSE(deletes.empty());
    EXPECT_EQ(deletes.back().mQuery, "userguid=U1&tenantguid=T1&integrationguid=R1");
}

// The third failed request in a row was read as an empty list: a minute after the cloud stopped
// answering, every integration vanished from the window. The list stays; the state says it is lost.
TEST_F(CentralObjectTest, ThreeFailedPeriodicListsInARowSayTheConnectionIsLostAndKeepTheList) {
    // Periodic requests take mListAnswers here, since no periodic answers are set; the list is
    // made to fail only after the sign-in.
    auto central = SignedIn();
    ASSERT_EQ(mModel->Integrations().size(), 2u);
    EXPECT_FALSE(mModel->CloudOfflineSince().isValid());
    mListAnswers = {Answer(500, "")};
    // One periodic request, then until its answer has been handled.
    auto askAndHandle = [&](int aFailures) {
        Tick(*central, kTicksToThePeriodicList);
        // The failure counter changes only when the answer has been handled on this thread, so
        // waiting on it means the request of this round is done.
        return ProcessUntil([&] { return central->LumedraAsyncErrorCounter() == aFailures; });
    };
    ASSERT_TRUE(askAndHandle(1));
    EXPECT_EQ(mModel->Integrations().size(), 2u) << "one failure keeps the list";
    const QDateTime since = mModel->CloudOfflineSince();
    EXPECT_TRUE(since.isValid()) << "offline since the first failure";
    // After two failures the state is still OK; from the third on it is NotOk, while the list and
    // the first failure's time stay as they were.
    ASSERT_TRUE(askAndHandle(2));
    EXPECT_EQ(mModel->Integrations().size(), 2u) << "two failures keep the list";
    EXPECT_EQ(mModel->CloudState(), eLumedraStateOK);
    for (int failures = 3; failures <= 5; ++failures) {
        ASSERT_TRUE(askAndHandle(failures));
        EXPECT_EQ(mModel->Integrations().size(), 2u) << failures << " failures keep the list";
        EXPECT_EQ(mModel->CloudState(), eLumedraStateNotOk);
        EXPECT_EQ(mModel->CloudOfflineSince(), since);
    }
    // Back when the cloud answers.
    mListAnswers = {Answer(200, kList)};
    // A success brings the counter back to 0; the state then returns to OK and the offline time is
    // cleared.
    ASSERT_TRUE(askAndHandle(0));
    ASSERT_TRUE(ProcessUntil([&] { return mModel->CloudState() == eLumedraStateOK; }));
    EXPECT_FALSE(mModel->CloudOfflineSince().isValid());
}

TEST_F(CentralObjectTest, EveryTwentiethTickChecksTheTokenByTheEnvironmentsClock) {
    const QDateTime signedInAt = mNowUtc;
    // A sign-in answer with its own token and an expiry aSecondsValid seconds after the sign-in
    // time, in the layout Timestamp writes.
    auto tokenAnswer = [&](int aStatus, const char* aToken, int aSecondsValid) {
        return Answer(aStatus,
                      QByteArray(kSignInResult)
                          .replace("tok-123", aToken)
                          .replace("2099-01-01 00:00:00", Timestamp(signedInAt.addSecs(aSecondsValid))));
    };
    const TFakeCloudAnswer refused = Answer(401, R"({"Exception":"expired"})");
    struct Case {
        const char* mName;
        int mSecondsValid;  // of the token the sign-in hands out
        int mSecondsPassed; // on the clock before the 20th tick
        TFakeCloudAnswer mRefresh;
        bool mRefreshAsked;
        bool mSignedIn;
        bool mReloaded;
        const char* mToken; // the one the next call carries
    };
    // Seconds left at the 20th tick are validity less time passed: 400 left asks nothing, 250 left
    // asks for a new token, a refused refresh with 250 left keeps the session, and one with 50
    // left signs out. A new token valid for an hour also reloads, seen as LanguageChanged; one
    // valid for 200 s is taken without a reload.
    const Case cases[] = {
        {"400 s left: no refresh", 400, 0, refused, false, true, false, "tok-123"},
        {"new token for an hour: taken and reloaded", 250, 0, tokenAnswer(200, "tok-456", 3600), true, true,
         true, "tok-456"},
        {"new token for 200 s: taken, no reload", 250, 0, tokenAnswer(200, "tok-456", 200), true, true, false,
         "tok-456"},
        {"refused with 250 s left: kept", 250, 0, refused, true, true, false, "tok-123"},
        {"refused with 50 s left: signed out", 250, 200, refused, true, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        mNowUtc = signedInAt;
        mTokenAnswer = tokenAnswer(200, "tok-123", c.mSecondsValid);
        auto central = SignedIn();
        ASSERT_TRUE(central->IsSignedIn());
        mTokenAnswer = c.mRefresh;
        mView->mCalls.clear();
        // The first 19 ticks never ask for a token; the clock moves only before the 20th, so the
        // time left is exact.
        for (int tick = 0; tick < 19; ++tick)
            central->SecondTimerTimer();
        EXPECT_TRUE(RequestsTo("/signin/token").empty());
        mNowUtc = signedInAt.addSecs(c.mSecondsPassed);
        central->SecondTimerTimer();
        EXPECT_EQ(RequestsTo("/signin/token").size(), c.mRefreshAsked ? 1u : 0u);
        EXPECT_EQ(central->IsSignedIn(), c.mSignedIn);
        EXPECT_EQ(central->LoginForm()->isVisible(), !c.mSignedIn) << "the sign-in window comes back";
        EXPECT_EQ(mView->mCalls.contains(QStringLiteral("StateSignedOut")), !c.mSignedIn);
        EXPECT_EQ(mView->mCalls.contains(QStringLiteral("LanguageChanged")), c.mReloaded);
        EXPECT_EQ(mModel->SignInResult().SecurityToken, QString::fromLatin1(c.mToken));
        // While signed in, a fresh list request shows which token the next call carries.
        if (c.mSignedIn) {
            mCloud.ClearRequests();
            central->ConfigurationFormLumedraReset();
            const auto lists = RequestsTo("/api/integration");
            ASSERT_EQ(lists.size(), 1u);
            EXPECT_EQ(lists[0].Header("Authorization"), "Bearer " + QByteArray(c.mToken));
        }
    }
}

// The user used to land in the sign-in window without a word about why.
TEST_F(CentralObjectTest, AnExpiredSessionSaysWhyTheSignInWindowIsBack) {
    // The token is valid for 50 s on the fixture's clock, which does not move here, and the
    // refresh is refused, so the 20th tick signs out.
    mTokenAnswer.mBody =
        QByteArray(kSignInResult).replace("2099-01-01 00:00:00", Timestamp(mNowUtc.addSecs(50)));
    auto central = SignedIn();
    mTokenAnswer = Answer(401, R"({"Exception":"expired"})");
    for (int tick = 0; tick < 20; ++tick)
        central->SecondTimerTimer();
    ASSERT_FALSE(central->IsSignedIn()) << "under 60 s left after a failed refresh";
    EXPECT_EQ(central->LoginForm()->StateText(),
              QStringLiteral("Your session has expired, please sign in again"));
    EXPECT_TRUE(central->LoginForm()->isVisible());

    // A sign-out the user asked for needs no explanation.
    central.reset();
    // A second object signs in normally and the user signs out; the window then shows no text
    // about an expired session.
    mTokenAnswer = Answer(200, kSignInResult);
    auto other = SignedIn();
    mView->RequestSignOut();
    QCoreApplication::processEvents();
    ASSERT_FALSE(other->IsSignedIn());
    EXPECT_FALSE(other->LoginForm()->StateText().contains(QLatin1String("expired")));
}

TEST_F(CentralObjectTest, EveryCallGoesOutWithItsMethodAddressAndBearer) {
    // ApiSettings is emptied, so data source settings are not kept locally; C1 synchronises in the
    // cloud, so its scheduler check goes to the cloud.
    mTokenAnswer.mBody =
        QByteArray(kSignInResult)
            .replace(R"("ApiSettings":"StoreDatasourceSettingsLocal=True")", R"("ApiSettings":"")");
    mListAnswers = {
        Answer(200, R"({"InfoRecords":[{"ReplicatorId":"C1","ApplicationName":"Cloud","CloudSync":true,)"
                    R"("Enabled":true,"DatasourceSettings":{"ApiKey":"k"}}]})")};
    mChangeAnswer = mListAnswers.back();
    auto central = SignedIn();
    struct Case {
        const char* mName;
        std::function<void()> mCall;
        QByteArray mMethod;
        QByteArray mPath;
        QByteArray mQuery;
        const char* mBodyPart;
    };
    TVoxidra2014CommunicationCommandTriggerScriptRecord trigger;
    trigger.CSDFilename = QStringLiteral("crm.csd");
    // Every call must send the JSON content type and the session's bearer; for the hash call the
    // whole link is percent-encoded in the url item, colon, slashes, question mark, equals signs
    // and ampersand included.
    const Case cases[] = {
        {"list", [&] { central->ConfigurationFormLumedraReset(); }, "GET", "/api/integration",
         "userguid=U1&tenantguid=T1", nullptr},
        {"enable", [&] { central->EnableIntegration(QStringLiteral("C1"), false); }, "PUT",
         "/api/integration", "", R"("UpdateType":"Enabled")"},
        {"synchronize", [&] { central->SynchronizeIntegration(QStringLiteral("C1")); }, "PUT",
         "/api/integration", "", R"("UpdateType":"Synchronize")"},
        {"scheduler", [&] { central->CheckScheduler(QStringLiteral("C1")); }, "GET", "/api/checkscheduler",
         "userguid=U1&tenantguid=T1&integrationguid=C1", nullptr},
        {"trigger", [&] { central->TriggerScript(trigger); }, "POST", "/api/triggerscript", "",
         R"({"CSDFilename":"crm.csd","CSDParams":{},"CallFields":{},"RecognitionFields":{}})"},
        {"hash", [&] { central->AddHashToBrowserScriptUrl(QStringLiteral("https://x/?a=1&b=2")); }, "GET",
         "/api/AddHashToBrowserScriptUrl", "url=https%3A%2F%2Fx%2F%3Fa%3D1%26b%3D2", nullptr},
        {"delete", [&] { central->DeleteIntegration(QStringLiteral("C1")); }, "DELETE", "/api/integration",
         "userguid=U1&tenantguid=T1&integrationguid=C1", nullptr},
    };
    for (const auto& c : cases) {
        mCloud.ClearRequests();
        c.mCall();
        // The cloud log posts on its own; only the call's own request counts here.
        const auto requests = RequestsTo(c.mPath);
        ASSERT_FALSE(requests.empty()) << c.mName;
        // Only the first request to the call's path is checked; a call may send more, such as a
        // scheduler check after an enable.
        const auto& request = requests.front();
        EXPECT_EQ(request.mMethod, c.mMethod) << c.mName;
        EXPECT_EQ(request.mPath, c.mPath) << c.mName;
        EXPECT_EQ(request.mQuery, c.mQuery) << c.mName;
        EXPECT_EQ(request.Header("Authorization"), "Bearer tok-123") << c.mName;
        EXPECT_EQ(request.Header("Content-Type"), "application/json") << c.mName;
        if (c.mBodyPart) {
            EXPECT_TRUE(request.mBody.contains(c.mBodyPart))
                << c.mName << ": " << request.mBody.toStdString();
        }
    }
    // With the default other answer, the hashed link is that answer's body as it came.
    EXPECT_EQ(central->AddHashToBrowserScriptUrl(QStringLiteral("https://x/")),
              QStringLiteral("https://x/#hash"));
}

// The program's own requests, noting for each call the path it asked for and whether the wait cursor
// was over the windows while it held the window's thread.
class TCursorNotingRequests : public TServiceHttpsRequests {
public:
    explicit TCursorNotingRequests(QStringList& aCalls)
        : mCalls(aCalls) {}
    THttpsWithCertCheckResponse BearerRequest(THttpMethod aMethod, const QString& aUrl, const QString& aBody,
                                              const QString& aToken, const QString& aContentType,
                                              int aTimeout) override {
        // overrideCursor gives the top of the application's override stack, nullptr when none is
        // set, so the note tells whether the wait cursor was on when this call went out.
        const QCursor* cursor = QGuiApplication::overrideCursor();
        mCalls << QUrl(aUrl).path() + (cursor && cursor->shape() == Qt::WaitCursor
                                           ? QStringLiteral(" waiting")
                                           : QStringLiteral(" without the wait cursor"));
        // Noted first, then the request is made as usual, so the test still gets real answers from
        // the fake server.
        return TServiceHttpsRequests::BearerRequest(aMethod, aUrl, aBody, aToken, aContentType, aTimeout);
    }

private:
    QStringList& mCalls;
};

class CentralObjectBusyTest : public CentralObjectTest {
protected:
    void Adjust(TProgramSettings& aSettings, TVoxidraConfiguration2014Environment& aEnvironment) override {
        // Pages on this host are the ones whose test asks the cloud to add a hash to the link.
        aSettings.mBrowserScriptHost = QStringLiteral("browserscript.example");
        aEnvironment.mCreateHttpsRequests = [this] {
            return std::make_unique<TCursorNotingRequests>(mCalls);
        };
    }
    QStringList mCalls;
};

// The scheduler check after an Enable, a delete and a Finish, and the test of a server macro and of a
// page on the browser-script site, held the window's thread without the wait cursor (and without
// dropping what was clicked meanwhile): only five calls had it. Every call of the session has it now,
// once, and it is gone when the call is.
TEST_F(CentralObjectBusyTest, EveryCallToTheCloudShowsTheWaitCursorWhileItHoldsTheWindow) {
    // Settings are not local and the one integration synchronises in the cloud, so an enable, a
    // delete and a finished create each also send a scheduler check.
    mTokenAnswer.mBody =
        QByteArray(kSignInResult)
            .replace(R"("ApiSettings":"StoreDatasourceSettingsLocal=True")", R"("ApiSettings":"")");
    const QByteArray cloudOne =
        R"({"ReplicatorId":"C1","ApplicationName":"Cloud","CloudSync":true,"Enabled":true})";
    mListAnswers = {Answer(200, "{\"InfoRecords\":[" + cloudOne + "]}")};
    mChangeAnswer = mListAnswers.back();
    auto central = SignedIn();
    TVoxidra2014CommunicationReplicatorScriptRecord macro;
    macro.Name = QStringLiteral("Lookup");
    macro.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeServerCSD;
    macro.CSDFileName = QStringLiteral("lookup.csd");
    TVoxidra2014CommunicationReplicatorScriptRecord page;
    page.Name = QStringLiteral("Card");
    page.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage;
    page.WebPage = QStringLiteral("https://browserscript.example/card");
    TVoxidra2014CommunicationCommandReplicatorInfoRecord create;
    create.ApplicationName = QStringLiteral("Cloud two");
    create.DatasourceType = QStringLiteral("hubspot");
    struct Case {
        const char* mName;
        std::function<void()> mCall;
        QStringList mPaths; // what the call asked the cloud, in turn
    };
    const QString integration = QStringLiteral("/api/integration");
    const QString scheduler = QStringLiteral("/api/checkscheduler");
    // Each row lists the paths its call sends, in order; the create row changes the change answer
    // inside its lambda, so C2 appears only in that call's answer.
    const Case cases[] = {
        {"connect", [&] { central->ConfigurationFormLumedraReset(); }, {integration}},
        {"enable", [&] { central->EnableIntegration(QStringLiteral("C1"), true); }, {integration, scheduler}},
        {"delete", [&] { central->DeleteIntegration(QStringLiteral("C1")); }, {integration, scheduler}},
        {"finish a create",
         [&] {
             mChangeAnswer = Answer(
                 200, "{\"InfoRecords\":[" + cloudOne +
                          R"(,{"ReplicatorId":"C2","ApplicationName":"Cloud two","CloudSync":true}]})");
             central->CreateIntegration(create);
         },
         {integration, scheduler}},
        {"test a server macro",
         [&] { central->WizardFormTestScript(macro, {}); },
         {QStringLiteral("/api/triggerscript")}},
        {"test a page of the browser-script site",
         [&] { central->WizardFormTestScript(page, {}); },
         {QStringLiteral("/api/AddHashToBrowserScriptUrl")}},
    };
    // Each path is expected once with the wait cursor on, and afterwards no override cursor is
    // left, so the cursor is set and removed around each call, not around a whole series.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        mCalls.clear();
        c.mCall();
        QStringList held;
        for (const QString& path : c.mPaths)
            held << path + QStringLiteral(" waiting");
        EXPECT_EQ(mCalls, held);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the wait cursor goes with the call";
    }
}

TEST_F(CentralObjectTest, FailedCallsLeaveTheirLogLinesAndAFailedSaveIsShown) {
    auto central = SignedIn();
    // A 500 with body oops makes the trigger fail; the log line ends with the status name, the
    // reason phrase and the body.
    mOtherAnswer = Answer(500, "oops");
    TVoxidra2014CommunicationCommandTriggerScriptRecord trigger;
    EXPECT_FALSE(central->TriggerScript(trigger));
    EXPECT_TRUE(central->CorventQueue().back().Message.endsWith(
        QLatin1String("; Response failed (Status=ProtocolError, Code=Internal Server Error, Body=oops)")))
        << central->CorventQueue().back().Message.toStdString();

    // A failed create shows one error whose second line is the reason phrase when the body is
    // empty, and the list is left alone.
    mChangeAnswer = Answer(500, "");
    TVoxidra2014CommunicationCommandReplicatorInfoRecord command;
    command.ApplicationName = QStringLiteral("New");
    central->CreateIntegration(command);
    ASSERT_EQ(mErrors.size(), 1);
    // Why, in words: the state's name and the body are for the log.
    EXPECT_EQ(mErrors[0], QStringLiteral("Unable to save the recognition\nInternal Server Error"));
    EXPECT_EQ(mModel->Integrations().size(), 2u) << "the list stays as it was";

    mErrors.clear();
    // With a JSON body the error's second line is its Exception text, while the log keeps the body
    // together with status and code.
    mChangeAnswer = Answer(400, R"({"Exception":"database busy"})");
    central->CreateIntegration(command);
    ASSERT_EQ(mErrors.size(), 1);
    EXPECT_EQ(mErrors[0], QStringLiteral("Unable to save the recognition\ndatabase busy"));
    EXPECT_TRUE(central->CorventQueue().back().Message.contains(
        QLatin1String(R"({"Exception":"database busy"} (Status=ProtocolError, Code=Bad Request))")))
        << "the log keeps the whole answer: " << central->CorventQueue().back().Message.toStdString();
}

// A gateway's error page that is not JSON can be megabytes, and the cloud log is written on the
// window's thread: the line keeps what one line may cost, redacted, and says how much it left out.
TEST_F(CentralObjectTest, ALargeErrorPageIsLoggedCutAndWithoutItsSecrets) {
    // A page of over a mebibyte with a token value at each end; the log line must hold neither
    // value, stay within kRedactedLineLimit plus 200, show the redacted start, and end by saying
    // how many characters it left out.
    auto central = SignedIn();
    const QByteArray page =
        "<html>token=Zq7Sekr1t " + QByteArray(1024 * 1024, 'x') + " token=Zq7Sekr1t</html>";
    mOtherAnswer = Answer(502, page);
    TVoxidra2014CommunicationCommandTriggerScriptRecord trigger;
    EXPECT_FALSE(central->TriggerScript(trigger));
    const QString message = central->CorventQueue().back().Message;
    EXPECT_FALSE(message.contains(QLatin1String("Sekr")));
    EXPECT_LE(message.size(), kRedactedLineLimit + 200);
    EXPECT_TRUE(message.contains(QLatin1String("Body=<html>token=*** xxx"))) << qPrintable(message.left(400));
    // The last ellipsis followed by a space and an opening parenthesis marks the note on what was
    // left out.
    const qsizetype leftOut = message.lastIndexOf(QStringLiteral("\u2026 ("));
    ASSERT_GT(leftOut, 0);
    EXPECT_TRUE(message.mid(leftOut).endsWith(QLatin1String(" characters left out))")))
        << qPrintable(message.mid(leftOut));
}

// The cloud stored a new integration and the connection closed before its answer came: the tool said
// it could not save, and every further try stored another copy. Now the cloud's list says first
// whether it holds the create; only a refusal with a status, or a list without it, lets it go again.
TEST_F(CentralObjectTest, ACreateWhoseAnswerWasLostIsLookedForBeforeItIsSentAgain) {
    // This computer's name, as listed records give their creator.
    const QByteArray here = GetComputerNameOrDefault(QString()).toUtf8();
    // What the cloud holds after the create: the two known records plus N1, named New, created on
    // this computer.
    const QByteArray stored =
        R"({"InfoRecords":[{"ReplicatorId":"R2","ApplicationName":"Zeta"},)"
        R"({"ReplicatorId":"R1","ApplicationName":"alpha"},{"ReplicatorId":"N1","ApplicationName":"New",)"
        R"("CreatorComputerName":")" +
        here + R"("}],"ServerTime":"2026-12-16 08:00:00"})";
    // A second integration from the same preset on the same computer, listed before the create.
    const QByteArray lookAlike = R"({"InfoRecords":[{"ReplicatorId":"R2","ApplicationName":"Zeta"},)"
                                 R"({"ReplicatorId":"OLD","ApplicationName":"New","CreatorComputerName":")" +
                                 here + R"("}],"ServerTime":"2026-12-16 08:00:00"})";
    // The look-alike list with N1 added after OLD: the closing brackets before ServerTime are
    // replaced by N1's record and the same closing.
    QByteArray lookAlikeAndStored = lookAlike;
    lookAlikeAndStored.replace(R"(}],"ServerTime")", R"(},{"ReplicatorId":"N1","ApplicationName":"New",)"
                                                     R"("CreatorComputerName":")" +
                                                         here + R"("}],"ServerTime")");
    TFakeCloudAnswer lost;
    lost.mDrop = true;
    struct TCase {
        const char* mName;
        QByteArray mListedBefore;
        TFakeCloudAnswer mFirstCreate;
        std::vector<TFakeCloudAnswer> mLists; // the cloud's list after the first try, in turn
        bool mFirstSaved;
        QLatin1String mFirstError; // how its text starts
        // The user changes the still open wizard before the second try.
        bool mChangedOnSecondTry;
        size_t mPosts; // when the user tries until it is saved
        size_t mPuts;
        // The change onto the found record is refused once, and the user tries a third time.
        bool mChangeRefusedOnce = false;
    };
    const QLatin1String refused("Unable to save the recognition\n");
    const QLatin1String unknown("The recognition may have been saved\n");
    // Worked through: a list showing N1 afterwards makes the first try count as saved; a list
    // without it, or a refusal with a status, says unable and the second try posts again; an
    // unreadable list says it may have been saved, and the second try finds N1 in the next list
    // without posting, sending a PUT for a change made since, and a second PUT when that change is
    // refused once.
    const TCase cases[] = {
        {"stored, its answer lost", kList, lost, {Answer(200, stored)}, true, {}, false, 1, 0},
        {"not stored, its answer lost",
         kList,
         lost,
         {Answer(200, kList), Answer(200, stored)},
         false,
         refused,
         false,
         2,
         0},
        {"answer lost and the list unreadable, then stored",
         kList,
         lost,
         {Answer(500, "busy"), Answer(200, stored)},
         false,
         unknown,
         false,
         1,
         0},
        {"answer lost and the list unreadable, then stored and changed in the wizard since",
         kList,
         lost,
         {Answer(500, "busy"), Answer(200, stored)},
         false,
         unknown,
         true,
         1,
         1},
        {"answer lost and the list unreadable, then stored, changed in the wizard since and the change "
         "refused once",
         kList,
         lost,
         {Answer(500, "busy"), Answer(200, stored)},
         false,
         unknown,
         true,
         1,
         2,
         true},
        {"refused with a status",
         kList,
         Answer(500, ""),
         {Answer(200, kList), Answer(200, stored)},
         false,
         refused,
         false,
         2,
         0},
        {"not stored, beside a look-alike listed before",
         lookAlike,
         lost,
         {Answer(200, lookAlike), Answer(200, lookAlikeAndStored)},
         false,
         refused,
         false,
         2,
         0},
    };
    // The list read at sign-in sets what the object already knows; the lists after are set only
    // then, so the first try's check reads them.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        mListAnswers = {Answer(200, c.mListedBefore)};
        auto central = SignedIn();
        mErrors.clear();
        mListAnswers = c.mLists;
        mChangeAnswer = c.mFirstCreate;
        TVoxidra2014CommunicationCommandReplicatorInfoRecord command;
        InitCommandReplicatorInfoRecord(command);
        command.ApplicationName = QStringLiteral("New");
        EXPECT_EQ(central->CreateIntegration(command), c.mFirstSaved);
        if (!c.mFirstSaved) {
            ASSERT_EQ(mErrors.size(), 1);
            EXPECT_TRUE(mErrors[0].startsWith(c.mFirstError)) << mErrors[0].toStdString();
            // What the cloud holds once the second try is in.
            mChangeAnswer = c.mLists.back();
            if (c.mChangedOnSecondTry)
                command.NotificationTemplate.Body = {QStringLiteral("Added after the first try")};
            if (c.mChangeRefusedOnce) {
                mChangeAnswer = Answer(503, R"({"Exception":"The service is busy"})");
                EXPECT_FALSE(central->CreateIntegration(command));
                ASSERT_EQ(mErrors.size(), 2);
                EXPECT_EQ(mErrors[1], QStringLiteral("Unable to save the recognition\nThe service is busy"));
                mChangeAnswer = c.mLists.back();
            }
            EXPECT_TRUE(central->CreateIntegration(command));
        }
        // No errors when the first try saved, two when the change was refused once, otherwise one.
        EXPECT_EQ(mErrors.size(), c.mFirstSaved ? 0 : c.mChangeRefusedOnce ? 2 : 1);
        size_t posts = 0;
        size_t puts = 0;
        // Counts POSTs and PUTs; each PUT must name N1 and carry the line added in the wizard, so
        // a change goes onto the stored record instead of making another.
        for (const auto& request : RequestsTo("/api/integration")) {
            posts += request.mMethod == "POST";
            if (request.mMethod == "PUT") {
                ++puts;
                EXPECT_TRUE(request.mBody.contains(R"("IntegrationGuid":"N1")"))
                    << request.mBody.toStdString();
                EXPECT_TRUE(request.mBody.contains("Added after the first try"))
                    << request.mBody.toStdString();
            }
        }
        EXPECT_EQ(posts, c.mPosts);
        EXPECT_EQ(puts, c.mPuts) << "a change made since goes onto the stored integration";
        // Whichever path was taken, N1 ends up listed with the name New and selected.
        EXPECT_EQ(central->GetReplicatorInfoRecord(QStringLiteral("N1")).ApplicationName,
                  QStringLiteral("New"));
        EXPECT_EQ(mView->SelectedReplicatorId(), QStringLiteral("N1"));
    }
}

// A delete that failed said nothing, and the window went on showing what it had before.
TEST_F(CentralObjectTest, AFailedDeleteSaysWhyAndTheWindowShowsWhatTheCloudHolds) {
    // Three outcomes of deleting the selected R1: refused with a status, the answer lost after the
    // cloud deleted it, and the answer lost while it is still there; a list request follows each,
    // answered by mListAnswers.
    TFakeCloudAnswer lost;
    lost.mDrop = true;
    const QByteArray withoutR1 =
        R"({"InfoRecords":[{"ReplicatorId":"R2","ApplicationName":"Zeta"}],"ServerTime":"2026-12-16 08:00:00"})";
    struct TCase {
        const char* mName;
        TFakeCloudAnswer mDelete;
        QByteArray mListAfter; // what the cloud holds afterwards
        const char* mReason;   // in words, after the sentence; nothing said when null
        QString mSelected;
    };
    // A refused delete said "Unable to save the recognition"; one whose answer was lost said it failed
    // while the list showed it gone.
    const TCase cases[] = {
        {"refused", Answer(500, "busy"), kList, "Internal Server Error", QStringLiteral("R1")},
        {"deleted, its answer lost", lost, withoutR1, nullptr, QString()},
        {"not deleted, its answer lost", lost, kList, "The connection was closed before the answer came",
         QStringLiteral("R1")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        mListAnswers = {Answer(200, kList)};
        auto central = SignedIn();
        mErrors.clear();
        mView->SelectReplicator(QStringLiteral("R1"), -1);
        mChangeAnswer = c.mDelete;
        mListAnswers = {Answer(200, c.mListAfter)};
        central->DeleteIntegration(QStringLiteral("R1"));
        if (c.mReason) {
            ASSERT_EQ(mErrors.size(), 1);
            EXPECT_TRUE(mErrors[0].startsWith(QLatin1String("Unable to delete the recognition\n")))
                << mErrors[0].toStdString();
            // Everything after the first line break is the reason.
            EXPECT_EQ(mErrors[0].section(QLatin1Char('\n'), 1), QLatin1String(c.mReason));
        } else {
            EXPECT_TRUE(mErrors.isEmpty()) << mErrors.join(u'\n').toStdString();
        }
        const auto requests = RequestsTo("/api/integration");
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().mMethod, "GET") << "the list is asked for again";
        // The window shows the list read after the delete: two records while the cloud still holds
        // R1, one when it does not.
        EXPECT_EQ(mModel->Integrations().size(), c.mListAfter == kList ? 2u : 1u);
        EXPECT_EQ(mView->SelectedReplicatorId(), c.mSelected);
    }
}

// The fake cloud's demo tenant, which keeps what it is sent: what a fault leaves in the cloud, and what
// the user was told.
class CentralDemoTenantTest : public CentralObjectTest {
protected:
    // The location dialog answers country code 31 and no area code; the wizard is one that finishes
    // where the test says.
    class TLocationDialogs : public IIntegrationDialogs {
    public:
        std::optional<TLocationAnswer> AskLocationInfo(QWidget*, const QString&, const QString&) override {
            return TLocationAnswer{QString(), QStringLiteral("31")};
        }
        // No name and no synchronisation answer; only the location question is answered.
        std::optional<QString> AskReplicatorName(QWidget*, const QString&) override { return std::nullopt; }
        std::optional<TSynchronizationAnswer> AskSynchronizationInfo(QWidget*, bool, const QString&,
                                                                     bool) override {
            return std::nullopt;
        }
    };
    // The wizard factory is set here because Adjust runs inside MakeCentral before construction;
    // mIdleWizard then points at the wizard of the latest object.
    void Adjust(TProgramSettings&, TVoxidraConfiguration2014Environment& aEnvironment) override {
        aEnvironment.mCreateIntegrationDialogs = [](TVoxidraConfiguration2014&) {
            return std::make_unique<TLocationDialogs>();
        };
        mWizardFactory = [this] {
            auto wizard = std::make_unique<TIdleRecognitionWizard>();
            mIdleWizard = wizard.get();
            return wizard;
        };
    }

    // Signed in to a fresh demo tenant with aTenant's faults.
    std::unique_ptr<TVoxidraConfiguration2014> SignedInToDemo(const TFakeCloudDemoTenant& aTenant) {
        // The tenant is installed into the fake server before the object is made, and its holdings
        // are kept to read what the cloud stores; the sign-in's requests and errors are cleared.
        mHoldings = InstallDemoTenant(mCloud, aTenant);
        auto central = MakeCentral();
        central->Start({QStringLiteral("username=demo@voxidra.example"), QStringLiteral("password=demo")});
        EXPECT_TRUE(central->IsSignedIn());
        mCloud.ClearRequests();
        mErrors.clear();
        return central;
    }
    // Counts requests of one method to the integration path since the last clear.
    size_t Sent(const QByteArray& aMethod) const {
        size_t sent = 0;
        for (const auto& request : RequestsTo("/api/integration"))
            sent += request.mMethod == aMethod;
        return sent;
    }
    // The listed integration of that name, as the window shows it.
    TVoxidra2014CommunicationEventReplicatorInfoRecord Shown(const QString& aName) const {
        // An empty record when no listed integration has the name, so an empty ReplicatorId means
        // not listed.
        for (const auto& record : mModel->Integrations())
            if (record.ApplicationName == aName)
                return record;
        return {};
    }

    std::shared_ptr<const TFakeCloudDemoHoldings> mHoldings;
    TIdleRecognitionWizard* mIdleWizard = nullptr;
    static constexpr TDateTime kMadeAt = 46372.5; // a day count in UTC, as the script wizard stamps
};

// A create whose answer was lost or late, tried again in the same wizard or in a new one where the
// user made the same script again: the cloud holds it once.
TEST_F(CentralDemoTenantTest, ACreateWhoseAnswerWasLostOrLateIsStoredOnce) {
    // The two texts a first try can end with: the answer lost and the list unreadable, or the
    // answer too late and the list not showing it yet.
    const QString lostAndUnread =
        QStringLiteral("The recognition may have been saved\nIts answer was lost and the list could not be "
                       "read; before it is saved again, the list is checked for it");
    const QString late = QStringLiteral("The recognition may have been saved\nThe server did not answer in "
                                        "time and the list does not show it yet; before it is saved again, "
                                        "the list is checked for it");
    TFakeCloudDemoTenant lostTenant;
    lostTenant.mCreatesStoredUnanswered = 1;
    lostTenant.mListsRefusedAfterUnansweredCreate = 1;
    TFakeCloudDemoTenant lateTenant;
    lateTenant.mWritesMadeLate = 1;
    struct TCase {
        const char* mName;
        TFakeCloudDemoTenant mTenant;
        bool mNewWizard; // with the scripts made again a minute later
        QString mSaid;
        int mScripts = 1;
    };
    const TCase cases[] = {
        {"answer lost, the list unreadable, a new wizard", lostTenant, true, lostAndUnread},
        {"stored after the time-out, Finish again", lateTenant, false, late},
        {"stored after the time-out, a new wizard", lateTenant, true, late},
        {"two scripts, answer lost, the list unreadable, a new wizard", lostTenant, true, lostAndUnread, 2},
        {"two scripts, stored after the time-out, a new wizard", lateTenant, true, late, 2},
    };
    // A one-second call timeout, so the late tenant's answer misses it quickly.
    mCallTimeout = 1000;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        auto central = SignedInToDemo(c.mTenant);
        TVoxidra2014CommunicationCommandReplicatorInfoRecord command;
        InitCommandReplicatorInfoRecord(command);
        command.ApplicationName = QStringLiteral("Orders");
        command.DatasourceType = QStringLiteral("excel");
        TVoxidra2014CommunicationReplicatorScriptRecord script;
        InitReplicatorScriptRecord(script);
        script.Name = QStringLiteral("Open the order");
        script.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage;
        script.WebPage = QStringLiteral("https://orders.example/?q=$(Phone)");
        script.LastModified = kMadeAt;
        command.Scripts = {script};
        // A second script one minute later: 1.0 / 1440 of a day.
        if (c.mScripts > 1) {
            script.Name = QStringLiteral("Open the customer");
            script.WebPage = QStringLiteral("https://customers.example/?q=$(Phone)");
            script.LastModified = kMadeAt + 1.0 / 1440;
            command.Scripts.push_back(script);
        }

        // Opens the wizard for a new integration, as the user would, before the create.
        central->ConfigurationFormOpenWizardFormRecognition(
            QString(), eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
        EXPECT_FALSE(central->CreateIntegration(command));
        ASSERT_EQ(mErrors.size(), 1);
        EXPECT_EQ(mErrors[0], c.mSaid);
        // No write is still held back and the cloud holds Orders once: the first try did store it.
        EXPECT_EQ(mHoldings->WritesHeldBack(), 0);
        EXPECT_EQ(mHoldings->Names().count(QStringLiteral("Orders")), 1) << "the cloud holds it after all";

        // A new wizard with the scripts made again two minutes later, so their timestamps differ
        // from the stored ones.
        if (c.mNewWizard) {
            central->ConfigurationFormOpenWizardFormRecognition(
                QString(), eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
            for (auto& made : command.Scripts)
                made.LastModified += 2.0 / 1440;
        }
        // The second try succeeds without another POST and without another error, and selects the
        // one listed Orders.
        EXPECT_TRUE(central->CreateIntegration(command));
        EXPECT_EQ(mErrors.size(), 1) << mErrors.join(u'\n').toStdString();
        EXPECT_EQ(Sent("POST"), 1u);
        EXPECT_EQ(mHoldings->Names().count(QStringLiteral("Orders")), 1) << "one integration in the cloud";
        EXPECT_EQ(mView->SelectedReplicatorId(), Shown(QStringLiteral("Orders")).ReplicatorId);
        EXPECT_FALSE(mView->SelectedReplicatorId().isEmpty());
    }
}

// A change or delete whose answer was lost or late said it failed while the page behind showed it
// made. Now the list says whether it was made; when it cannot tell yet, the user reads that it may
// have been.
TEST_F(CentralDemoTenantTest, AChangeWhoseAnswerWasLostOrLateSaysWhatTheListShows) {
    const QString sheet = QStringLiteral("{D3E0D3E0-0002-4000-8000-000000000002}");
    TFakeCloudDemoTenant lostTenant;
    lostTenant.mChangesMadeUnanswered = 1;
    TFakeCloudDemoTenant lateTenant;
    lateTenant.mWritesMadeLate = 1;
    const QString lateWords =
        QStringLiteral("The server did not answer in time and the list does not show it yet");
    struct TCase {
        const char* mName;
        TFakeCloudDemoTenant mTenant;
        std::function<void(TVoxidraConfiguration2014&)> mChange;
        QString mSaid; // empty: nothing
        // What the window shows at once, and what the cloud holds once it is read again.
        std::function<bool()> mShownMade;
        int mHeld; // integrations in the cloud afterwards
    };
    // The changes a case can make to the demo sheet: disable, rename, delete, location numbers
    // through the window's command, or a whole wizard change of the interval.
    const auto disable = [&](TVoxidraConfiguration2014& aCentral) {
        aCentral.EnableIntegration(sheet, false);
    };
    const auto rename = [&](TVoxidraConfiguration2014& aCentral) {
        TVoxidra2014CommunicationCommandReplicatorInfoRecord command;
        InitCommandReplicatorInfoRecord(command);
        command.ReplicatorId = sheet;
        command.ApplicationName = QStringLiteral("Price list");
        command.UpdateType = eVoxidra2014CommunicationCommandReplicatorInfoUpdateReplicatorName;
        aCentral.UpdateReplicator(command, true);
    };
    const auto remove = [&](TVoxidraConfiguration2014& aCentral) { aCentral.DeleteIntegration(sheet); };
    // A country code typed in the location dialog, the area code left empty (the sheet has neither).
    const auto numbers = [&](TVoxidraConfiguration2014&) {
        // Opens the location dialog through the window's commands; TLocationDialogs answers
        // country 31 and no area code.
        mView->mCommands->OpenIntegrationDialog(sheet, TIntegrationDialog::Location);
    };
    // The wizard's whole change with everything as listed but the schedule (the sheet has none); its
    // options step stores both codes as they stand, empty for the sheet.
    const auto interval = [&](TVoxidraConfiguration2014& aCentral) {
        // Opening the wizard first sets mIdleWizard; the finish then goes through that wizard's
        // commands.
        aCentral.ConfigurationFormOpenWizardFormRecognition(
            sheet, eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
        ASSERT_NE(mIdleWizard, nullptr);
        const auto listed = aCentral.GetReplicatorInfoRecord(sheet);
        TVoxidra2014CommunicationCommandReplicatorInfoRecord record;
        record.ReplicatorId = sheet;
        record.UpdateType = eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll;
        record.ApplicationName = listed.ApplicationName;
        record.Enabled = listed.Enabled;
        // Both codes are sent empty, as the options step stores them for a sheet that has none;
        // the next line checks that the listed record indeed has no number settings.
        record.NumberSettings = {{QStringLiteral("AreaCode"), QString()},
                                 {QStringLiteral("CountryCode"), QString()}};
        EXPECT_TRUE(listed.NumberSettings.empty());
        record.NotificationTemplate = listed.NotificationTemplate;
        record.DatasourceType = listed.DatasourceType;
        record.DatasourceFields = listed.DatasourceFields;
        record.DatasourceSettings = listed.DatasourceSettings;
        record.Scripts = listed.Scripts;
        record.WizardSettings = listed.WizardSettings;
        record.AutoUpdateFlags = QStringLiteral("week");
        mIdleWizard->mCommands->FinishIntegration(record);
    };
    // Each check reads the window's list by name: the sheet disabled, a Price list listed, no
    // Customer sheet, country 31 with an empty area, or a weekly interval.
    const auto disabled = [this] { return !Shown(QStringLiteral("Customer sheet")).Enabled; };
    const auto renamed = [this] { return !Shown(QStringLiteral("Price list")).ReplicatorId.isEmpty(); };
    const auto deleted = [this] { return Shown(QStringLiteral("Customer sheet")).ReplicatorId.isEmpty(); };
    const auto numbered = [this] {
        const auto& settings = Shown(QStringLiteral("Customer sheet")).NumberSettings;
        return VariantValueToText(GetIdentifierValue(settings, QStringLiteral("AreaCode"), QString()))
                   .isEmpty() &&
               VariantValueToText(GetIdentifierValue(settings, QStringLiteral("CountryCode"), QString())) ==
                   u"31";
    };
    const auto weekly = [this] { return Shown(QStringLiteral("Customer sheet")).AutoUpdateFlags == u"week"; };
    TFakeCloudDemoTenant unmadeTenant;
    unmadeTenant.mChangesLostUnmade = 1;
    const QString notSaved =
        QStringLiteral("Unable to save the recognition\nThe connection was closed before the answer came");
    // mHeld is 3 after a change and 2 after a delete, so the tenant holds three integrations to
    // begin with.
    const TCase cases[] = {
        {"disabled, its answer lost", lostTenant, disable, QString(), disabled, 3},
        {"renamed, its answer lost", lostTenant, rename, QString(), renamed, 3},
        {"deleted, its answer lost", lostTenant, remove, QString(), deleted, 2},
        {"disabled late", lateTenant, disable,
         QStringLiteral("The recognition may have been saved\n") + lateWords, disabled, 3},
        {"renamed late", lateTenant, rename,
         QStringLiteral("The recognition may have been saved\n") + lateWords, renamed, 3},
        {"deleted late", lateTenant, remove,
         QStringLiteral("The recognition may have been deleted\n") + lateWords, deleted, 2},
        {"numbers from the location dialog, its answer lost", lostTenant, numbers, QString(), numbered, 3},
        {"numbers from the location dialog, lost unmade", unmadeTenant, numbers, notSaved, numbered, 3},
        {"a whole change of the interval, its answer lost", lostTenant, interval, QString(), weekly, 3},
        {"a whole change of the interval, lost unmade", unmadeTenant, interval, notSaved, weekly, 3},
    };
    mCallTimeout = 1000;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        auto central = SignedInToDemo(c.mTenant);
        mView->SelectReplicator(sheet, -1);
        c.mChange(*central);
        EXPECT_EQ(mErrors.join(u'\n'), c.mSaid);
        // A late write is made but not yet listed when the call returns, and an unmade one never
        // is, so the window shows the change at once only when it was made and not late.
        const bool late = c.mTenant.mWritesMadeLate > 0;
        const bool made = c.mTenant.mChangesLostUnmade == 0;
        EXPECT_EQ(c.mShownMade(), made && !late) << "the window shows the list read after the call";
        // A fresh list read afterwards shows the change whenever the cloud made it.
        central->ConfigurationFormLumedraReset();
        EXPECT_EQ(c.mShownMade(), made) << "the cloud made it once, or not at all";
        EXPECT_EQ(mHoldings->Names().size(), c.mHeld);
    }
}

// OK on an unchanged notification rewrote it; nothing changed, nothing is sent.
TEST_F(CentralDemoTenantTest, AnUnchangedNotificationIsNotSent) {
    const QString sheet = QStringLiteral("{D3E0D3E0-0002-4000-8000-000000000002}");
    struct TCase {
        const char* mName;
        QStringList mBody; // the header stays "$(Customer)"; the cloud holds no body lines
        size_t mPuts;
    };
    const TCase cases[] = {
        {"unchanged", {}, 0},
        {"a body line added", {QStringLiteral("#(Caller number)")}, 1},
    };
    // Each case gets a fresh demo tenant; an unchanged notification sends no PUT, one new body
    // line sends one, and either way the listed body equals what was asked.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        auto central = SignedInToDemo({});
        TVoxidra2014CommunicationCommandReplicatorInfoRecord command;
        InitCommandReplicatorInfoRecord(command);
        command.ReplicatorId = sheet;
        command.NotificationTemplate.Header = QStringLiteral("$(Customer)");
        command.NotificationTemplate.Body = c.mBody;
        command.UpdateType = eVoxidra2014CommunicationCommandReplicatorInfoUpdateClientNotification;
        EXPECT_TRUE(central->UpdateReplicator(command, false));
        EXPECT_EQ(Sent("PUT"), c.mPuts);
        EXPECT_TRUE(mErrors.isEmpty()) << mErrors.join(u'\n').toStdString();
        EXPECT_EQ(central->GetReplicatorInfoRecord(sheet).NotificationTemplate.Body, c.mBody);
    }
}

// Ten ticks empty the queue, and the line then reaches the log host.
TEST_F(CentralObjectTest, QueuedLogLinesLeaveWithinTenTicksAndWithoutALogHostTheyAreDropped) {
    auto central = SignedIn();
    TVoxidra2014CommunicationCommandTriggerScriptRecord trigger;
    central->TriggerScript(trigger); // leaves one log line
    ASSERT_FALSE(central->CorventQueue().empty());
    for (int tick = 0; tick < 10; ++tick)
        central->SecondTimerTimer();
    EXPECT_TRUE(central->CorventQueue().empty());
    EXPECT_FALSE(WaitForRequest([](const TFakeCloudRequest& aRequest) {
                     return aRequest.mPath == "/log/bulklog" && aRequest.mBody.contains("triggerscript");
                 }).mPath.isEmpty());

    // A session of its own token, so that nothing the first one posts late counts here.
    mTokenAnswer.mBody = QByteArray(kSignInResult)
                             .replace(R"("CorventHost":"https://127.0.0.1:PORT/log/",)", "")
                             .replace("tok-123", "tok-789");
    // This session has no log host; ten ticks still empty its queue.
    auto withoutLogHost = SignedIn();
    withoutLogHost->TriggerScript(trigger);
    ASSERT_FALSE(withoutLogHost->CorventQueue().empty());
    for (int tick = 0; tick < 10; ++tick)
        withoutLogHost->SecondTimerTimer();
    EXPECT_TRUE(withoutLogHost->CorventQueue().empty());
    // The client posts in turn: once the periodic list request has arrived, a post queued before it
    // would have arrived too.
    Tick(*withoutLogHost, kTicksToThePeriodicList - 10);
    // The second session's requests are told apart by its token; its periodic list request
    // arrives, and no log post with that token does.
    auto ofThisSession = [](const TFakeCloudRequest& aRequest) {
        return aRequest.Header("Authorization") == "Bearer tok-789";
    };
    EXPECT_EQ(WaitForRequest([&](const TFakeCloudRequest& aRequest) {
                  return ofThisSession(aRequest) && aRequest.mQuery.endsWith("nolog=1");
              }).mPath,
              "/api/integration");
    for (const auto& request : mCloud.Requests())
        EXPECT_FALSE(ofThisSession(request) && request.mPath == "/log/bulklog");
}

// The periodic list asked for before a Finish came after the create's answer, with the list as it was
// before: the new integration was gone from the window until the next list.
TEST_F(CentralObjectTest, AListAskedForBeforeAChangeNeverHidesWhatTheChangeMade) {
    // The first periodic answer, the old list, is held by the gate until it is opened; every
    // periodic answer after it also lists N2.
    auto gate = std::make_shared<TFakeCloudGate>();
    TFakeCloudAnswer before = Answer(200, kList);
    before.mGate = gate;
    const QByteArray withNew = R"({"InfoRecords":[{"ReplicatorId":"R2","ApplicationName":"Zeta"},)"
                               R"({"ReplicatorId":"R1","ApplicationName":"alpha"},)"
                               R"({"ReplicatorId":"N1","ApplicationName":"New"}]})";
    QByteArray later = withNew;
    later.replace("]}", R"(,{"ReplicatorId":"N2","ApplicationName":"Newer"}]})");
    mAsyncListAnswers = {before, Answer(200, later)};
    auto central = SignedIn();
    QStringList shown;
    RecordShownLists(shown);
    // The periodic request goes out and is held at the server while the create runs.
    Tick(*central, kTicksToThePeriodicList);
    ASSERT_FALSE(WaitForRequestsTo("/api/integration").empty()) << "the periodic request is held";

    mChangeAnswer = Answer(200, withNew);
    TVoxidra2014CommunicationCommandReplicatorInfoRecord command;
    InitCommandReplicatorInfoRecord(command);
    command.ApplicationName = QStringLiteral("New");
    ASSERT_TRUE(central->CreateIntegration(command));
    EXPECT_EQ(mView->SelectedReplicatorId(), QStringLiteral("N1"));
    // Opened after the create, so the old list arrives after the answer that showed N1.
    gate->Open();

    // The client answers in turn: once the next periodic list is shown, the held one was delivered.
    Tick(*central, kTicksToThePeriodicList);
    ASSERT_TRUE(ProcessUntil([&] { return shown.join(u'|').contains(QLatin1String("N2")); }))
        << shown.join(u'|').toStdString();
    // Every list shown since recording began must hold N1, so the held old list never replaced the
    // created one.
    for (const QString& list : shown)
        EXPECT_TRUE(list.contains(QLatin1String("N1"))) << shown.join(u'|').toStdString();
    EXPECT_EQ(mView->SelectedReplicatorId(), QStringLiteral("N1"));
}

TEST_F(CentralObjectTest, AListAskedForInOneSessionNeverReachesTheNext) {
    // The held periodic answer belongs to the first session; the two sign-in lists are R1 and then
    // R3.
    auto gate = std::make_shared<TFakeCloudGate>();
    TFakeCloudAnswer stale =
        Answer(200, R"({"InfoRecords":[{"ReplicatorId":"OLD","ApplicationName":"stale"}]})");
    stale.mGate = gate;
    mAsyncListAnswers = {
        stale, Answer(200, R"({"InfoRecords":[{"ReplicatorId":"NEW","ApplicationName":"fresh"}]})")};
    mListAnswers = {Answer(200, R"({"InfoRecords":[{"ReplicatorId":"R1","ApplicationName":"one"}]})"),
                    Answer(200, R"({"InfoRecords":[{"ReplicatorId":"R3","ApplicationName":"three"}]})")};
    auto central = SignedIn();
    QStringList shown;
    RecordShownLists(shown);
    Tick(*central, kTicksToThePeriodicList);
    ASSERT_FALSE(WaitForRequestsTo("/api/integration").empty())
        << "the periodic request is held by the cloud";

    // Signs out, then signs in again through the window with the user name it still shows and the
    // password typed in.
    mView->RequestSignOut();
    QCoreApplication::processEvents();
    ASSERT_FALSE(central->IsSignedIn());
    central->LoginForm()->SetPassword(QStringLiteral("pw"));
    central->LoginForm()->findChild<QPushButton*>(QStringLiteral("Button_SignIn"))->click();
    ASSERT_TRUE(central->IsSignedIn());
    gate->Open();

    // The client answers in the order it was asked: once this session's own periodic list is shown,
    // the held answer has been delivered before it.
    Tick(*central, kTicksToThePeriodicList);
    ASSERT_TRUE(ProcessUntil([&] { return shown.contains(QStringLiteral("NEW")); }))
        << shown.join(u'|').toStdString();
    // Only R3 from the new sign-in and NEW from its own periodic request are shown; the held OLD
    // answer never is.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("R3"), QStringLiteral("NEW")}));
}

TEST_F(CentralObjectTest, ATriggerScriptThatTimesOutLogsTheStatusName) {
    // A 500 ms call timeout, and a gate that holds the answer until after TriggerScript has
    // returned, so the call times out.
    mCallTimeout = 500;
    auto central = SignedIn();
    // The answer is held until the call has given up.
    auto gate = std::make_shared<TFakeCloudGate>();
    mOtherAnswer.mGate = gate;
    TVoxidra2014CommunicationCommandTriggerScriptRecord trigger;
    EXPECT_FALSE(central->TriggerScript(trigger));
    gate->Open();
    EXPECT_EQ(RequestsTo("/api/triggerscript").size(), 1u);
    // A timed-out call logs the Timeout status with an empty code and body.
    EXPECT_TRUE(central->CorventQueue().back().Message.endsWith(
        QLatin1String("; Response failed (Status=Timeout, Code=, Body=)")))
        << central->CorventQueue().back().Message.toStdString();
}

// ---------------------------------------------------------------------------------------------------
// The sibling programs: version check, updater, client program and exporter

struct TShellCall {
    // One start as the shell saw it; an elevated start has no working folder.
    bool mElevated = false;
    QString mProgram;
    QStringList mArguments;
    QString mDirectory;
};

// Records every start; with aForward it also starts the program for real.
class TRecordingShell : public IShell {
public:
    // Every start is recorded; with aForward false a detached start reports success without
    // starting anything.
    TRecordingShell(std::vector<TShellCall>& aCalls, bool aForward)
        : mCalls(aCalls)
        , mForward(aForward) {}
    bool StartDetached(const QString& aProgram, const QStringList& aArguments,
                       const QString& aDirectory) override {
        mCalls.push_back({false, aProgram, aArguments, aDirectory});
        return !mForward || mReal.StartDetached(aProgram, aArguments, aDirectory);
    }
    // Elevated starts are recorded and reported as successful; nothing is started.
    bool StartElevated(const QString& aProgram, const QStringList& aArguments) override {
        mCalls.push_back({true, aProgram, aArguments, QString()});
        return true;
    }

private:
    std::vector<TShellCall>& mCalls;
    bool mForward;
    TSystemShell mReal;
};

// Answers versions and executables from the fixture's maps, held by reference, so later changes to
// those maps are seen; an unknown package reads as an empty text.
class TFakeInstalledPrograms : public IInstalledPrograms {
public:
    TFakeInstalledPrograms(const std::map<QString, QString>& aVersions,
                           const std::map<QString, QString>& aPrograms)
        : mVersions(aVersions)
        , mPrograms(aPrograms) {}
    QString Version(const QString& aPackage) override { return Find(mVersions, aPackage); }
    QString Executable(const QString& aPackage) override { return Find(mPrograms, aPackage); }

private:
    static QString Find(const std::map<QString, QString>& aMap, const QString& aKey) {
        const auto found = aMap.find(aKey);
        return found == aMap.end() ? QString() : found->second;
    }
    const std::map<QString, QString>& mVersions;
    const std::map<QString, QString>& mPrograms;
};

// One message box as shown: its icon and text.
struct TBox {
    QMessageBox::Icon mIcon;
    QString mText;
};

class SiblingProgramsTest : public CentralObjectTest {
protected:
    void SetUp() override {
        CentralObjectTest::SetUp();
        ASSERT_TRUE(mToolFolder.isValid());
        // The tool package counts as installed at 5.2 unless a case changes it.
        mVersions[QStringLiteral("tavrin-tool")] = QStringLiteral("5.2");
    }

    void Adjust(TProgramSettings& aSettings, TVoxidraConfiguration2014Environment& aEnvironment) override {
        aSettings.mToolPackage = QStringLiteral("tavrin-tool");
        aSettings.mClientPackage = QStringLiteral("tavrin-client");
        aSettings.mClientApplicationName = QStringLiteral("Tavrin Client");
        aEnvironment.mToolFolder = mToolFolder.path();
        aEnvironment.mCreateShell = [this] {
            return std::make_unique<TRecordingShell>(mShellCalls, mForwardStarts);
        };
        aEnvironment.mCreateInstalledPrograms = [this] {
            return std::make_unique<TFakeInstalledPrograms>(mVersions, mPrograms);
        };
        // A plain box answers true; a yes/no box answers mAnswerYes.
        aEnvironment.mMessageBox = [this](QMessageBox::Icon aIcon, const QString& aText, bool aYesNo) {
            mBoxes.push_back({aIcon, aText});
            return !aYesNo || mAnswerYes;
        };
    }

    // An updater only root can change, as an installed one is: a link to a system program.
    void InstallRootOwnedUpdater() {
        // A symbolic link in the tool folder to a system program the user cannot change; the
        // program started is expected to be the link's target.
        ASSERT_TRUE(
            QFile::link(QStringLiteral("/usr/bin/true"), mToolFolder.filePath(QStringLiteral("Updater"))));
    }
    // A script the user owns and may change, with owner permissions only.
    void InstallUserOwnedUpdater() {
        QFile updater(mToolFolder.filePath(QStringLiteral("Updater")));
        ASSERT_TRUE(updater.open(QIODevice::WriteOnly));
        updater.write("#!/bin/sh\n");
        updater.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QTemporaryDir mToolFolder;
    std::vector<TShellCall> mShellCalls;
    bool mForwardStarts = false;
    std::map<QString, QString> mVersions;
    std::map<QString, QString> mPrograms;
    std::vector<TBox> mBoxes;
    bool mAnswerYes = true;
};

TEST_F(SiblingProgramsTest, CheckForUpdatesOffersOnlyALaterVersionAndStartsTheUpdaterElevated) {
    enum TUpdater { eNone, eRootOwned, eUserOwned };
    struct Case {
        const char* mName;
        const char* mInstalled;
        int mStatus;
        const char* mBody;
        TUpdater mUpdater;
        bool mYes;
        std::vector<const char*> mBoxes;
        bool mAsked; // the cloud was asked
        bool mStarted;
    };
    // Box texts compared as the whole list of every box a case showed.
    const char* kVerify = "Unable to verify product version";
    const char* kUpToDate = "This application is up-to-date";
    const char* kOffer = "A newer version is available\nDo you want to update now?";
    const char* kUnable = "Unable to update this application";
    const char* kNewer = R"({"CurrentVersion":"5.3","CurrentVersionUpdateLink":"https://127.0.0.1/u.pkg"})";
    // The rules the rows cover: no installed version means no query; a failed request, no link, no
    // version or an unreadable version say unable to verify; an equal or older version is up to
    // date; a later one is offered, and Yes starts the updater elevated only with an https link
    // and a root-owned updater.
    const std::vector<Case> cases = {
        {"a copy that is not installed",
         "",
         200,
         kNewer,
         eRootOwned,
         true,
         {"Tavrin Quibo Plus Configuration Tool is not installed on this computer\n"
          "You cannot update when running from a shared location"},
         false,
         false},
        {"the request fails", "5.2", 500, kNewer, eRootOwned, true, {kVerify}, true, false},
        {"the same version",
         "5.2",
         200,
         R"({"CurrentVersion":"5.2","CurrentVersionUpdateLink":"https://h/u"})",
         eRootOwned,
         true,
         {kUpToDate},
         true,
         false},
        {"an older version is no update",
         "5.3",
         200,
         R"({"CurrentVersion":"5.2","CurrentVersionUpdateLink":"https://h/u"})",
         eRootOwned,
         true,
         {kUpToDate},
         true,
         false},
        {"a version without a link",
         "5.2",
         200,
         R"({"CurrentVersion":"5.3"})",
         eRootOwned,
         true,
         {kVerify},
         true,
         false},
        {"an answer without a version", "5.2", 200, R"({})", eRootOwned, true, {kVerify}, true, false},
        {"a version that is none",
         "5.2",
         200,
         R"({"CurrentVersion":"5.x","CurrentVersionUpdateLink":"https://h/u"})",
         eRootOwned,
         true,
         {kVerify},
         true,
         false},
        {"a later version, Yes", "5.2", 200, kNewer, eRootOwned, true, {kOffer}, true, true},
        {"a later version, No", "5.2", 200, kNewer, eRootOwned, false, {kOffer}, true, false},
        {"a plain http link",
         "5.2",
         200,
         R"({"CurrentVersion":"5.3","CurrentVersionUpdateLink":"http://h/u"})",
         eRootOwned,
         true,
         {kOffer, kUnable},
         true,
         false},
        {"no updater", "5.2", 200, kNewer, eNone, true, {kOffer, kUnable}, true, false},
        {"an updater the user could change",
         "5.2",
         200,
         kNewer,
         eUserOwned,
         true,
         {kOffer, kUnable},
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        // The updater is removed and installed afresh per case, and boxes and starts are cleared.
        QFile::remove(mToolFolder.filePath(QStringLiteral("Updater")));
        if (c.mUpdater == eRootOwned)
            InstallRootOwnedUpdater();
        else if (c.mUpdater == eUserOwned)
            InstallUserOwnedUpdater();
        mVersions[QStringLiteral("tavrin-tool")] = QString::fromLatin1(c.mInstalled);
        mOtherAnswer = Answer(c.mStatus, c.mBody);
        mAnswerYes = c.mYes;
        mBoxes.clear();
        mShellCalls.clear();
        // From the sign-in window: nobody is signed in.
        auto central = MakeCentral();
        // Nobody signs in, so the product query carries no bearer.
        central->Start({});
        mCloud.ClearRequests();

        // The check is picked from the sign-in window's menu.
        central->LoginForm()->findChild<QAction*>(QStringLiteral("MenuItem_CheckForUpdates"))->trigger();

        QStringList texts;
        for (const TBox& box : mBoxes)
            texts << box.mText;
        QStringList expected;
        for (const char* text : c.mBoxes)
            expected << QString::fromUtf8(text);
        EXPECT_EQ(texts, expected);
        const auto asked = RequestsTo("/signin/products");
        ASSERT_EQ(asked.size(), c.mAsked ? 1u : 0u);
        if (c.mAsked) {
            EXPECT_EQ(asked[0].mQuery, "product=Tavrin&application=CallerLookupSetup");
            EXPECT_EQ(asked[0].Header("Authorization"), "") << "no session, so no bearer header";
        }
        ASSERT_EQ(mShellCalls.size(), c.mStarted ? 1u : 0u);
        if (c.mStarted) {
            EXPECT_TRUE(mShellCalls[0].mElevated);
            // The link's target, not the link inside the tool folder.
            EXPECT_EQ(mShellCalls[0].mProgram, QStringLiteral("/usr/bin/true")) << "the resolved path";
            EXPECT_EQ(mShellCalls[0].mArguments,
                      UpdaterArguments(QStringLiteral("Tavrin Quibo Plus Configuration Tool"),
                                       QStringLiteral("https://127.0.0.1/u.pkg"), 9, QStringLiteral("5.3")));
        }
    }
}

TEST_F(SiblingProgramsTest, UpdateNowRunsTheUpdaterWithTheSignInResultsVersion) {
    InstallRootOwnedUpdater();
    // The sign-in answer loses its closing brace and gains a current version and an update link,
    // whose PORT the handler replaces.
    mTokenAnswer.mBody.chop(1);
    mTokenAnswer.mBody +=
        R"(,"CurrentVersion":"6.0.1","CurrentVersionUpdateLink":"https://127.0.0.1:PORT/u.pkg"})";
    auto central = SignedIn();
    central->ConfigurationFormUpdateApplication();
    ASSERT_EQ(mShellCalls.size(), 1u);
    EXPECT_TRUE(mShellCalls[0].mElevated);
    EXPECT_EQ(mShellCalls[0].mArguments.last(), QStringLiteral("/version=6.0.1"));
    // The third argument is the download link with the fake server's port.
    EXPECT_EQ(mShellCalls[0].mArguments[2],
              QStringLiteral("/downloadurl=https://127.0.0.1:%1/u.pkg").arg(mCloud.Port()));
    EXPECT_TRUE(mBoxes.empty());
}

TEST_F(SiblingProgramsTest, TheProductQueryCarriesABrandWithBlanksEncoded) {
    // A brand whose product name has blanks; the query must decode back to it and name the client
    // application.
    TBrandValues brand;
    brand.Product = QStringLiteral("Solvarin Contact Green");
    SetBrand(brand);
    mOtherAnswer = Answer(200, R"({"CurrentVersion":"7.1","CurrentVersionUpdateLink":"https://h/c"})");
    auto central = SignedIn();
    const auto product = central->GetProductVersion(eVoxidra2014CommunicationApplicationClient);
    EXPECT_EQ(product.mCurrentVersion, QStringLiteral("7.1"));
    EXPECT_TRUE(product.mErrorText.isEmpty());
    const auto asked = RequestsTo("/signin/products");
    ASSERT_EQ(asked.size(), 1u);
    const QUrlQuery query(QString::fromLatin1(asked[0].mQuery));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("product"), QUrl::FullyDecoded),
              QStringLiteral("Solvarin Contact Green"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("application")), QStringLiteral("Client"));
    EXPECT_EQ(asked[0].Header("Authorization"), "Bearer tok-123");
}

TEST_F(SiblingProgramsTest, TheClientGetsTheSignInDataOnlyWhenTheUserChoseToBeRemembered) {
    // An empty file with owner execute permission is enough, since the shell only records starts.
    const QString client = mToolFolder.filePath(QStringLiteral("client-bin"));
    {
        QFile file(client);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A client version makes the client count as installed.
    mVersions[QStringLiteral("tavrin-client")] = QStringLiteral("3.0");
    struct Case {
        const char* mName;
        bool mRememberMe;
        bool mExists;
    };
    for (const Case& c : {Case{"remembered", true, true}, Case{"not remembered", false, true},
                          Case{"no client file", true, false}}) {
        SCOPED_TRACE(c.mName);
        mPrograms[QStringLiteral("tavrin-client")] =
            c.mExists ? client : mToolFolder.filePath(QStringLiteral("gone"));
        mShellCalls.clear();
        mBoxes.clear();
        auto central = SignedIn();
        EXPECT_TRUE(central->ConfigurationFormGetClientInstalled());
        central->LoginForm()->SetUsername(QStringLiteral("jan@example.com"));
        central->LoginForm()->SetPassword(QStringLiteral("pw"));
        central->LoginForm()->SetRememberMe(c.mRememberMe);

        // The sign-in data is expected in the legacy store only when Remember me is ticked;
        // TakeLegacySignInData reads what was handed over.
        central->ConfigurationFormRunClient();

        TSignInStore store(Brand().Product);
        const auto handedOver = store.TakeLegacySignInData();
        // A missing client file shows one box, starts nothing and hands nothing over.
        if (!c.mExists) {
            EXPECT_TRUE(mShellCalls.empty());
            ASSERT_EQ(mBoxes.size(), 1u);
            EXPECT_EQ(mBoxes[0].mText, QStringLiteral("Unable to find Client file"));
            EXPECT_FALSE(handedOver);
            continue;
        }
        ASSERT_EQ(mShellCalls.size(), 1u);
        EXPECT_FALSE(mShellCalls[0].mElevated);
        EXPECT_EQ(mShellCalls[0].mProgram, client);
        EXPECT_TRUE(mShellCalls[0].mArguments.isEmpty());
        EXPECT_TRUE(mBoxes.empty());
        ASSERT_EQ(handedOver.has_value(), c.mRememberMe);
        if (handedOver) {
            EXPECT_EQ(handedOver->mUsername, QStringLiteral("jan@example.com"));
            EXPECT_EQ(handedOver->mPassword, QStringLiteral("pw"));
        }
    }
}

TEST_F(SiblingProgramsTest, TheClientInstallerGetsItsFourArgumentsWithoutElevation) {
    struct Case {
        const char* mName;
        bool mUpdater;
        int mStatus;
        bool mStarted;
    };
    // The installer is started with the product query's version and link.
    mOtherAnswer =
        Answer(200, R"({"CurrentVersion":"7.1","CurrentVersionUpdateLink":"https://127.0.0.1/c.pkg"})");
    // Without an updater nothing is queried; a failed query shows nothing and starts nothing.
    for (const Case& c : {Case{"installs", true, 200, true}, Case{"no updater", false, 200, false},
                          Case{"the version query fails", true, 500, false}}) {
        SCOPED_TRACE(c.mName);
        QFile::remove(mToolFolder.filePath(QStringLiteral("Updater")));
        if (c.mUpdater)
            InstallRootOwnedUpdater();
        mOtherAnswer.mStatus = c.mStatus;
        mShellCalls.clear();
        auto central = SignedIn();
        central->ConfigurationFormInstallClient();
        EXPECT_TRUE(mBoxes.empty()) << "a failed query shows nothing";
        EXPECT_EQ(RequestsTo("/signin/products").size(), c.mUpdater ? 1u : 0u);
        ASSERT_EQ(mShellCalls.size(), c.mStarted ? 1u : 0u);
        if (!c.mStarted)
            continue;
        EXPECT_FALSE(mShellCalls[0].mElevated);
        EXPECT_EQ(mShellCalls[0].mProgram, QStringLiteral("/usr/bin/true"));
        // The four arguments: client name, download link, language id and version, started without
        // elevation.
        EXPECT_EQ(mShellCalls[0].mArguments,
                  (QStringList{QStringLiteral("/applicationname=Tavrin Client"),
                               QStringLiteral("/downloadurl=https://127.0.0.1/c.pkg"),
                               QStringLiteral("/languageid=9"), QStringLiteral("/version=7.1")}));
    }
}

// The real exporter's stand-in, started and ended through the real socket and autostart folder.
class ExporterTest : public SiblingProgramsTest {
protected:
    // Starts are forwarded, so the wrapper runs for real. The run folder gets owner-only
    // permissions, the exporter's socket path must lie in it, and VOX_FAKE_DOSSIFLOW names the
    // program the wrapper script runs with that socket and a log file.
    void SetUp() override {
        SiblingProgramsTest::SetUp();
        mForwardStarts = true;
        ASSERT_TRUE(QDir().mkpath(mHome.filePath(QStringLiteral("run"))));
        QFile::setPermissions(mHome.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        mSocket = TSocketSiblingInstance::SocketPathFor(QString::fromLatin1(kExporterWindowClass));
        ASSERT_TRUE(mSocket.startsWith(mHome.filePath(QStringLiteral("run")))) << mSocket.toStdString();
        mLog = mHome.filePath(QStringLiteral("exporter.log"));
        const QByteArray fake = qgetenv("VOX_FAKE_DOSSIFLOW");
        ASSERT_FALSE(fake.isEmpty());
        QFile wrapper(mToolFolder.filePath(QStringLiteral("Dossiflow")));
        ASSERT_TRUE(wrapper.open(QIODevice::WriteOnly));
        wrapper.write("#!/bin/sh\nexec '" + fake + "' --socket '" + QFile::encodeName(mSocket) + "' --log '" +
                      QFile::encodeName(mLog) + "'\n");
        wrapper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        mAutostartFile = TXdgAutostart::FileFor(QStringLiteral("Tavrin Quibo Plus Dossiflow"));
    }
    // Asks whatever listens on the socket to quit before the base teardown.
    void TearDown() override {
        // Whatever a failed test left running goes too.
        TSocketSiblingInstance(mSocket).RequestQuit();
        SiblingProgramsTest::TearDown();
    }

    // The log's non-empty lines; none before the log exists.
    QStringList LogLines() const {
        QFile file(mLog);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // Polls the log every 10 ms for up to 10 s.
    bool WaitForLogLine(const QString& aLine) const {
        QElapsedTimer waited;
        waited.start();
        while (!LogLines().contains(aLine) && waited.elapsed() < 10000)
            QThread::msleep(10);
        return LogLines().contains(aLine);
    }
    // Counts starts of the wrapper among all recorded starts.
    int Starts() const {
        return static_cast<int>(
            std::count_if(mShellCalls.begin(), mShellCalls.end(), [](const TShellCall& aCall) {
                return aCall.mProgram.endsWith(QLatin1String("/Dossiflow"));
            }));
    }
    // A list with a dossiflow integration created on aComputer, plus one other record.
    static QByteArray ListWith(const QString& aComputer) {
        return R"({"InfoRecords":[{"ReplicatorId":"D1","ApplicationName":"Outlook","DatasourceType":"dossiflow",)"
               R"("CreatorComputerName":")" +
               aComputer.toUtf8() + R"("},{"ReplicatorId":"R1","ApplicationName":"alpha"}]})";
    }

    QString mSocket;
    QString mLog;
    QString mAutostartFile;
};

// An integration created on this computer starts the exporter once at sign-in and writes an
// autostart entry whose Exec runs the wrapper.
TEST_F(ExporterTest, AnExporterIntegrationOfThisComputerStartsItOnceAndItsRemovalEndsIt) {
    mListAnswers = {Answer(200, ListWith(GetComputerNameOrDefault(QString())))};
    auto central = SignedIn();
    ASSERT_EQ(Starts(), 1);
    ASSERT_TRUE(WaitForLogLine(QStringLiteral("listening")));
    QFile entry(mAutostartFile);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << mAutostartFile.toStdString();
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("\nName=Tavrin Quibo Plus Dossiflow\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=") +
                              TXdgAutostart::ExecValue(mToolFolder.filePath(QStringLiteral("Dossiflow")))));

    // A second state update finds it running and starts nothing.
    central->UpdateDossiflowState();
    EXPECT_EQ(Starts(), 1) << "it runs already";

    mChangeAnswer = Answer(200, kList);
    // Deleting it makes the exporter log quit and removes the autostart entry, with no further
    // start.
    central->DeleteIntegration(QStringLiteral("D1"));
    EXPECT_TRUE(WaitForLogLine(QStringLiteral("quit")));
    EXPECT_FALSE(QFile::exists(mAutostartFile));
    EXPECT_EQ(Starts(), 1);
    EXPECT_EQ(LogLines().count(QStringLiteral("started")), 1);
}

TEST_F(ExporterTest, AnIntegrationOfAnotherComputerLeavesTheExporterAlone) {
    // A creator with another computer's name starts nothing and writes no entry.
    mListAnswers = {Answer(200, ListWith(QStringLiteral("another-pc")))};
    auto central = SignedIn();
    EXPECT_EQ(Starts(), 0);
    EXPECT_FALSE(QFile::exists(mAutostartFile));
}

TEST_F(ExporterTest, TheWizardStartsTheExporterWithoutAnAutostartEntry) {
    auto central = SignedIn();
    // Only the dossiflow type starts the exporter, and without an autostart entry.
    central->WizardFormDatasourceConfigurationStarted(QStringLiteral("excel"));
    EXPECT_EQ(Starts(), 0);
    central->WizardFormDatasourceConfigurationStarted(QStringLiteral("dossiflow"));
    EXPECT_EQ(Starts(), 1);
    EXPECT_TRUE(WaitForLogLine(QStringLiteral("listening")));
    EXPECT_FALSE(QFile::exists(mAutostartFile));
}

} // namespace
