/*
 * Works out, without widgets, the texts and states the configuration window shows: time spans,
 * progress and synchronisation lines, the local service's status, version lines, notification
 * fragments and the unlinked script summary, plus checks on website addresses and manual paths.
 * The time helpers turn TDateTime day differences into whole seconds, then whole minutes, and
 * FormatMinutes picks minutes, hours or days with half-even rounding; FormatTimeAgo,
 * FormatTimeUntil and NextSynchronization build on them. Most fixed texts pass through Tr, while
 * ServiceStateView hands back English. Every function is static and keeps no state between calls.
 */
#include "Unit_ConfigurationFormLogic.h"

#include "records/Unit_IdentifierValueRecord.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// Applies the translate function only when one is set; an empty std::function leaves the text as
// it stands, so callers and tests may pass none.
QString Tr(const TTranslateFunction& aTranslate, const QString& aText) {
    return aTranslate ? aTranslate(aText) : aText;
}

// Two minutes and more: minutes up to 119, then hours up to 2879 minutes, then days.
QString FormatMinutes(int64_t aMinutes, const QString& aMinutesWord, const QString& aHoursWord,
                      const QString& aDaysWord, const TTranslateFunction& aTranslate) {
    // Below 120 the count is shown as it is: 90 gives "90 minutes ago".
    if (aMinutes < 120)
        return QString::number(aMinutes) + u' ' + Tr(aTranslate, aMinutesWord);
    // Between 120 and 2879 minutes, hours are rounded half to even: 210 is 3 rest 30, a half with
    // an odd quotient, so "4 hours"; 150 is 2 rest 30 and stays "2 hours".
    if (aMinutes < 2880)
        return QString::number(TConfigurationFormLogic::DivideRoundHalfEven(aMinutes, 60)) + u' ' +
               Tr(aTranslate, aHoursWord);
    // From 2880 minutes on, days with the same rounding: 3600 is 2 rest 720, an exact half with an
    // even quotient, so it stays "2 days".
    return QString::number(TConfigurationFormLogic::DivideRoundHalfEven(aMinutes, 1440)) + u' ' +
           Tr(aTranslate, aDaysWord);
}

// The memo writes an empty line as one blank, as the window always has.
const QString kBlankLine = QStringLiteral(" ");

} // namespace

// TDateTime counts days, so the difference times 86400 is seconds; llround snaps float noise to
// the nearest second, so one minute stored as 59.9999 seconds still counts as 60.
int64_t TConfigurationFormLogic::SecondsBetween(TDateTime aFrom, TDateTime aTo) {
    return std::llround((aTo - aFrom) * 86400.0);
}

// Integer division truncates toward zero: 119 seconds is 1 minute.
int64_t TConfigurationFormLogic::WholeMinutesBetween(TDateTime aFrom, TDateTime aTo) {
    return SecondsBetween(aFrom, aTo) / 60;
}

// Truncates, then adds one when twice the rest exceeds the divisor, or equals it while the
// quotient is odd: 90 / 60 is 1 rest 30, twice 30 equals 60 and 1 is odd, so 2. The denominator
// must not be zero.
int64_t TConfigurationFormLogic::DivideRoundHalfEven(int64_t aNumerator, int64_t aDenominator) {
    int64_t quotient = aNumerator / aDenominator;
    const int64_t twiceRest = 2 * (aNumerator % aDenominator);
    if (twiceRest > aDenominator || (twiceRest == aDenominator && quotient % 2 != 0))
        ++quotient;
    return quotient;
}

QString TConfigurationFormLogic::FormatTimeAgo(TDateTime aTime, TDateTime aNowUtc,
                                               const TTranslateFunction& aTranslate) {
    // A moment not before now, such as one ahead through clock skew, reads "just now"; the negated
    // comparison also sends a NaN here.
    if (!(aNowUtc > aTime))
        return Tr(aTranslate, QStringLiteral("just now"));
    const int64_t minutes = WholeMinutesBetween(aTime, aNowUtc);
    // Less than 60 seconds truncates to 0 minutes and still reads "just now".
    if (minutes <= 0)
        return Tr(aTranslate, QStringLiteral("just now"));
    // One minute gets the singular text, after a literal "1 " that is never translated.
    if (minutes == 1)
        return QStringLiteral("1 ") + Tr(aTranslate, QStringLiteral("minute ago"));
    return FormatMinutes(minutes, QStringLiteral("minutes ago"), QStringLiteral("hours ago"),
                         QStringLiteral("days ago"), aTranslate);
}

