/*
 * Exercises the connector settings page base through TTestPage, a subclass with one setting, and
 * TWizardSide, which installs the page's callbacks, records each data and info request, each Next
 * command and each state change, and then calls Initialize. Tests start a preview read with
 * FinishConfiguration and feed its answer through Answer, either as parsed JSON or as no object.
 * They then check the page's state, status text, preview fields and rows, and the settings handed
 * back to the subclass. Other tests tick the one-second timer to cover the request timeout, the
 * dot animation and leaving the page, and check which help document names the icon will open.
 */
#include "Unit_WizardStepDataSourceSettingsFrame.h"

#include "QtPrinters.h"
#include "QuietPageServices.h"

#include "records/Unit_IdentifierValueRecord.h"
#include "json/Unit_JsonValue.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Settings = TVoxidra2014CommunicationIdentifierValueRecordArray;

// A connector page with one setting, recording what the base hands it.
class TTestPage : public TWizardStepDataSourceSettingsFrame {
public:
    // Passes a null parent, the connector type that starts every data request string, and the
    // display name that the header puts in place of $Application.
    TTestPage()
        : TWizardStepDataSourceSettingsFrame(nullptr, QStringLiteral("hubspot simple"),
                                             QStringLiteral("HubSpot")) {}

    // Reads mKey at call time, so a test that changes mKey between presses of Next shows which
    // moment's settings a request carried.
    Settings GetDatasourceSettings() const override { return {{QStringLiteral("ApiKey"), mKey}}; }
    // Keeps every settings bag the base hands back, in order, so a test can check that an answer
    // with no bag or an empty bag adds nothing.
    void ApplyReturnedDatasourceSettings(const Settings& aSettings) override {
        mReturned.push_back(aSettings);
    }
    // Fallback help document name, used when the wizard's preset is empty, as in the case that
    // passes only a fallback and still shows the icon.
    QString GetDefaultHelpPdf() const override { return mDefaultHelp; }

    QString mKey = QStringLiteral("k1");
    QString mDefaultHelp;
    std::vector<Settings> mReturned;
};

// The wizard's side: what the page asks of it.
struct TWizardSide {
    // Initialize is called last, once every callback is in place; the header and help icon tests
    // rely on what it reads through them.
    explicit TWizardSide(TTestPage& aPage, const QString& aPresetHelp = QString()) {
        aPage.SetOnDatasourceRequestData([this](QObject*, const QString& aType, const QString& aId,
                                                const Settings& aSettings, int32_t aCount) {
            // Flattens each data request into "type id settings-json count" so a test compares it
            // whole, for example "hubspot simple <id> {"ApiKey":"typed"} 50".
            mRequests << aType + QLatin1Char(' ') + aId + QLatin1Char(' ') +
                             IdentifierValueArrayToJsonText(aSettings) + QLatin1Char(' ') +
                             QString::number(aCount);
        });
        aPage.SetOnDatasourceRequestInfo(
            [this](QObject*, const QString&, const QString& aId, const Settings&, const QString& aInfo) {
                // Info requests go into the same list with an "info" prefix, so the order of data
                // and info requests stays visible.
                mRequests << QStringLiteral("info ") + aId + QLatin1Char(' ') + aInfo;
            });
        aPage.SetOnCommandNext([this](QObject*, bool aFlag) { mNext << aFlag; });
        aPage.SetOnStateChanged([this](QObject*) { ++mStateChanges; });
        // The preset is captured by value and returned for every lookup, whichever page asks.
        aPage.SetOnGetApplicationDatasourceHelpPdf([aPresetHelp](QObject*) { return aPresetHelp; });
        aPage.Initialize();
    }
    QStringList mRequests;
    QList<bool> mNext;
    int mStateChanges = 0;
};

// A null aJson delivers an answer with no object. Otherwise the text is parsed and a pointer to
// the parsed value is handed over. ASSERT_TRUE returns only from Answer, so a parse failure
// records an error and skips the response.
void Answer(TTestPage& aPage, const QString& aFailReason, const char* aJson) {
    if (!aJson) {
        aPage.DatasourceRequestDataResponse(aFailReason, nullptr);
        return;
    }
    const auto result = ParseJson(QString::fromUtf8(aJson));
    ASSERT_TRUE(result) << aJson;
    aPage.DatasourceRequestDataResponse(aFailReason, &*result);
}

