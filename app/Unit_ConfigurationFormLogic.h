#pragma once

#include "records/Unit_ConfigurationTypes.h"

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Translates one fixed English text; the configuration window hands in its OnTranslate.
using TTranslateFunction = std::function<QString(const QString&)>;

// The texts and states the configuration window shows, worked out without widgets so that every table
// of the window can be checked on its own.
class TConfigurationFormLogic {
public:
    // Whole minutes from aFrom to aTo (days), counted on whole seconds so that exact boundaries do not
    // slip by one through floating-point rounding.
    static int64_t WholeMinutesBetween(TDateTime aFrom, TDateTime aTo);
    // Whole seconds from aFrom to aTo, rounded to the nearest second.
    static int64_t SecondsBetween(TDateTime aFrom, TDateTime aTo);
    // aNumerator / aDenominator rounded to the nearest whole number, halves to even (positive values).
    static int64_t DivideRoundHalfEven(int64_t aNumerator, int64_t aDenominator);

    // "just now", "1 minute ago", "n minutes ago", "n hours ago", "n days ago" for a UTC moment aTime.
    static QString FormatTimeAgo(TDateTime aTime, TDateTime aNowUtc, const TTranslateFunction& aTranslate);
    // "1 minute", "n minutes", "n hours", "n days" until aTime (UTC) shown in local time.
    static QString FormatTimeUntil(TDateTime aTime, TDateTime aTimeDifference, TDateTime aNowLocal,
                                   const TTranslateFunction& aTranslate);
    // text + ": " + p + "% (" + n + ")" and its shorter forms; aText is already translated.
    static QString FormatProgress(const QString& aText, int32_t aRecords, double aPercentage);

    struct TSynchronizationLine {
        QString Text;
        bool SynchronizeNowEnabled = true;
    };
    static TSynchronizationLine
    NextSynchronization(const TVoxidra2014CommunicationEventReplicatorInfoRecord& aRecord, bool aCreatedHere,
                        TDateTime aTimeDifference, TDateTime aNowLocal, const TTranslateFunction& aTranslate);

    // What a progress record of the local service makes of the next-synchronisation line.
    enum TLineAction { eLineUnchanged, eLineNextSynchronization, eLineText };
    enum TButtonAction { eButtonUnchanged, eButtonByRule, eButtonEnabled, eButtonDisabled };
    struct TProgressView {
        TLineAction Line = eLineUnchanged;
        QString Text;
        TButtonAction Button = eButtonUnchanged;
        bool ShowRemark = false;
        QString Remark;
    };
    static TProgressView ProgressView(const TZOLTIntegrationProgressInfoRecord& aProgress,
                                      const TTranslateFunction& aTranslate);

    // The local service's line in the status bar.
    struct TServiceStateInput {
        TServiceStateEnum State = eServiceNotInstalled;
        bool SignedIn = false;
        // Milliseconds since the last message and since the grace period began; empty = never.
        std::optional<uint64_t> SinceLastMessage;
        std::optional<uint64_t> SinceGraceStart;
        bool CloudButtonShown = false;
    };
    struct TServiceStateView {
        QString Text; // English, untranslated
        bool Red = false;
        bool Greyed = false;
        bool StartButtonVisible = false;
        QString StartCaption; // English
        int StartTag = 0;
    };
    static constexpr uint64_t kZOLTSilenceLimit = 45000;
    static constexpr uint64_t kZOLTGracePeriod = 5000;
    static TServiceStateView ServiceStateView(const TServiceStateInput& aInput);

    // Numeric part-by-part comparison, missing parts count as 0: negative when aLeft is older, 0 when
    // equal, positive when newer; empty when a part is not a whole number.
    static std::optional<int> CompareVersions(const QString& aLeft, const QString& aRight);
    // The Part's name for "aLeft is newer than aRight", with the same numeric rule.
    static bool IsVersionNewer(const QString& aLeft, const QString& aRight);

    struct TVersionInput {
        QString Installed;
        QString Current;
        QString BetaVersions; // comma text
        QString UpdateLink;
        bool UpdaterPresent = false;
    };
    struct TVersionView {
        QString VersionLine; // translated
        QString UpdateLine;  // translated
        bool UpdateLinkVisible = false;
    };
    static TVersionView VersionView(const TVersionInput& aInput, const TTranslateFunction& aTranslate);

    // A fragment of a notification template line: a recognition field label, a call field, or text.
    enum TFragmentKind { eFragmentText, eFragmentLabel, eFragmentCallField };
    struct TNotificationFragment {
        TFragmentKind Kind = eFragmentText;
        QString Text;
        bool operator==(const TNotificationFragment&) const = default;
    };
    // Splits aText at "$(label)" and "#(call field)"; a token without its ")" , or with another opener
    // of the same kind before it, stays plain text. Call fields come back translated.
    static std::vector<TNotificationFragment> SplitNotificationText(const QString& aText,
                                                                    const TTranslateFunction& aTranslate);

    // The summary lines of the unlinked script page.
    static QStringList ScriptSettingsLines(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript,
                                           const TTranslateFunction& aTranslate);

    // The menu caption of an unlinked script: its application when it names one, else its name.
    static QString ScriptMenuName(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript);

    // A website address the shell may open: absolute http or https only.
    static bool IsOpenableWebsite(const QString& aAddress);
    // The manual beside the program, or empty when aApplication is not a bare file name or the file is
    // missing or lies outside aToolFolder.
    static QString ManualPath(const QString& aToolFolder, const QString& aApplication);
};