QString TConfigurationFormLogic::FormatTimeUntil(TDateTime aTime, TDateTime aTimeDifference,
                                                 TDateTime aNowLocal, const TTranslateFunction& aTranslate) {
    // The stored moment is UTC; adding the difference in days makes it comparable with the local
    // now.
    const TDateTime local = aTime + aTimeDifference;
    const QString oneMinute = QStringLiteral("1 ") + Tr(aTranslate, QStringLiteral("minute"));
    // A moment already past reads "1 minute" rather than zero, and so does anything under two
    // whole minutes, such as 90 seconds away.
    if (!(local > aNowLocal))
        return oneMinute;
    const int64_t minutes = WholeMinutesBetween(aNowLocal, local);
    if (minutes < 2)
        return oneMinute;
    return FormatMinutes(minutes, QStringLiteral("minutes"), QStringLiteral("hours"), QStringLiteral("days"),
                         aTranslate);
}

QString TConfigurationFormLogic::FormatProgress(const QString& aText, int32_t aRecords, double aPercentage) {
    // A percentage of -1 or below and a negative record count mean absent; "Uploading data", 120
    // and 42.5 give "Uploading data: 42.5% (120)", and 'g' with 15 digits prints 50.0 as "50".
    const bool hasPercentage = aPercentage > -1;
    const bool hasRecords = aRecords >= 0;
    if (hasPercentage && hasRecords)
        return aText + QStringLiteral(": ") + QString::number(aPercentage, 'g', 15) + QStringLiteral("% (") +
               QString::number(aRecords) + u')';
    if (hasPercentage)
        return aText + QStringLiteral(": ") + QString::number(aPercentage, 'g', 15) + u'%';
    if (hasRecords)
        return aText + QStringLiteral(": ") + QString::number(aRecords);
    return aText;
}

TConfigurationFormLogic::TSynchronizationLine TConfigurationFormLogic::NextSynchronization(
    const TVoxidra2014CommunicationEventReplicatorInfoRecord& aRecord, bool aCreatedHere,
    TDateTime aTimeDifference, TDateTime aNowLocal, const TTranslateFunction& aTranslate) {
    TSynchronizationLine line;
    // NextUpdate 0 means no run is scheduled, which the else branches split by the auto-update
    // flags.
    if (aRecord.NextUpdate != 0) {
        const TDateTime next = aRecord.NextUpdate + aTimeDifference;
        // Positive means the scheduled local moment has already passed.
        const int64_t secondsPast = SecondsBetween(next, aNowLocal);
        // More than a minute overdue, the run waits in a queue, here or on the creating computer
        // named; the button stays off meanwhile.
        if (secondsPast > 60) {
            line.Text = aCreatedHere ? Tr(aTranslate, QStringLiteral("Next synchronization is queued"))
                                     : Tr(aTranslate, QStringLiteral("Next synchronization is queued on")) +
                                           u' ' + aRecord.CreatorComputerName;
            line.SynchronizeNowEnabled = false;
        } else if (secondsPast >= 0) {
            line.Text = Tr(aTranslate, QStringLiteral("Scheduling next synchronization"));
            line.SynchronizeNowEnabled = false;
        } else {
            line.Text = Tr(aTranslate, QStringLiteral("Automatic synchronization in")) + u' ' +
                        FormatTimeUntil(aRecord.NextUpdate, aTimeDifference, aNowLocal, aTranslate);
            line.SynchronizeNowEnabled = true;
        }
    } else if (aRecord.AutoUpdateFlags.isEmpty()) {
        line.Text = Tr(aTranslate, QStringLiteral("Automatic synchronization disabled"));
        line.SynchronizeNowEnabled = true;
    } else {
        line.Text = Tr(aTranslate, QStringLiteral("Scheduling next synchronization"));
        line.SynchronizeNowEnabled = false;
    }
    return line;
}