// One field and one row; used to fill the page before each case and as the well-formed body that
// still fails when a reason comes with it.
const char* const kGoodPreview =
    R"({"DatasourceFields":[{"FieldLabel":"Name","Identifier":"name","FieldType":"string"}],"DatasourceRows":[["Jan"]]})";

// Each case starts from a page that already holds a preview, so cases that fail prove the old
// fields and rows are cleared.
TEST(DatasourceSettingsFrame, APreviewAnswerFillsThePreviewsOrClearsThemWithAnError) {
    const QString error = QStringLiteral("An error occurred while executing this request");
    struct Case {
        const char* name;
        QString failReason;
        const char* json;
        std::vector<QStringList> fields; // label, identifier, type
        std::vector<QStringList> rows;
        QString state;
        // Whether Next fires exactly once, with true.
        bool next;
        // Settings bags the subclass is expected to receive, in order.
        std::vector<Settings> returned;
    };
    // Fields that are not objects, or objects that lack keys, give empty strings. A long integer
    // keeps its digits, null and object cells become empty, and 2.50 keeps its trailing zero.
    // Missing rows, fields that are not an array, or any row that is not an array reject the whole
    // answer, and its settings are not applied.
    const Case cases[] = {
        {"empty preview",
         {},
         R"({"DatasourceFields":[],"DatasourceRows":[]})",
         {},
         {},
         "Data read successfully",
         true,
         {}},
        {"fields, cells of every kind and returned settings",
         {},
         R"({"DatasourceFields":[{"FieldLabel":"Name","Identifier":"name","FieldType":"string"},7,{"FieldLabel":1}],)"
         R"("DatasourceRows":[["Jan",12345678901234567890123,true,false,null,{"a":1},2.50]],)"
         R"("DatasourceSettings":{"RefreshToken":"r2"}})",
         {{"Name", "name", "string"}, {"", "", ""}, {"", "", ""}},
         {{"Jan", "12345678901234567890123", "true", "false", "", "", "2.50"}},
         "Data read successfully",
         true,
         {{{QStringLiteral("RefreshToken"), QStringLiteral("r2")}}}},
        // An empty bag never replaces what the page holds, such as its tokens.
        {"empty returned settings",
         {},
         R"({"DatasourceFields":[],"DatasourceRows":[],"DatasourceSettings":{}})",
         {},
         {},
         "Data read successfully",
         true,
         {}},
        {"rows missing",
         {},
         R"({"DatasourceFields":[{"FieldLabel":"Name"}],"DatasourceSettings":{"A":"b"}})",
         {},
         {},
         error,
         false,
         {}},
        {"fields not an array",
         {},
         R"({"DatasourceFields":{},"DatasourceRows":[]})",
         {},
         {},
         error,
         false,
         {}},
        {"a row that is not an array",
         {},
         R"({"DatasourceFields":[],"DatasourceRows":[["a"],"b"]})",
         {},
         {},
         error,
         false,
         {}},
        {"no answer object", {}, nullptr, {}, {}, error, false, {}},
        // The reason follows the page's sentence, shown as text whatever it looks like.
        {"fail reason",
         QStringLiteral("Vendor said <b>no</b>"),
         kGoodPreview,
         {},
         {},
         error + QStringLiteral(": Vendor said <b>no</b>"),
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTestPage page;
        TWizardSide wizard(page);
        // A preview from before, which a failed answer must not leave behind.
        Answer(page, QString(), kGoodPreview);
        // Drops what the priming answer recorded, so only this case's effects are compared.
        wizard.mNext.clear();
        page.mReturned.clear();
        // The new request and its answer together must raise exactly one state change callback,
        // checked at the end.
        const int changesBefore = wizard.mStateChanges;

        // Returns false while a read starts; the page moves on only when the Next callback later
        // fires with true.
        ASSERT_FALSE(page.FinishConfiguration());
        EXPECT_EQ(page.State(), eDataSourceSettingsFrameStateWaitingForData);
        Answer(page, c.failReason, c.json);

        EXPECT_EQ(page.State(), eDataSourceSettingsFrameStateIdle);
        std::vector<QStringList> fields;
        for (const auto& field : page.PreviewFields())
            fields.push_back({field.FieldLabel, field.Identifier, field.FieldType});
        EXPECT_EQ(fields, c.fields);
        EXPECT_EQ(page.PreviewRows(), c.rows);
        EXPECT_EQ(page.StateText(), c.state);
        // The label shows exactly StateText, markup in a reason included.
        EXPECT_EQ(page.Label_State->text(), c.state);
        // Success sends a single Next(true); a failure sends nothing, so the wizard stays on the
        // page.
        EXPECT_EQ(wizard.mNext, c.next ? QList<bool>{true} : QList<bool>{});
        EXPECT_EQ(page.mReturned.size(), c.returned.size());
        for (size_t i = 0; i < std::min(page.mReturned.size(), c.returned.size()); ++i)
            EXPECT_TRUE(IdentifierValueArraysEqual(page.mReturned[i], c.returned[i]));
        EXPECT_EQ(wizard.mStateChanges, changesBefore + 1);
    }
}

TEST(DatasourceSettingsFrame, NextStartsOneTestReadWithTheSettingsOfThatMoment) {
    TTestPage page;
    TWizardSide wizard(page);
    EXPECT_EQ(page.Label_State->text(), QString()) << "no design-time caption";
    page.mKey = QStringLiteral("typed");
    EXPECT_FALSE(page.FinishConfiguration());
    page.mKey = QStringLiteral("changed later");
    EXPECT_FALSE(page.FinishConfiguration());
    // A second press while the first read is outstanding sends nothing, so the one request carries
    // the key typed at the first press, not the later one.
    ASSERT_EQ(wizard.mRequests.size(), 1) << "nothing new while a request is outstanding";
    EXPECT_EQ(wizard.mRequests[0], QStringLiteral("hubspot simple ") + page.AsyncRequestIdentifier() +
                                       QStringLiteral(R"( {"ApiKey":"typed"} 50)"));

    // A later request replaces the identifier, so the answer to the first one reaches nobody.
    const QString first = page.AsyncRequestIdentifier();
    // Starting an info request gives a new identifier, so a data answer tagged with the first one
    // no longer matches.
    page.RequestDatasourceInfo(QStringLiteral("Tables"));
    EXPECT_NE(page.AsyncRequestIdentifier(), first);
    EXPECT_EQ(page.State(), eDataSourceSettingsFrameStateWaitingForInfo);
    EXPECT_EQ(page.WaitingForInfo(), QStringLiteral("Tables"));
    // An info answer with no object still ends the wait and returns the page to idle.
    page.DatasourceRequestInfoResponse(QString(), nullptr);
    EXPECT_EQ(page.State(), eDataSourceSettingsFrameStateIdle);
}

TEST(DatasourceSettingsFrame, AnAnswerThatNeverComesLetsNextTryAgain) {
    TTestPage page;
    TWizardSide wizard(page);
    page.FinishConfiguration();
    // One tick short of the limit the page is still waiting; the next tick times it out.
    for (int i = 1; i < TWizardStepDataSourceSettingsFrame::kRequestTimeoutSeconds; ++i)
        page.SecondTick();
    EXPECT_EQ(page.State(), eDataSourceSettingsFrameStateWaitingForData);
    page.SecondTick();
    EXPECT_EQ(page.State(), eDataSourceSettingsFrameStateIdle);
    EXPECT_EQ(page.StateText(), QStringLiteral("An error occurred while executing this request"));
    // Clearing the identifier makes a reply that arrives after the timeout match nothing.
    EXPECT_TRUE(page.AsyncRequestIdentifier().isEmpty()) << "a late answer is no longer delivered";
    // After the timeout the page is idle, so Next sends a second request.
    page.FinishConfiguration();
    EXPECT_EQ(wizard.mRequests.size(), 2);
}

// The page used to show the transport's own text as its error: a status name, or a reason phrase with
// the service's JSON body after it. A cloud request's reason now comes in words (made from its failure
// where it arrives); the local service's may be a JSON document, or a database's diagnostics, which
// start with the SQLSTATE in brackets and were taken for a JSON document ("An error occurred while
// executing this request" alone for every refusal of an ODBC preview).
TEST(DatasourceSettingsFrame, AFailedReadSaysSoInWordsAfterThePagesSentence) {
    const QString sentence = QStringLiteral("An error occurred while executing this request");
    struct Case {
        const char* mReason;
        QString mShown;
    };
    // Plain words pass through unchanged, and a JSON object's Exception text is used. HTML, a JSON
    // object without Exception, and a JSON array add nothing after the sentence. A newline becomes
    // a space, and a bracketed SQLSTATE is read as words rather than as JSON.
    const Case cases[] = {
        {"The server did not answer in time",
         sentence + QStringLiteral(": The server did not answer in time")},
        {"Not Found: no such collection", sentence + QStringLiteral(": Not Found: no such collection")},
        // A text with " - " in it is words like any other, and stays whole.
        {"Sheet 2 - no header row", sentence + QStringLiteral(": Sheet 2 - no header row")},
        {R"({"Exception":"Tenant is locked"})", sentence + QStringLiteral(": Tenant is locked")},
        {"<html><body>Oops</body></html>", sentence},
        // The local service's reasons are words already.
        {"Failed to send message to the Caller Lookup Service",
         sentence + QStringLiteral(": Failed to send message to the Caller Lookup Service")},
        {R"({"Trace":[1,2]})", sentence},
        // A database's refusal as the local service hands it on, psqlODBC's own line after the server's
        // message: on one line.
        {"[42501] ERROR: permission denied for table secret;\nError while executing the query",
         sentence + QStringLiteral(": [42501] ERROR: permission denied for table secret; Error while "
                                   "executing the query")},
        // Two diagnostic records.
        {"[08001] could not connect to server: No such file or directory; [01000] [unixODBC]The driver "
         "reported an unexpected error",
         sentence + QStringLiteral(": [08001] could not connect to server: No such file or directory; "
                                   "[01000] [unixODBC]The driver reported an unexpected error")},
        {"[HY000] [SQLite]no such table: contacts (1)",
         sentence + QStringLiteral(": [HY000] [SQLite]no such table: contacts (1)")},
        {R"(["42501","permission denied"])", sentence},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mReason);
        TTestPage page;
        TWizardSide wizard(page);
        page.FinishConfiguration();
        Answer(page, QString::fromUtf8(c.mReason), nullptr);
        EXPECT_EQ(page.StateText(), c.mShown);
        // No reason ever puts raw JSON into the shown text.
        EXPECT_FALSE(page.StateText().contains(QLatin1Char('{')));
        // A failed read never sends Next.
        EXPECT_TRUE(wizard.mNext.isEmpty());
    }
}

