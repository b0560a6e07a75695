#pragma once

// Runs one screen-pop script on the user's desktop: finds and activates a running application, starts
// a program or opens a web page, then types the script's keystrokes into the window it meant; for a
// macro script it runs the macro library.

#include "Unit_MacroLibrary.h"
#include "Unit_ScreenpopDesktop.h"

#include "records/Unit_CommunicationRecords.h"
#include "settings/Unit_ProgramSettings.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

// The result texts, returned untranslated as the Windows version does.
inline constexpr const char* kScreenpopIllegalScriptType = "Illegal script type";
inline constexpr const char* kScreenpopUnableToSetFocus = "Unable to set the focus on the application";
inline constexpr const char* kScreenpopUnableToStart = "Unable to start the application";
inline constexpr const char* kScreenpopUnableToFind = "Unable to find the application";
inline constexpr const char* kScreenpopUnableToOpenUrl = "Unable to open the url";
// A key made typeable for a character stopped giving it in the middle of a text (another keymap was
// loaded meanwhile), and no other key could be made typeable in time.
inline constexpr const char* kScreenpopTextNotRead =
    "The application did not read the typed text in time; the rest of it was not typed";
// Refusals before the first key of a run: the texts hold more characters the keyboard lacks than it has
// keys to spare, or the keys to spare still give characters typed before into a window that may not
// have read them yet.
inline constexpr const char* kScreenpopTooManyMissingCharacters =
    "The text has more characters that the keyboard lacks than can be typed at once; nothing was typed";
inline constexpr const char* kScreenpopEarlierTextNotRead =
    "The text typed before has not been read by its application yet; nothing was typed";
inline constexpr const char* kScreenpopNotAWebAddress = "The address is not an http or https address";
// The third line of "Unable to set the focus on the application" after a web page's address, when no
// window of the browser showed the page within the wait (%1 seconds).
inline constexpr const char* kScreenpopNoPageWindow =
    "No window of the web browser showed the page within %1 seconds; nothing was typed";
inline constexpr const char* kMacroCouldNotBeDownloaded = "The macro could not be downloaded";
inline constexpr const char* kMacroIsInvalid = "The macro is invalid";
inline constexpr const char* kMacroCouldNotBeLoaded = "The macro could not be loaded";
inline constexpr const char* kMacroExecutionError = "An error occured while executing the script";

using TScreenpopExecuter2014GetLanguageIdEvent = std::function<uint16_t(QObject* aSender)>;
using TScreenpopExecuter2014LogEvent = std::function<void(QObject* aSender, const QString& aMessage)>;

// The desktop the executer works on. Shared so that tests keep hold of their fakes.
struct TScreenpopPlatform {
    std::shared_ptr<IDesktop> mDesktop;
    std::shared_ptr<IKeyInjector> mKeys;
    std::shared_ptr<ILauncher> mLauncher;
    std::shared_ptr<IClock> mClock;
};
// The real one: X11 for windows and keys, the process launcher with xdg-open as the opener.
TScreenpopPlatform RealScreenpopPlatform();

// Token replacement in one pass over the template: "$(" label ")" becomes the value of that recognition
// field and "#(" name ")" that of the call field, both found ignoring letter case (the first of the
// name wins). A recognition token whose field is unknown is deleted; an unknown call token stays.
// Inserted values are never looked at again. aEncode turns a value into what goes in its place.
using TTokenEncoder =
    std::function<QString(const QString& aIdentifier, const QString& aValue, bool aCallField)>;
QString FillFieldTokens(const QString& aTemplate,
                        const TVoxidra2014CommunicationIdentifierValueRecordArray& aRecognition,
                        const TVoxidra2014CommunicationIdentifierValueRecordArray& aCall,
                        const TTokenEncoder& aEncode = TTokenEncoder());
// Splits an argument pattern the way a command line is split (blanks between arguments, double quotes
// around blanks, three quotes for a literal one), keeping each field token whole even when the field's
// name has blanks. An argument written as "" stays, empty.
QStringList SplitArgumentTemplate(const QString& aTemplate);
// The text holds something that looks like a field token ("$(" or "#(" with a ")" after it).
bool ContainsFieldTokens(const QString& aText);

class TScreenpopExecuter2014 : public QObject {
public:
    // The real desktop.
    TScreenpopExecuter2014();
    explicit TScreenpopExecuter2014(TScreenpopPlatform aPlatform);
    ~TScreenpopExecuter2014() override;