TConfigurationFormLogic::TProgressView
TConfigurationFormLogic::ProgressView(const TZOLTIntegrationProgressInfoRecord& aProgress,
                                      const TTranslateFunction& aTranslate) {
    struct TStage {
        const char* Status;
        const char* Text;
    };
    // Maps the service's stage names to display texts; a stage not in this table leaves the
    // next-synchronisation line in place.
    static const TStage kStages[] = {
        {"RetrievingData", "Retrieving data"},      {"DetermineChanges", "Determining changes"},
        {"UploadingData", "Uploading data"},        {"DeletingOldRecords", "Deleting old records"},
        {"AddingNewRecords", "Adding new records"}, {"Cancelling", "Cancelling"},
        {"UpdatingDatabase", "Updating database"},
    };
    TProgressView view;
    const QString& status = aProgress.TaskStatus;
    // Sets a fixed translated line together with the button state.
    auto fixed = [&](const char* aText, TButtonAction aButton) {
        view.Line = eLineText;
        view.Text = Tr(aTranslate, QString::fromLatin1(aText));
        view.Button = aButton;
    };
    // An empty status returns to the next-synchronisation line, with the button decided by the
    // caller's rule; a status matching no branch leaves both unchanged.
    if (status.isEmpty()) {
        view.Line = eLineNextSynchronization;
        view.Button = eButtonByRule;
    } else if (status == QLatin1String("Pending")) {
        fixed("Pending", eButtonDisabled);
    } else if (status == QLatin1String("Active")) {
        view.Line = eLineNextSynchronization;
        view.Button = eButtonByRule;
        for (const TStage& stage : kStages) {
            if (aProgress.ProgressInfoStatus == QLatin1String(stage.Status)) {
                view.Line = eLineText;
                view.Text = FormatProgress(Tr(aTranslate, QString::fromLatin1(stage.Text)),
                                           aProgress.ProgressInfoProgress, aProgress.ProgressInfoPercentage);
                view.Button = eButtonDisabled;
                break;
            }
        }
    } else if (status == QLatin1String("Failed")) {
        view.Line = eLineNextSynchronization;
        view.Button = eButtonEnabled;
        view.ShowRemark = true;
        view.Remark =
            Tr(aTranslate, aProgress.FailReason.isEmpty() ? QStringLiteral("Failed") : aProgress.FailReason);
    } else if (status == QLatin1String("Cancelled")) {
        fixed("Cancelled", eButtonEnabled);
    } else if (status == QLatin1String("Initializing")) {
        fixed("Initializing", eButtonDisabled);
    } else if (status == QLatin1String("Completed")) {
        // A finished run still shows a line while its status is brought up to date.
        fixed("Updating status", eButtonEnabled);
    }
    return view;
}

TConfigurationFormLogic::TServiceStateView
TConfigurationFormLogic::ServiceStateView(const TServiceStateInput& aInput) {
    TServiceStateView view;
    // The start button stays hidden while the cloud button is shown; tag 0 means start and tag 1
    // restart.
    auto startButton = [&](const char* aCaption, int aTag) {
        view.StartButtonVisible = !aInput.CloudButtonShown;
        view.StartCaption = QString::fromLatin1(aCaption);
        view.StartTag = aTag;
    };
    switch (aInput.State) {
    case eServiceNotInstalled:
        view.Text = QStringLiteral("The Caller Lookup Sync Service is not installed");
        view.Red = true;
        break;
    case eServiceStartPending:
    case eServiceContinuePending:
        view.Text = QStringLiteral("The Caller Lookup Sync Service is starting");
        break;
    case eServiceRunning:
        // Signed in, the service counts as healthy only while its last message is under 45000 ms
        // old: 44999 is ok, 45000 is not responding and offers Restart.
        if (aInput.SignedIn) {
            // No message at all counts as silent for ever.
            if (aInput.SinceLastMessage && *aInput.SinceLastMessage < kZOLTSilenceLimit) {
                view.Text = QStringLiteral("The Caller Lookup Sync Service is running ok");
                view.Greyed = true;
            } else {
                view.Text = QStringLiteral("The Caller Lookup Sync Service is not responding");
                view.Red = true;
                startButton("Restart", 1);
            }
        } else if (aInput.SinceGraceStart && *aInput.SinceGraceStart < kZOLTGracePeriod) {
            view.Text = QStringLiteral("The Caller Lookup Sync Service is being checked");
            view.Greyed = true;
        } else {
            view.Text = QStringLiteral("The Caller Lookup Sync Service is not signed in");
            view.Red = true;
        }
        break;
    // Any other state, such as stopped or paused, counts as not running and offers Start.
    default:
        view.Text = QStringLiteral("The Caller Lookup Sync Service is not running");
        view.Red = true;
        startButton("Start", 0);
        break;
    }
    return view;
}