// Back while a preview was on its way left the page waiting: its answer was dropped for a step no
// longer shown, and back on the page "Checking" went on and Next asked nothing for two minutes.
TEST(DatasourceSettingsFrame, LeavingThePageForgetsTheRequestUnderWay) {
    TTestPage page;
    TWizardSide wizard(page);
    // The page is shown first so that hiding it counts as leaving.
    page.show();
    page.FinishConfiguration();
    // An animated status is set so the test can see that leaving stops it.
    page.ShowState(QStringLiteral("Checking HubSpot"), true);
    ASSERT_EQ(wizard.mRequests.size(), 1);
    page.hide();
    EXPECT_EQ(page.State(), eDataSourceSettingsFrameStateIdle);
    EXPECT_TRUE(page.AsyncRequestIdentifier().isEmpty()) << "the late answer reaches nobody";
    // After leaving, a tick adds no dots, because the label was emptied and nothing is awaited.
    page.SecondTick();
    EXPECT_EQ(page.Label_State->text(), QString()) << "nothing animates on a page that waits for nothing";

    page.show();
    page.FinishConfiguration();
    EXPECT_EQ(wizard.mRequests.size(), 2) << "the next Next asks again at once";
    EXPECT_EQ(page.State(), eDataSourceSettingsFrameStateWaitingForData);
    // A page left while idle keeps what it shows.
    Answer(page, QString(), kGoodPreview);
    // Leaving while idle keeps the success text rather than clearing it.
    page.hide();
    EXPECT_EQ(page.StateText(), QStringLiteral("Data read successfully"));
}

