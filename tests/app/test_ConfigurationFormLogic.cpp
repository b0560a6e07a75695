/*
 * Unit tests, written as GoogleTest tables, fix the behaviour of the static helpers of
 * TConfigurationFormLogic. These cover relative-time texts, progress texts, the
 * next-synchronization line, the progress and service-state views, version comparison and the
 * version line, notification token splitting, script summaries, and the checks made before opening
 * a website or manual. Each row sets inputs, calls one function and compares its outputs,
 * streaming a key for the row into the failure message so a broken row can be found. Translation
 * is passed in as a function, and times are day-based doubles offset from the fixed kNow.
 */
#include "Unit_ConfigurationFormLogic.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using L = TConfigurationFormLogic;

// Every test time is an offset from this constant, so no result depends on the real clock.
constexpr TDateTime kNow = 46000.5; // an arbitrary moment, in days
// A day holds 24 × 60 = 1440 minutes and 86400 seconds, so these fractions turn minute and second
// offsets into the day-based TDateTime scale.
constexpr double kMinute = 1.0 / 1440.0;
constexpr double kSecond = 1.0 / 86400.0;

// Identity translator: passing it keeps expected strings in plain English, whatever translations
// exist.
QString Same(const QString& aText) {
    return aText;
}

} // namespace

// Rounding halves away from zero (std::round) or taking floating minutes would break the boundaries.
TEST(ConfigurationFormLogic, FormatTimeAgoBoundaries) {
    struct Case {
        double Minutes;
        const char* Expected;
    };
    // Each threshold is traced. Under one minute reads "just now" (0.5 gives "just now"), and
    // minutes are counted up to 119. From 120 minutes hours are counted, with halves going to
    // even: 150 min = 2.5 h gives 2, 210 min = 3.5 h gives 4, 2879 min ≈ 47.98 h gives 48. From
    // 2880 minutes days are counted: 3600 = 2.5 days gives 2, 5040 = 3.5 days gives 4. A future
    // moment (-10) also reads "just now".
    const Case cases[] = {
        {0, "just now"},          {0.5, "just now"},    {1, "1 minute ago"},  {2, "2 minutes ago"},
        {119, "119 minutes ago"}, {120, "2 hours ago"}, {150, "2 hours ago"}, {210, "4 hours ago"},
        {2879, "48 hours ago"},   {2880, "2 days ago"}, {3600, "2 days ago"}, {5040, "4 days ago"},
        {-10, "just now"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(L::FormatTimeAgo(kNow - c.Minutes * kMinute, kNow, Same), QString::fromLatin1(c.Expected))
            << c.Minutes;
}

TEST(ConfigurationFormLogic, FormatTimeUntilBoundariesAndTimeDifference) {
    struct Case {
        double Minutes;
        const char* Expected;
    };
    // A zero distance and a past moment (-5) both read "1 minute", so the countdown never shows
    // zero. Larger values follow the same minute, hour and day thresholds and halves-to-even
    // rounding as FormatTimeAgo: 150 min gives "2 hours", 3600 min gives "2 days".
    const Case cases[] = {
        {0, "1 minute"},    {1, "1 minute"},  {2, "2 minutes"}, {10, "10 minutes"}, {150, "2 hours"},
        {2879, "48 hours"}, {2880, "2 days"}, {3600, "2 days"}, {-5, "1 minute"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(L::FormatTimeUntil(kNow + c.Minutes * kMinute, 0, kNow, Same),
                  QString::fromLatin1(c.Expected))
            << c.Minutes;
    // The moment is UTC; local time is one hour ahead, so 30 minutes ago in UTC is 30 minutes from now.
    EXPECT_EQ(L::FormatTimeUntil(kNow - 30 * kMinute, 1.0 / 24, kNow, Same), QStringLiteral("30 minutes"));
}

TEST(ConfigurationFormLogic, TimeWordsAreTranslatedSeparately) {
    // Only the unit phrases are mapped, so the expected results prove the number is joined to a
    // separately translated phrase rather than a whole sentence being translated.
    auto dutch = [](const QString& aText) {
        if (aText == QLatin1String("minutes ago"))
            return QStringLiteral("minuten geleden");
        if (aText == QLatin1String("minute"))
            return QStringLiteral("minuut");
        return aText;
    };
    EXPECT_EQ(L::FormatTimeAgo(kNow - 5 * kMinute, kNow, dutch), QStringLiteral("5 minuten geleden"));
    // At zero distance the singular word "minute" is what gets looked up, so its translation shows
    // in the result.
    EXPECT_EQ(L::FormatTimeUntil(kNow, 0, kNow, dutch), QStringLiteral("1 minuut"));
}

TEST(ConfigurationFormLogic, FormatProgressForms) {
    // A value of -1 marks an unknown count or percentage. Both known gives "name: pct% (count)",
    // only the count gives "name: count", only the percentage gives "name: pct%", and neither
    // gives just the name. A percentage of 100.0 prints as "100", 55.5 keeps its decimal, and zero
    // counts as known (last row).
    EXPECT_EQ(L::FormatProgress(QStringLiteral("Uploading data"), 1200, 55.5),
              QStringLiteral("Uploading data: 55.5% (1200)"));
    EXPECT_EQ(L::FormatProgress(QStringLiteral("Uploading data"), 1200, -1),
              QStringLiteral("Uploading data: 1200"));
    EXPECT_EQ(L::FormatProgress(QStringLiteral("Uploading data"), -1, 100.0),
              QStringLiteral("Uploading data: 100%"));
    EXPECT_EQ(L::FormatProgress(QStringLiteral("Uploading data"), -1, -1), QStringLiteral("Uploading data"));
    EXPECT_EQ(L::FormatProgress(QStringLiteral("X"), 0, 0), QStringLiteral("X: 0% (0)"));
}

TEST(ConfigurationFormLogic, NextSynchronizationTable) {
    struct Case {
        double NextOffsetSeconds; // NaN-free: 0 with UseZero means NextUpdate = 0
        bool Zero;
        bool CreatedHere;
        const char* Flags;
        const char* Expected;
        bool Enabled;
    };
    // Offsets are seconds from local now. Overdue by up to 60 s reads "Scheduling", and beyond
    // that "queued", with the creator's computer named only when the record was not created here;
    // both disable Synchronize now. A future time with flags counts down. NextUpdate 0 reads
    // "disabled" without flags but "Scheduling" with them.
    const Case cases[] = {
        {-30, false, true, "", "Scheduling next synchronization", false},
        {-60, false, true, "", "Scheduling next synchronization", false},
        {-90, false, true, "", "Next synchronization is queued", false},
        {-90, false, false, "", "Next synchronization is queued on PC-7", false},
        {600, false, true, "day", "Automatic synchronization in 10 minutes", true},
        {0, true, true, "", "Automatic synchronization disabled", true},
        {0, true, true, "day", "Scheduling next synchronization", false},
    };
    for (const Case& c : cases) {
        TVoxidra2014CommunicationEventReplicatorInfoRecord record;
        // Defaults are filled first so that the fields left unset by the row hold defined values.
        InitEventReplicatorInfoRecord(record);
        record.CreatorComputerName = QStringLiteral("PC-7");
        record.AutoUpdateFlags = QString::fromLatin1(c.Flags);
        // NextUpdate is UTC; the local clock runs two hours ahead.
        const double difference = 2.0 / 24;
        // Subtracting the difference stores the time in UTC, so NextUpdate + difference equals
        // kNow + offset: 600 s lands ten minutes after local now, giving "in 10 minutes".
        record.NextUpdate = c.Zero ? 0 : kNow - difference + c.NextOffsetSeconds * kSecond;
        const auto line = L::NextSynchronization(record, c.CreatedHere, difference, kNow, Same);
        EXPECT_EQ(line.Text, QString::fromLatin1(c.Expected)) << c.Expected;
        EXPECT_EQ(line.SynchronizeNowEnabled, c.Enabled) << c.Expected;
    }
}

TEST(ConfigurationFormLogic, ProgressTableByTaskStatus) {
    struct Case {
        const char* TaskStatus;
        const char* ProgressStatus;
        int32_t Records;
        double Percentage;
        const char* FailReason;
        L::TLineAction Line;
        const char* Text;
        L::TButtonAction Button;
        bool Remark;
        const char* RemarkText;
    };
    // The task status decides the line and button. An empty status and "Failed" fall back to the
    // next-synchronization line, and "Failed" also shows a remark: the fail reason, or "Failed"
    // when the reason is empty. "Active" shows the progress step through FormatProgress, but an
    // unknown step ("Something") also falls back, ignoring its counts. Unknown statuses, including
    // lowercase "pending", leave the view unchanged, so matching is case-sensitive.
    const Case cases[] = {
        {"", "", -1, -1, "", L::eLineNextSynchronization, "", L::eButtonByRule, false, ""},
        {"Pending", "", -1, -1, "", L::eLineText, "Pending", L::eButtonDisabled, false, ""},
        {"Active", "RetrievingData", -1, -1, "", L::eLineText, "Retrieving data", L::eButtonDisabled, false,
         ""},
        {"Active", "DetermineChanges", 5, -1, "", L::eLineText, "Determining changes: 5", L::eButtonDisabled,
         false, ""},
        {"Active", "UploadingData", 1200, 55.5, "", L::eLineText, "Uploading data: 55.5% (1200)",
         L::eButtonDisabled, false, ""},
        {"Active", "UploadingData", 1200, -1, "", L::eLineText, "Uploading data: 1200", L::eButtonDisabled,
         false, ""},
        {"Active", "UploadingData", -1, -1, "", L::eLineText, "Uploading data", L::eButtonDisabled, false,
         ""},
        {"Active", "DeletingOldRecords", -1, 10, "", L::eLineText, "Deleting old records: 10%",
         L::eButtonDisabled, false, ""},
        {"Active", "AddingNewRecords", -1, -1, "", L::eLineText, "Adding new records", L::eButtonDisabled,
         false, ""},
        {"Active", "Cancelling", -1, -1, "", L::eLineText, "Cancelling", L::eButtonDisabled, false, ""},
        {"Active", "UpdatingDatabase", -1, -1, "", L::eLineText, "Updating database", L::eButtonDisabled,
         false, ""},
        {"Active", "Something", 3, 3, "", L::eLineNextSynchronization, "", L::eButtonByRule, false, ""},
        {"Failed", "", -1, -1, "", L::eLineNextSynchronization, "", L::eButtonEnabled, true, "Failed"},
        {"Failed", "", -1, -1, "Token expired", L::eLineNextSynchronization, "", L::eButtonEnabled, true,
         "Token expired"},
        {"Cancelled", "", -1, -1, "", L::eLineText, "Cancelled", L::eButtonEnabled, false, ""},
        {"Initializing", "", -1, -1, "", L::eLineText, "Initializing", L::eButtonDisabled, false, ""},
        {"Completed", "", -1, -1, "", L::eLineText, "Updating status", L::eButtonEnabled, false, ""},
        {"Weird", "", -1, -1, "", L::eLineUnchanged, "", L::eButtonUnchanged, false, ""},
        {"pending", "", -1, -1, "", L::eLineUnchanged, "", L::eButtonUnchanged, false, ""},
    };
    for (const Case& c : cases) {
        TZOLTIntegrationProgressInfoRecord progress;
        InitZOLTIntegrationProgressInfoRecord(progress);
        progress.TaskStatus = QString::fromLatin1(c.TaskStatus);
        progress.ProgressInfoStatus = QString::fromLatin1(c.ProgressStatus);
        progress.ProgressInfoProgress = c.Records;
        progress.ProgressInfoPercentage = c.Percentage;
        progress.FailReason = QString::fromLatin1(c.FailReason);
        const auto view = L::ProgressView(progress, Same);
        // Task and progress status together name the failing row.
        const std::string label = std::string(c.TaskStatus) + "/" + c.ProgressStatus;
        EXPECT_EQ(view.Line, c.Line) << label;
        // Text is only checked for eLineText rows; for the other line actions it is not compared.
        if (c.Line == L::eLineText) {
            EXPECT_EQ(view.Text, QString::fromLatin1(c.Text)) << label;
        }
        EXPECT_EQ(view.Button, c.Button) << label;
        EXPECT_EQ(view.ShowRemark, c.Remark) << label;
        // The remark text is only compared where the remark is shown.
        if (c.Remark) {
            EXPECT_EQ(view.Remark, QString::fromLatin1(c.RemarkText)) << label;
        }
    }
}

TEST(ConfigurationFormLogic, ServiceStateTable) {
    struct Case {
        TServiceStateEnum State;
        bool SignedIn;
        std::optional<uint64_t> SinceMessage;
        std::optional<uint64_t> SinceGrace;
        bool CloudButton;
        const char* Text;
        bool Red;
        bool Greyed;
        bool Button;
        const char* Caption;
        int Tag;
    };
    // Every status text starts with this prefix, so rows hold only the varying tail.
    const char* const p = "The Caller Lookup Sync Service is ";
    // For a running, signed-in service, 44999 since the last message is still "running ok"
    // (greyed), while 45000 or no message at all reads "not responding" with a Restart button
    // tagged 1. When signed out, a grace time below 5000 reads "being checked", and 5000 or none
    // reads "not signed in". Stopped, stop-pending, pause-pending and paused all read "not
    // running" with Start tagged 0. A shown cloud button hides the start button but still sets its
    // caption and tag.
    const Case cases[] = {
        {eServiceNotInstalled, false, {}, {}, false, "not installed", true, false, false, "", 0},
        {eServiceStartPending, false, {}, {}, false, "starting", false, false, false, "", 0},
        {eServiceContinuePending, true, 1, 1, false, "starting", false, false, false, "", 0},
        {eServiceRunning, true, 44999, {}, false, "running ok", false, true, false, "", 0},
        {eServiceRunning, true, 45000, {}, false, "not responding", true, false, true, "Restart", 1},
        {eServiceRunning, true, {}, {}, false, "not responding", true, false, true, "Restart", 1},
        {eServiceRunning, true, 50000, {}, true, "not responding", true, false, false, "Restart", 1},
        {eServiceRunning, false, {}, 4999, false, "being checked", false, true, false, "", 0},
        {eServiceRunning, false, {}, 5000, false, "not signed in", true, false, false, "", 0},
        {eServiceRunning, false, {}, {}, false, "not signed in", true, false, false, "", 0},
        {eServiceStopped, false, {}, {}, false, "not running", true, false, true, "Start", 0},
        {eServiceStopPending, true, {}, {}, false, "not running", true, false, true, "Start", 0},
        {eServicePausePending, false, {}, {}, false, "not running", true, false, true, "Start", 0},
        {eServicePaused, false, {}, {}, true, "not running", true, false, false, "Start", 0},
    };
    for (const Case& c : cases) {
        L::TServiceStateInput input;
        input.State = c.State;
        input.SignedIn = c.SignedIn;
        input.SinceLastMessage = c.SinceMessage;
        input.SinceGraceStart = c.SinceGrace;
        input.CloudButtonShown = c.CloudButton;
        const auto view = L::ServiceStateView(input);
        const QString expected = QString::fromLatin1(p) + QString::fromLatin1(c.Text);
        EXPECT_EQ(view.Text, expected) << c.State << " " << c.Text;
        EXPECT_EQ(view.Red, c.Red) << c.Text;
        EXPECT_EQ(view.Greyed, c.Greyed) << c.Text;
        EXPECT_EQ(view.StartButtonVisible, c.Button) << c.Text;
        EXPECT_EQ(view.StartCaption, QString::fromLatin1(c.Caption)) << c.Text;
        EXPECT_EQ(view.StartTag, c.Tag) << c.Text;
    }
}

TEST(ConfigurationFormLogic, VersionComparisonIsNumericPartByPart) {
    EXPECT_EQ(L::CompareVersions(QStringLiteral("5.2.10"), QStringLiteral("5.2.9")), 1);
    EXPECT_EQ(L::CompareVersions(QStringLiteral("6.2.0"), QStringLiteral("5.3.0")), 1);
    EXPECT_EQ(L::CompareVersions(QStringLiteral("5.2"), QStringLiteral("5.2.0.0")), 0);
    EXPECT_EQ(L::CompareVersions(QStringLiteral("5.9"), QStringLiteral("5.10")), -1);
    EXPECT_EQ(L::CompareVersions(QStringLiteral("5.2.x"), QStringLiteral("5.2")), std::nullopt);
    EXPECT_EQ(L::CompareVersions(QStringLiteral("5..2"), QStringLiteral("5.2")), std::nullopt);
    EXPECT_EQ(L::CompareVersions(QStringLiteral("-5.2"), QStringLiteral("5.2")), std::nullopt);
    EXPECT_EQ(L::CompareVersions(QString(), QStringLiteral("5.2")), std::nullopt);
    // IsVersionNewer is true only when its first argument is the newer one.
    EXPECT_TRUE(L::IsVersionNewer(QStringLiteral("6.2.0"), QStringLiteral("5.3.0")));
    EXPECT_FALSE(L::IsVersionNewer(QStringLiteral("5.3.0"), QStringLiteral("6.2.0")));
}

// An older current version must never be offered as an update (6.2.0 installed, 5.3.0 current).
TEST(ConfigurationFormLogic, VersionLineTable) {
    struct Case {
        const char* Installed;
        const char* Current;
        const char* Beta;
        const char* Link;
        bool Updater;
        const char* VersionLine;
        const char* UpdateLine;
        bool LinkVisible;
    };
    // A non-empty link; the empty-link row shows that a missing link blocks the update offer.
    const char* const kLink = "https://example.invalid/setup";
    // No installed version reports the shared-location line. An equal version, including "5.3"
    // against "5.3.0", is up-to-date, and an installed version newer than current reads as beta.
    // The beta list also forces "beta" even when a newer version exists. A newer current version
    // offers the link only when a link is set and the updater is available. An unparseable or
    // empty current version reads "Unable to update".
    const Case cases[] = {
        {"", "5.3.0", "", kLink, true, "$BrandApplication is not installed on this computer",
         "You cannot update when running from a shared location", false},
        {"5.2.10", "5.2.10", "", kLink, true, "$BrandApplication version 5.2.10",
         "This application is up-to-date", false},
        {"5.2.10", "5.2.9", "", kLink, true, "$BrandApplication version 5.2.10", "This is a beta version",
         false},
        {"6.2.0", "5.3.0", "", kLink, true, "$BrandApplication version 6.2.0", "This is a beta version",
         false},
        {"5.3.0", "6.2.0", "", kLink, true, "$BrandApplication version 5.3.0", "A newer version is available",
         true},
        {"5.3.0", "6.2.0", "", "", true, "$BrandApplication version 5.3.0",
         "Unable to update this application", false},
        {"5.3.0", "6.2.0", "", kLink, false, "$BrandApplication version 5.3.0",
         "Unable to update this application", false},
        {"5.3.0", "6.2.0", "5.1.0,5.3.0", kLink, true, "$BrandApplication version 5.3.0",
         "This is a beta version", false},
        {"5.3", "5.3.0", "", kLink, true, "$BrandApplication version 5.3", "This application is up-to-date",
         false},
        {"5.3.0", "6.x", "", kLink, true, "$BrandApplication version 5.3.0",
         "Unable to update this application", false},
        {"5.3.0", "", "", kLink, true, "$BrandApplication version 5.3.0", "Unable to update this application",
         false},
    };
    for (const Case& c : cases) {
        L::TVersionInput input{QString::fromLatin1(c.Installed), QString::fromLatin1(c.Current),
                               QString::fromLatin1(c.Beta), QString::fromLatin1(c.Link), c.Updater};
        const auto view = L::VersionView(input, Same);
        EXPECT_EQ(view.VersionLine, QString::fromLatin1(c.VersionLine)) << c.Installed << " " << c.Current;
        EXPECT_EQ(view.UpdateLine, QString::fromLatin1(c.UpdateLine)) << c.Installed << " " << c.Current;
        EXPECT_EQ(view.UpdateLinkVisible, c.LinkVisible) << c.Installed << " " << c.Current;
    }
}

TEST(ConfigurationFormLogic, NotificationTokens) {
    using F = L::TNotificationFragment;
    // Only "Caller number" is mapped, showing that call-field names pass through the translator.
    auto dutch = [](const QString& aText) {
        return aText == QLatin1String("Caller number") ? QStringLiteral("Nummer beller") : aText;
    };
    struct Case {
        const char* Text;
        std::vector<F> Expected;
    };
    // "$(...)" gives a label fragment and "#(...)" a call field, with the text between them as
    // plain fragments. When the same opener repeats, the later one wins and the earlier one
    // becomes text: "$(a$(b)" gives text "$(a" and label "b". A "$(" inside "#(" stays part of the
    // field name. An unclosed opener stays text, "$()" gives an empty label, and empty input gives
    // no fragments.
    const Case cases[] = {
        {"$(Name)", {{L::eFragmentLabel, QStringLiteral("Name")}}},
        {"Call #(Caller number)!",
         {{L::eFragmentText, QStringLiteral("Call ")},
          {L::eFragmentCallField, QStringLiteral("Nummer beller")},
          {L::eFragmentText, QStringLiteral("!")}}},
        {"$(a$(b)", {{L::eFragmentText, QStringLiteral("$(a")}, {L::eFragmentLabel, QStringLiteral("b")}}},
        {"$(unclosed", {{L::eFragmentText, QStringLiteral("$(unclosed")}}},
        {"#(x$(y)", {{L::eFragmentCallField, QStringLiteral("x$(y")}}},
        {"#(a#(b)",
         {{L::eFragmentText, QStringLiteral("#(a")}, {L::eFragmentCallField, QStringLiteral("b")}}},
        {"$()", {{L::eFragmentLabel, QString()}}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(L::SplitNotificationText(QString::fromLatin1(c.Text), dutch), c.Expected) << c.Text;
}

TEST(ConfigurationFormLogic, ScriptSummaryLines) {
    using S = TVoxidra2014CommunicationReplicatorScriptRecord;
    // Builds an enabled-by-default script named Popup whose web page holds a call-field token; the
    // "open webpage" row shows that the token is printed as-is, not expanded.
    auto script = [](TVoxidra2014CommunicationReplicatorScriptTypeEnum aType, const char* aPath,
                     const char* aCaption) {
        S s;
        InitReplicatorScriptRecord(s);
        s.Name = QStringLiteral("Popup");
        s.ScriptType = aType;
        s.ApplicationExePath = QString::fromLatin1(aPath);
        s.ApplicationCaption = QString::fromLatin1(aCaption);
        s.WebPage = QStringLiteral("https://crm.example/#(Caller number)");
        return s;
    };
    // A single space stands for a blank separator line in the summary.
    const QString b = QStringLiteral(" ");
    const QString act = QStringLiteral("Perform an action in application");
    struct Case {
        const char* Label;
        S Script;
        QStringList Expected;
    };
    S keys = script(eVoxidra2014CommunicationReplicatorScriptTypeServerCSD, "", "");
    // Only the number of keystrokes appears in the summary ("[+ 3 keystrokes]"), so default
    // entries are enough.
    keys.KeyStrokes.resize(3);
    S disabled = script(eVoxidra2014CommunicationReplicatorScriptTypeNone, "", "");
    // A disabled script of type None gets no action line; its summary ends with the disabled
    // notice instead of a final blank.
    disabled.Enabled = false;
    S blanksSubHeader = script(eVoxidra2014CommunicationReplicatorScriptTypeCSD, "", "");
    // A sub-header of only spaces counts as blank and is left out, whereas " Sub " is kept with
    // its spaces.
    blanksSubHeader.SubHeader = QStringLiteral("   ");
    S subHeader = script(eVoxidra2014CommunicationReplicatorScriptTypeCSD, "", "");
    subHeader.SubHeader = QStringLiteral(" Sub ");
    // The summary is the name, an optional sub-header, a blank, an action line, and a blank. A
    // find script names the path and/or caption and drops the action line when both are empty.
    // Opening an application shows only the path and ignores the caption "x".
    const Case cases[] = {
        {"find both",
         script(eVoxidra2014CommunicationReplicatorScriptTypeFindApplication, "/usr/bin/crm", "CRM"),
         {QStringLiteral("Popup"), b, act + QStringLiteral(" /usr/bin/crm with caption CRM"), b}},
        {"find path",
         script(eVoxidra2014CommunicationReplicatorScriptTypeFindApplication, "/usr/bin/crm", ""),
         {QStringLiteral("Popup"), b, act + QStringLiteral(" /usr/bin/crm"), b}},
        {"find caption",
         script(eVoxidra2014CommunicationReplicatorScriptTypeFindApplication, "", "CRM"),
         {QStringLiteral("Popup"), b, act + QStringLiteral(" with caption CRM"), b}},
        {"find neither",
         script(eVoxidra2014CommunicationReplicatorScriptTypeFindApplication, "", ""),
         {QStringLiteral("Popup"), b, b}},
        {"open application",
         script(eVoxidra2014CommunicationReplicatorScriptTypeOpenApplication, "/usr/bin/crm", "x"),
         {QStringLiteral("Popup"), b, QStringLiteral("Open application /usr/bin/crm"), b}},
        {"open webpage",
         script(eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage, "", ""),
         {QStringLiteral("Popup"), b, QStringLiteral("Open webpage https://crm.example/#(Caller number)"),
          b}},
        {"keystrokes", keys, {QStringLiteral("Popup"), b, b, QStringLiteral("[+ 3 keystrokes]"), b}},
        {"disabled",
         disabled,
         {QStringLiteral("Popup"), b, b, QStringLiteral("This script is currently disabled")}},
        {"blank sub-header", blanksSubHeader, {QStringLiteral("Popup"), b, b}},
        {"sub-header kept untrimmed", subHeader, {QStringLiteral("Popup"), QStringLiteral(" Sub "), b, b}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(L::ScriptSettingsLines(c.Script, Same), c.Expected) << c.Label;
}

// Brand texts reach the shell: anything but an absolute web address, or a manual name that leaves the
// program's folder, must not be opened.
TEST(ConfigurationFormLogic, WebsiteAndManualAreCheckedBeforeOpening) {
    EXPECT_TRUE(L::IsOpenableWebsite(QStringLiteral("https://www.example.com/")));
    EXPECT_TRUE(L::IsOpenableWebsite(QStringLiteral("HTTP://example.com")));
    for (const char* bad : {"file:///etc/passwd", "example.com", "/usr/share/applications/x.desktop",
                            "javascript:alert(1)", "https://", "", "smb://host/share"})
        EXPECT_FALSE(L::IsOpenableWebsite(QString::fromLatin1(bad))) << bad;

    // The folder and everything made inside it are removed when the object is destroyed at the end
    // of the test.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile manual(folder.filePath(QStringLiteral("Tool.pdf")));
    ASSERT_TRUE(manual.open(QIODevice::WriteOnly));
    manual.close();
    QDir(folder.path()).mkdir(QStringLiteral("sub"));
    QFile inner(folder.filePath(QStringLiteral("sub/Inner.pdf")));
    ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
    inner.close();
    // A link named like a manual but pointing outside the folder. Its result is not checked, but
    // the Link row expects an empty path either way, since the name then does not exist at all.
    QFile::link(QStringLiteral("/etc/hostname"), folder.filePath(QStringLiteral("Link.pdf")));

    // The manual name is given without its extension; "Tool" finds Tool.pdf and yields a non-empty
    // path.
    EXPECT_FALSE(L::ManualPath(folder.path(), QStringLiteral("Tool")).isEmpty());
    EXPECT_TRUE(L::ManualPath(folder.path(), QStringLiteral("Missing")).isEmpty());
    // Inner.pdf exists, yet a name reaching into a subfolder is refused, as is a parent-folder
    // escape on the next line.
    EXPECT_TRUE(L::ManualPath(folder.path(), QStringLiteral("sub/Inner")).isEmpty());
    EXPECT_TRUE(L::ManualPath(folder.path(), QStringLiteral("../Tool")).isEmpty());
    EXPECT_TRUE(L::ManualPath(folder.path(), QStringLiteral(".hidden")).isEmpty());
    // Link.pdf is present in the folder, but a link leaving it is still refused.
    EXPECT_TRUE(L::ManualPath(folder.path(), QStringLiteral("Link")).isEmpty());
}