std::optional<int> TConfigurationFormLogic::CompareVersions(const QString& aLeft, const QString& aRight) {
    // Each dot-separated item must be a non-empty run of ASCII digits that fits 64 bits; "1..2",
    // "1.2." and an empty text make the whole comparison empty.
    auto parts = [](const QString& aText) -> std::optional<std::vector<qulonglong>> {
        std::vector<qulonglong> numbers;
        const QStringList items = aText.split(u'.');
        for (const QString& item : items) {
            if (item.isEmpty())
                return std::nullopt;
            for (QChar c : item)
                if (c < u'0' || c > u'9')
                    return std::nullopt;
            bool ok = false;
            const qulonglong value = item.toULongLong(&ok);
            if (!ok)
                return std::nullopt;
            numbers.push_back(value);
        }
        return numbers;
    };
    // Surrounding spaces are allowed, spaces inside are not.
    const auto left = parts(aLeft.trimmed());
    const auto right = parts(aRight.trimmed());
    if (!left || !right)
        return std::nullopt;
    // The shorter list is padded with zeros, so "1.2" equals "1.2.0", and "1.10" is newer than
    // "1.9" because parts compare as numbers.
    const size_t count = std::max(left->size(), right->size());
    for (size_t i = 0; i < count; ++i) {
        const qulonglong a = i < left->size() ? (*left)[i] : 0;
        const qulonglong b = i < right->size() ? (*right)[i] : 0;
        if (a != b)
            return a < b ? -1 : 1;
    }
    return 0;
}

bool TConfigurationFormLogic::IsVersionNewer(const QString& aLeft, const QString& aRight) {
    const auto comparison = CompareVersions(aLeft, aRight);
    // An unreadable version is never newer.
    return comparison && *comparison > 0;
}

TConfigurationFormLogic::TVersionView
TConfigurationFormLogic::VersionView(const TVersionInput& aInput, const TTranslateFunction& aTranslate) {
    TVersionView view;
    // No installed version gives two fixed lines and no update link.
    if (aInput.Installed.isEmpty()) {
        view.VersionLine =
            Tr(aTranslate, QStringLiteral("$BrandApplication is not installed on this computer"));
        view.UpdateLine =
            Tr(aTranslate, QStringLiteral("You cannot update when running from a shared location"));
        return view;
    }
    view.VersionLine = Tr(aTranslate, QStringLiteral("$BrandApplication version")) + u' ' + aInput.Installed;
    const QString upToDate = Tr(aTranslate, QStringLiteral("This application is up-to-date"));
    const QString beta = Tr(aTranslate, QStringLiteral("This is a beta version"));
    const QString unable = Tr(aTranslate, QStringLiteral("Unable to update this application"));
    // Exact text equality comes first, so equal texts are up-to-date even when they are not
    // readable numbers.
    if (aInput.Current == aInput.Installed) {
        view.UpdateLine = upToDate;
        return view;
    }
    // A version listed in the comma text counts as beta whatever its number.
    if (CommaTextToStringList(aInput.BetaVersions).contains(aInput.Installed)) {
        view.UpdateLine = beta;
        return view;
    }
    // Numerically newer than current reads as beta; older offers the link only when an update link
    // and the updater are both there; unreadable reads as unable.
    const auto comparison = CompareVersions(aInput.Installed, aInput.Current);
    if (!comparison) {
        view.UpdateLine = unable;
    } else if (*comparison == 0) {
        view.UpdateLine = upToDate;
    } else if (*comparison > 0) {
        view.UpdateLine = beta;
    } else if (!aInput.UpdateLink.isEmpty() && aInput.UpdaterPresent) {
        view.UpdateLine = Tr(aTranslate, QStringLiteral("A newer version is available"));
        view.UpdateLinkVisible = true;
    } else {
        view.UpdateLine = unable;
    }
    return view;
}

std::vector<TConfigurationFormLogic::TNotificationFragment>
TConfigurationFormLogic::SplitNotificationText(const QString& aText, const TTranslateFunction& aTranslate) {
    std::vector<TNotificationFragment> fragments;
    // Adjacent plain text merges into one fragment, so characters added one by one form one run;
    // labels and call fields never merge.
    auto addText = [&](TFragmentKind aKind, const QString& aPart) {
        if (aKind == eFragmentText && !fragments.empty() && fragments.back().Kind == eFragmentText) {
            fragments.back().Text += aPart;
            return;
        }
        fragments.push_back({aKind, aPart});
    };
    qsizetype pos = 0;
    while (pos < aText.size()) {
        const QStringView rest = QStringView(aText).mid(pos);
        bool matched = false;
        for (const auto& [opener, kind] : {std::pair{QStringView(u"$("), eFragmentLabel},
                                           std::pair{QStringView(u"#("), eFragmentCallField}}) {
            if (!rest.startsWith(opener))
                continue;
            // The first ")" after the two-character opener closes the token; "$()" gives an empty
            // label.
            const qsizetype close = rest.indexOf(u')', 2);
            // Without a closing bracket the opener falls through to plain text, one character at a
            // time.
            if (close < 0)
                break;
            // "$(a$(b)" keeps its first "$" as text, so the result is the text "$(a" and then the
            // label "b".
            if (rest.mid(2, close - 2).contains(opener))
                break;
            const QString inner = rest.mid(2, close - 2).toString();
            // Call fields come back translated, labels as written.
            addText(kind, kind == eFragmentCallField ? Tr(aTranslate, inner) : inner);
            pos += close + 1;
            matched = true;
            break;
        }
        if (!matched) {
            addText(eFragmentText, QString(aText.at(pos)));
            ++pos;
        }
    }
    return fragments;
}