    // Runs one prepared script: the empty text on success, else the reason. Taken by value: nothing the
    // run does reaches the caller's record.
    QString ExecutePopup(TVoxidra2014CommunicationReplicatorScriptRecord aScriptRecord);

    // Copies the two value bags into the record and fills in the field tokens of the macro parameters,
    // the web page and the keystrokes. The program path and its arguments keep their tokens here: they
    // are filled in when the program starts, argument by argument, so that a value can never spill
    // into another argument.
    void
    PrepareScriptRecord(TVoxidra2014CommunicationReplicatorScriptRecord& aScriptRecord,
                        const TVoxidra2014CommunicationIdentifierValueRecordArray& aRecognitionFields,
                        const TVoxidra2014CommunicationIdentifierValueRecordArray& aCallFields,
                        const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields);

    // Reads one log line from the macro library that is running now, if any.
    void DllCallbackProc();
    // The local path of a macro library: from the macro folder, else fetched into it (the library and
    // its signature) off the window's thread, whose event loop runs meanwhile. Empty when the name is
    // not a valid library name or fetching failed. aFetched: whether it was fetched just now.
    QString GetMacroFile(const QString& aFileName, bool* aFetched = nullptr);

    QString MacroFolder() const { return mMacroFolder; }
    void SetMacroFolder(const QString& aFolder) { mMacroFolder = aFolder; }
    // The address the libraries are fetched from, ending in "/files/": that of the host of the setting
    // MacroFilesHost (host, or host:port).
    QString MacroBaseWebUrl() const { return mMacroBaseWebUrl; }
    void SetMacroFilesHost(const QString& aHost) { mMacroBaseWebUrl = MacroBaseWebUrlOfHost(aHost); }
    static QString MacroBaseWebUrlOfHost(const QString& aHost) {
        return QStringLiteral("https://") + aHost + QStringLiteral("/files/");
    }
    // The size cap and the slowest rate a library download allows (with them its deadline), and how
    // long it may receive nothing.
    void SetMacroDownloadLimits(const TMacroDownloadLimits& aLimits) { mMacroDownloadLimits = aLimits; }

    void SetOnGetLanguageId(TScreenpopExecuter2014GetLanguageIdEvent aEvent) {
        mGetLanguageIdEvent = std::move(aEvent);
    }
    // The interface language a macro is run in (English, 9, when nobody is asked).
    uint16_t GetLanguageId();
    void SetOnLog(TScreenpopExecuter2014LogEvent aEvent) { mLogEvent = std::move(aEvent); }

    // The pause a pause keystroke's value asks for: "ms" removed once, the rest a whole number of
    // milliseconds; 50 for anything else or a negative number, at most 60000.
    static int PauseMilliseconds(const QString& aExtraValue);

protected:
    void DoLog(const QString& aMessage);

private:
    QString RunFindApplication(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript);
    QString RunOpenApplication(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript);
    QString RunOpenWebPage(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript);
    QString RunMacro(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript);
    // The active window once it shows the page opened at aAddress; 0 while none does. aBefore: the
    // window that was active before the address went out, whose caption is watched.
    TWindowHandle PageWindow(TWindowHandle aBefore, const QString& aAddress);
    // Starts a program whose path holds no field tokens; 0 when it could not be started.
    qint64 StartFixedProgram(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript,
                             const QStringList& aArguments);
    // The program's window once it shows one, activated; 0 when there is none.
    TWindowHandle ActivateStartedProgram(qint64 aProcessId);
    QString SendKeystrokes(const TVoxidra2014CommunicationReplicatorScriptKeystrokeArray& aKeystrokes,
                           const QString& aExePath, TWindowHandle aTarget);
    // Runs aWork on a thread of its own and returns its result; the window's event loop runs meanwhile,
    // user input held back. False when aWork failed or did not end within aDeadlineMs and a margin.
    bool RunOffTheWindowThread(qint64 aDeadlineMs, std::function<bool()> aWork);
    // The empty text, or why typing stopped (the intended window stopped being active on the way, or a
    // character could not be typed in time); nothing more was typed then.
    QString TypeText(const QString& aText, bool aSlow, const std::function<bool()>& aArrived);
    // The reason a run fails on a key that has no key here, naming it; logged as well.
    QString UntypeableKeyText(uint32_t aVirtualKey);

    TScreenpopPlatform mPlatform;
    QString mMacroFolder;
    QString mMacroBaseWebUrl;
    TMacroDownloadLimits mMacroDownloadLimits;
    TScreenpopExecuter2014GetLanguageIdEvent mGetLanguageIdEvent;
    TScreenpopExecuter2014LogEvent mLogEvent;
};