// Each tick adds a dot up to four, then wraps to the bare text: six ticks give one, two, three and
// four dots, none, and then one again.
TEST(DatasourceSettingsFrame, AnimatedStatusTextsCountDotsAndStaticOnesStay) {
    TTestPage page;
    TWizardSide wizard(page);
    page.ShowState(QStringLiteral("Checking"), true);
    QStringList shown;
    for (int i = 0; i < 6; ++i) {
        page.SecondTick();
        shown << page.Label_State->text();
    }
    EXPECT_EQ(shown, (QStringList{"Checking.", "Checking..", "Checking...", "Checking....", "Checking",
                                  "Checking."}));
    // A static status stays unchanged through ticks; placing it at a point keeps the label's fixed
    // 725 by 55 size, and its top becomes 159.
    page.ShowStateAt(QStringLiteral("Signed in"), false, QPoint(12, 159));
    page.SecondTick();
    page.SecondTick();
    EXPECT_EQ(page.Label_State->text(), QStringLiteral("Signed in"));
    EXPECT_EQ(page.Label_State->geometry(), QRect(12, 159, 725, 55));
    EXPECT_EQ(page.GetStateLabelTop(), 159);
}

TEST(DatasourceSettingsFrame, TheHeaderNamesTheTypeAndTheHelpIconFollowsIt) {
    TTestPage page;
    // The translation returns $Application twice, and the header shows that only the first is
    // replaced by the display name.
    page.SetOnTranslate([](QObject*, const QString& aText) {
        return aText == u"Configure the $Application connection"
                   ? QStringLiteral("Verbinding met $Application ($Application)")
                   : aText;
    });
    TWizardSide wizard(page);
    EXPECT_EQ(page.Label_Header->text(), QStringLiteral("Verbinding met HubSpot ($Application)"));
    // The help icon sits 22 pixels right of the header's width, so it follows a longer or shorter
    // translated title.
    EXPECT_EQ(page.Image_HelpPdf->x(), page.GetPageHeaderWidth() + 22);
}