QStringList
TConfigurationFormLogic::ScriptSettingsLines(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript,
                                             const TTranslateFunction& aTranslate) {
    QStringList lines;
    lines << aScript.Name;
    // The sub-header is shown only when not blank, and then untrimmed.
    if (!aScript.SubHeader.trimmed().isEmpty())
        lines << aScript.SubHeader;
    lines << kBlankLine;
    const QString action = Tr(aTranslate, QStringLiteral("Perform an action in application"));
    const QString withCaption = Tr(aTranslate, QStringLiteral("with caption"));
    // A find-application script names the path, the caption or both; with neither, no action line
    // appears, but the blank line after it still does.
    switch (aScript.ScriptType) {
    case eVoxidra2014CommunicationReplicatorScriptTypeFindApplication: {
        const bool hasPath = !aScript.ApplicationExePath.isEmpty();
        const bool hasCaption = !aScript.ApplicationCaption.isEmpty();
        if (hasPath && hasCaption)
            lines << action + u' ' + aScript.ApplicationExePath + u' ' + withCaption + u' ' +
                         aScript.ApplicationCaption;
        else if (hasPath)
            lines << action + u' ' + aScript.ApplicationExePath;
        else if (hasCaption)
            lines << action + u' ' + withCaption + u' ' + aScript.ApplicationCaption;
        break;
    }
    case eVoxidra2014CommunicationReplicatorScriptTypeOpenApplication:
        lines << Tr(aTranslate, QStringLiteral("Open application")) + u' ' + aScript.ApplicationExePath;
        break;
    case eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage:
        lines << Tr(aTranslate, QStringLiteral("Open webpage")) + u' ' + aScript.WebPage;
        break;
    default:
        break;
    }
    lines << kBlankLine;
    // Keystrokes show only as a count.
    if (!aScript.KeyStrokes.empty()) {
        lines << QStringLiteral("[+ ") + QString::number(aScript.KeyStrokes.size()) + u' ' +
                     Tr(aTranslate, QStringLiteral("keystrokes")) + u']';
        lines << kBlankLine;
    }
    if (!aScript.Enabled)
        lines << Tr(aTranslate, QStringLiteral("This script is currently disabled"));
    return lines;
}

QString
TConfigurationFormLogic::ScriptMenuName(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript) {
    return aScript.XmlApplication.isEmpty() ? aScript.Name : aScript.XmlApplication;
}

bool TConfigurationFormLogic::IsOpenableWebsite(const QString& aAddress) {
    const QUrl url(aAddress, QUrl::StrictMode);
    // Strict parsing rejects malformed addresses; a relative address such as "host/page" and a
    // scheme without host such as mailto fail, while "HTTP" passes after lowering.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString TConfigurationFormLogic::ManualPath(const QString& aToolFolder, const QString& aApplication) {
    const QString name = aApplication + QStringLiteral(".pdf");
    // Separators, a leading dot (which covers ".." and hidden names) and NUL are refused so that
    // the name cannot leave the folder.
    if (aApplication.isEmpty() || aApplication.startsWith(u'.') || aApplication.contains(u'/') ||
        aApplication.contains(u'\\') || aApplication.contains(QChar(0)))
        return {};
    const QFileInfo file(QDir(aToolFolder).filePath(name));
    if (!file.exists() || !file.isFile())
        return {};
    // A link may still point elsewhere; only a manual that really lies in the program's folder opens.
    const QString canonical = file.canonicalFilePath();
    // Both sides are canonical, so links are resolved before the folders are compared; a broken
    // link gives an empty path and is refused.
    if (canonical.isEmpty() ||
        QFileInfo(canonical).absolutePath() != QFileInfo(aToolFolder).canonicalFilePath())
        return {};
    // The canonical path is returned, not the joined one.
    return canonical;
}