TEST(DatasourceSettingsFrame, OnlyABarePdfBesideTheProgramIsOffered) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile pdf(folder.filePath(QStringLiteral("HubSpot Guide.PDF")));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.close();
    QStringList opened;
    TDatasourcePageServices services = QuietPageServices();
    // Documents are looked up in this temporary folder, which holds one file named "HubSpot
    // Guide.PDF".
    services.mApplicationsFolder = folder.path();
    services.mOpenHelpDocument = [&](const QString& aPath) {
        opened << aPath;
        return true;
    };
    // One shared, read-only services object is handed to every page in the loop and to the last
    // page.
    const auto handed = std::make_shared<const TDatasourcePageServices>(std::move(services));
    struct Case {
        const char* preset;
        const char* fallback;
        bool shown;
    };
    // A name matching that file's name with different case is found, whether preset or fallback.
    // Empty names, a path that climbs out of the folder, and names that do not end in .pdf show no
    // icon.
    const Case cases[] = {
        {"", "", false},
        {"hubspot guide.pdf", "", true},
        {"", "hubspot guide.pdf", true},
        {"../hubspot guide.pdf", "", false},
        {"start.desktop", "", false},
        {"guide.pdf.sh", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        TTestPage page;
        page.SetServices(handed);
        page.mDefaultHelp = QString::fromLatin1(c.fallback);
        TWizardSide wizard(page, QString::fromLatin1(c.preset));
        EXPECT_EQ(page.Image_HelpPdf->isVisibleTo(&page), c.shown);
        opened.clear();
        page.Image_HelpPdfClick();
        // The opened path is the file as it exists on disk, with its own case, not the name that
        // was asked for.
        EXPECT_EQ(opened, c.shown ? QStringList{pdf.fileName()} : QStringList{});
    }
    // A named document that is not there opens nothing.
    TTestPage page;
    page.SetServices(handed);
    TWizardSide wizard(page, QStringLiteral("Missing.pdf"));
    opened.clear();
    page.Image_HelpPdfClick();
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
