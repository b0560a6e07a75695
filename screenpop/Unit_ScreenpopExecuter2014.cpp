#include "Unit_ScreenpopExecuter2014.h"

#include "Unit_BusyCursor.h"
#include "Unit_MacroLibrary.h"
#include "Unit_ScreenpopExecuter2014Support.h"
#include "Unit_VirtualKeyboardSupport.h"

#include "threads/Unit_BackgroundWork.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <climits>
#include <condition_variable>
#include <mutex>

namespace {

using TBag = TVoxidra2014CommunicationIdentifierValueRecordArray;

constexpr int kDefaultPauseMs = 50;
constexpr int kMaxPauseMs = 60000;
constexpr int kSlowTypingMs = 30;
// A script whose program path names Notepad (any letter case) types slowly, kept for compatibility with
// the Windows version.
constexpr auto kSlowTypingProgram = "notepad.exe";
constexpr int kAfterStartMs = 50;
constexpr int kFinalWaitMs = 10;
constexpr int kIdleWaitMs = 10000;
constexpr int kNewWindowWaitMs = 10000;
constexpr int kPollMs = 50;
// Text goes out in pieces this long, the intended window checked after each: at most this many
// characters can reach a window the user activated meanwhile.
constexpr int kTypingPieceLength = 4;

const TVoxidra2014CommunicationIdentifierValueRecord* FindIgnoringCase(const TBag& aBag, QStringView aName) {
    for (const auto& item : aBag) {
        if (item.Identifier.compare(aName, Qt::CaseInsensitive) == 0)
            return &item;
    }
    return nullptr;
}

bool IsExtendedKey(uint32_t aVirtualKey) {
    switch (aVirtualKey) {
    case 37:
    case 38:
    case 39:
    case 40: // arrows
    case 45:
    case 46: // Insert, Delete
    case 162:
    case 163: // the Ctrl keys
    case kKeystrokeRightAlt:
        return true;
    default:
        return false;
    }
}

// C0, DEL and C1: a line break in a CRM value must not press Enter in the target.
bool IsControlCharacter(char32_t aCodePoint) {
    return aCodePoint < 0x20 || (aCodePoint >= 0x7F && aCodePoint <= 0x9F);
}

// The characters a text keystroke types.
std::vector<char32_t> TypedCodePoints(const QString& aText) {
    std::vector<char32_t> text;
    for (const char32_t codePoint : aText.toUcs4()) {
        if (!IsControlCharacter(codePoint))
            text.push_back(codePoint);
    }
    return text;
}

bool IsTextKeystroke(uint32_t aVirtualKey) {
    return aVirtualKey == kKeystrokeRecognitionFieldText || aVirtualKey == kKeystrokeCallFieldText;
}

bool IsWebAddressField(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields,
                       const QString& aIdentifier) {
    for (const auto& field : aFields) {
        if (field.FieldLabel.compare(aIdentifier, Qt::CaseInsensitive) == 0)
            return field.FieldType == QLatin1String("Uri");
    }
    return false;
}

// A browser titles a page that has not given itself a title yet with its address, without the
// scheme. A bare host is no sign: a terminal logged in there shows it too.
bool TitleShowsAddress(const QString& aCaption, const QString& aAddress) {
    QString shown = aAddress;
    for (const QLatin1String scheme : {QLatin1String("https://"), QLatin1String("http://")}) {
        if (shown.startsWith(scheme, Qt::CaseInsensitive))
            shown.remove(0, scheme.size());
    }
    while (shown.endsWith(QLatin1Char('/')))
        shown.chop(1);
    return shown.contains(QLatin1Char('/')) && aCaption.contains(shown, Qt::CaseInsensitive);
}

// "Unable to open the url", then which address and why, each on a line of its own: a test that only
// said that it failed left the user guessing.
QString UnableToOpenUrl(const QString& aAddress, const QString& aReason) {
    QString text = QString::fromLatin1(kScreenpopUnableToOpenUrl) + QLatin1Char('\n') + aAddress;
    if (!aReason.isEmpty())
        text += QLatin1Char('\n') + aReason;
    return text;
}

} // namespace

QString FillFieldTokens(const QString& aTemplate, const TBag& aRecognition, const TBag& aCall,
                        const TTokenEncoder& aEncode) {
    QString result;
    result.reserve(aTemplate.size());
    qsizetype i = 0;
    const qsizetype n = aTemplate.size();
    while (i < n) {
        const QChar c = aTemplate.at(i);
        const bool tokenStart = (c == QLatin1Char('$') || c == QLatin1Char('#')) && i + 1 < n &&
                                aTemplate.at(i + 1) == QLatin1Char('(');
        const qsizetype close = tokenStart ? aTemplate.indexOf(QLatin1Char(')'), i + 2) : -1;
        if (close < 0) {
            result += c;
            ++i;
            continue;
        }
        const bool callField = c == QLatin1Char('#');
        const QStringView name = QStringView(aTemplate).mid(i + 2, close - i - 2);
        const auto* item = FindIgnoringCase(callField ? aCall : aRecognition, name);
        if (item) {
            const QString value = VariantValueToText(item->Value);
            result += aEncode ? aEncode(item->Identifier, value, callField) : value;
            i = close + 1;
        } else if (!callField) {
            i = close + 1; // an unknown recognition token goes
        } else {
            result += aTemplate.mid(i, 2); // an unknown call token stays; what is inside it is read on
            i += 2;
        }
    }
    return result;
}

QStringList SplitArgumentTemplate(const QString& aTemplate) {
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool inQuote = false;
    int quotes = 0;
    const qsizetype n = aTemplate.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = aTemplate.at(i);
        if (c == QLatin1Char('"')) {
            // As a command line reads it: three quotes in a row stand for one literal quote.
            inArgument = true;
            if (++quotes == 3) {
                quotes = 0;
                current += c;
            }
            continue;
        }
        if (quotes) {
            if (quotes == 1)
                inQuote = !inQuote;
            quotes = 0;
        }
        if ((c == QLatin1Char('$') || c == QLatin1Char('#')) && i + 1 < n &&
            aTemplate.at(i + 1) == QLatin1Char('(')) {
            // A field token is one piece, blanks in a field name included.
            const qsizetype close = aTemplate.indexOf(QLatin1Char(')'), i + 2);
            if (close > 0) {
                current += QStringView(aTemplate).mid(i, close - i + 1);
                inArgument = true;
                i = close;
                continue;
            }
        }
        if (!inQuote && c.isSpace()) {
            if (inArgument)
                arguments << current;
            current.clear();
            inArgument = false;
            continue;
        }
        current += c;
        inArgument = true;
    }
    if (quotes == 1)
        inQuote = !inQuote;
    if (inArgument)
        arguments << current;
    return arguments;
}

bool ContainsFieldTokens(const QString& aText) {
    for (const QLatin1String start : {QLatin1String("$("), QLatin1String("#(")}) {
        const qsizetype at = aText.indexOf(start);
        if (at >= 0 && aText.indexOf(QLatin1Char(')'), at + 2) >= 0)
            return true;
    }
    return false;
}

TScreenpopExecuter2014::TScreenpopExecuter2014()
    : TScreenpopExecuter2014(RealScreenpopPlatform()) {}

TScreenpopExecuter2014::TScreenpopExecuter2014(TScreenpopPlatform aPlatform)
    : mPlatform(std::move(aPlatform))
    , mMacroBaseWebUrl(MacroBaseWebUrlOfHost(TProgramSettings().mMacroFilesHost)) {}

TScreenpopExecuter2014::~TScreenpopExecuter2014() = default;

uint16_t TScreenpopExecuter2014::GetLanguageId() {
    return mGetLanguageIdEvent ? mGetLanguageIdEvent(this) : 9;
}

void TScreenpopExecuter2014::DoLog(const QString& aMessage) {
    if (mLogEvent)
        mLogEvent(this, aMessage);
}

void TScreenpopExecuter2014::PrepareScriptRecord(
    TVoxidra2014CommunicationReplicatorScriptRecord& aScriptRecord, const TBag& aRecognitionFields,
    const TBag& aCallFields,
    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields) {
    aScriptRecord.RecognitionFields = aRecognitionFields;
    aScriptRecord.CallFields = aCallFields;
    const TBag& recognition = aScriptRecord.RecognitionFields;
    const TBag& call = aScriptRecord.CallFields;

    for (auto& parameter : aScriptRecord.CSDParams) {
        // Numbers and booleans cannot hold a token and keep their kind.
        if (const QString* text = std::get_if<QString>(&parameter.Value))
            parameter.Value = FillFieldTokens(*text, recognition, call);
    }
    for (auto& keystroke : aScriptRecord.KeyStrokes)
        keystroke.ExtraValue = FillFieldTokens(keystroke.ExtraValue, recognition, call);

    // In an address every value is percent-encoded as UTF-8, except that of a field the integration
    // declares a web address: that one goes in as it is.
    const TTokenEncoder forAddress = [&aDatasourceFields](const QString& aIdentifier, const QString& aValue,
                                                          bool aCallField) {
        if (!aCallField && IsWebAddressField(aDatasourceFields, aIdentifier))
            return aValue;
        return QString::fromLatin1(QUrl::toPercentEncoding(aValue));
    };
    aScriptRecord.WebPage = FillFieldTokens(aScriptRecord.WebPage, recognition, call, forAddress);
}

int TScreenpopExecuter2014::PauseMilliseconds(const QString& aExtraValue) {
    QString number = aExtraValue;
    const qsizetype unit = number.indexOf(QLatin1String("ms"));
    if (unit >= 0)
        number.remove(unit, 2);
    bool ok = false;
    const qlonglong value = number.toLongLong(&ok);
    if (!ok || value < 0)
        return kDefaultPauseMs;
    return static_cast<int>(std::min<qlonglong>(value, kMaxPauseMs));
}

QString TScreenpopExecuter2014::ExecutePopup(TVoxidra2014CommunicationReplicatorScriptRecord aScriptRecord) {
    switch (aScriptRecord.ScriptType) {
    case eVoxidra2014CommunicationReplicatorScriptTypeCSD:
        return RunMacro(aScriptRecord);
    case eVoxidra2014CommunicationReplicatorScriptTypeFindApplication:
        return RunFindApplication(aScriptRecord);
    case eVoxidra2014CommunicationReplicatorScriptTypeOpenApplication:
        return RunOpenApplication(aScriptRecord);
    case eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage:
        return RunOpenWebPage(aScriptRecord);
    case eVoxidra2014CommunicationReplicatorScriptTypeServerCSD:
    case eVoxidra2014CommunicationReplicatorScriptTypeNone:
        break;
    }
    return QString::fromLatin1(kScreenpopIllegalScriptType);
}

QString
TScreenpopExecuter2014::RunFindApplication(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript) {
    const QString exeSearch =
        FillFieldTokens(aScript.ApplicationExePath, aScript.RecognitionFields, aScript.CallFields);
    const TApplicationSearchRecord search =
        FindApplication(*mPlatform.mDesktop, aScript.ApplicationCaption, exeSearch);
    const TWindowHandle found = search.PerfectMatch ? search.PerfectMatch : search.FirstMatch;
    if (found) {
        if (!BringWindowToFront(*mPlatform.mDesktop, found, 0))
            return QString::fromLatin1(kScreenpopUnableToSetFocus);
        return SendKeystrokes(aScript.KeyStrokes, exeSearch, found);
    }
    if (!aScript.ApplicationStartWhenNotActive)
        return QString::fromLatin1(kScreenpopUnableToFind);
    const qint64 processId = StartFixedProgram(aScript, QStringList());
    if (processId == 0)
        return QString::fromLatin1(kScreenpopUnableToStart);
    return SendKeystrokes(aScript.KeyStrokes, exeSearch, ActivateStartedProgram(processId));
}

QString
TScreenpopExecuter2014::RunOpenApplication(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript) {
    // The pattern is split into arguments first; each value then stays inside its one argument.
    QStringList arguments = SplitArgumentTemplate(aScript.ApplicationArguments);
    for (QString& argument : arguments)
        argument = FillFieldTokens(argument, aScript.RecognitionFields, aScript.CallFields);
    const qint64 processId = StartFixedProgram(aScript, arguments);
    if (processId == 0)
        return QString::fromLatin1(kScreenpopUnableToStart);
    return SendKeystrokes(aScript.KeyStrokes, aScript.ApplicationExePath, ActivateStartedProgram(processId));
}

QString
TScreenpopExecuter2014::RunOpenWebPage(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript) {
    const QUrl address(aScript.WebPage, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        DoLog(QStringLiteral("The web page of the script is no http or https address"));
        return UnableToOpenUrl(aScript.WebPage, QString::fromLatin1(kScreenpopNotAWebAddress));
    }
    IDesktop& desktop = *mPlatform.mDesktop;
    const bool withKeys = !aScript.KeyStrokes.empty() && desktop.IsAvailable();
    const TWindowHandle before = withKeys ? desktop.ActiveWindow() : 0;
    // A browser already in front opens the page as a tab of the window in front, and no other window
    // becomes active; that window's title then turns to the page's. It is watched from before the
    // address goes out: the page may show while the opener still runs.
    if (before != 0)
        desktop.WatchCaption(before);
    auto unwatch = qScopeGuard([&] {
        if (before != 0)
            desktop.WatchCaption(0);
    });
    if (!mPlatform.mLauncher->OpenAddress(aScript.WebPage))
        return UnableToOpenUrl(aScript.WebPage, mPlatform.mLauncher->OpenAddressFailure());
    mPlatform.mClock->Sleep(kAfterStartMs);
    if (aScript.KeyStrokes.empty())
        return QString();
    if (!withKeys)
        return SendKeystrokes(aScript.KeyStrokes, aScript.ApplicationExePath, 0);
    // The browser may already run, so no new process tells which window shows the page. The keys go
    // only to the browser's window once it came up, came to the front or took a new title, or to a
    // window whose new title shows the page. A window that was in front all along and merely changed
    // its title is no sign of the page: terminals, mail and chat clients and players retitle
    // themselves all the time. The window goes on painting while it waits.
    TWindowHandle target = 0;
    {
        const TBusyCursor busy(Qt::BusyCursor);
        const qint64 deadline = mPlatform.mClock->MonotonicMs() + kNewWindowWaitMs;
        for (;;) {
            target = PageWindow(before, aScript.WebPage);
            if (target != 0 || mPlatform.mClock->MonotonicMs() >= deadline)
                break;
            mPlatform.mClock->Wait(kPollMs);
        }
    }
    unwatch.dismiss();
    if (before != 0)
        desktop.WatchCaption(0);
    if (target == 0) {
        // Said as "Unable to open the url" says its address and why.
        const QString reason = QString::fromLatin1(kScreenpopNoPageWindow).arg(kNewWindowWaitMs / 1000);
        DoLog(reason);
        return QString::fromLatin1(kScreenpopUnableToSetFocus) + QLatin1Char('\n') + aScript.WebPage +
               QLatin1Char('\n') + reason;
    }
    return SendKeystrokes(aScript.KeyStrokes, aScript.ApplicationExePath, target);
}

TWindowHandle TScreenpopExecuter2014::PageWindow(TWindowHandle aBefore, const QString& aAddress) {
    IDesktop& desktop = *mPlatform.mDesktop;
    const TWindowHandle active = desktop.ActiveWindow();
    if (active == 0 || (active == aBefore && !desktop.CaptionChanged()))
        return 0;
    for (const TDesktopWindow& window : desktop.TopLevelWindows()) {
        if (window.mHandle == active) {
            return mPlatform.mLauncher->IsBrowserWindow(window) ||
                           TitleShowsAddress(window.mCaption, aAddress)
                       ? active
                       : 0;
        }
    }
    return 0;
}

QString TScreenpopExecuter2014::GetMacroFile(const QString& aFileName, bool* aFetched) {
    if (aFetched)
        *aFetched = false;
    const QString local = QDir(mMacroFolder).filePath(aFileName);
    const QString signature = local + QStringLiteral(".p7s");
    const bool valid = IsValidMacroFileName(aFileName);
    // A library in the folder is used as it is: its signature is checked before every load anyway.
    if (valid && QFileInfo::exists(local) && QFileInfo::exists(signature))
        return local;
    if (mMacroFolder.isEmpty() || !QDir().mkpath(mMacroFolder))
        return QString();
    QFile::setPermissions(mMacroFolder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!valid)
        return QString();
    const QString url = mMacroBaseWebUrl + QString::fromLatin1(QUrl::toPercentEncoding(aFileName));
    const bool libraryMissing = !QFileInfo::exists(local);
    const TMacroDownloadLimits limits = mMacroDownloadLimits;
    const bool fetched = RunOffTheWindowThread(limits.DeadlineMs(), [=] {
        // One deadline for the library and its signature together.
        QElapsedTimer elapsed;
        elapsed.start();
        if (libraryMissing && !DownloadMacroFile(url, local, limits.DeadlineMs(), limits))
            return false;
        // Without its signature the library is kept all the same: the check refuses to load it then.
        const qint64 left = limits.DeadlineMs() - elapsed.elapsed();
        if (left > 0 && !QFileInfo::exists(signature))
            DownloadMacroFile(url + QStringLiteral(".p7s"), signature, left, limits);
        return true;
    });
    if (!fetched)
        return QString();
    if (aFetched)
        *aFetched = true;
    return local;
}

bool TScreenpopExecuter2014::RunOffTheWindowThread(qint64 aDeadlineMs, std::function<bool()> aWork) {
    // The result comes back as a queued call to the loop below; the loop is forgotten under the lock
    // before it goes, so that a late result finds nothing to call.
    struct TShared {
        std::mutex mMutex;
        std::condition_variable mFinished;
        bool mDone = false;
        bool mResult = false;
        QEventLoop* mLoop = nullptr;
    };
    auto shared = std::make_shared<TShared>();
    QEventLoop loop;
    const bool withLoop = QCoreApplication::instance() != nullptr &&
                          QThread::currentThread() == QCoreApplication::instance()->thread();
    if (withLoop)
        shared->mLoop = &loop;
    StartInBackground("Macro library download", [shared, work = std::move(aWork)] {
        bool result = false;
        try {
            result = work();
        } catch (...) {
            result = false;
        }
        std::lock_guard lock(shared->mMutex);
        shared->mDone = true;
        shared->mResult = result;
        if (shared->mLoop)
            QMetaObject::invokeMethod(shared->mLoop, &QEventLoop::quit, Qt::QueuedConnection);
        else
            shared->mFinished.notify_all();
    });
    // The download keeps to its deadline itself; this one only guards against a worker that does not.
    const qint64 guardMs = aDeadlineMs + 10000;
    if (withLoop) {
        // The window goes on painting and its timers go on ticking; what the user does meanwhile waits
        // for the run to end, as while any script runs.
        const TBusyCursor busy(Qt::BusyCursor);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(static_cast<int>(std::min<qint64>(guardMs, INT_MAX)));
        {
            std::unique_lock lock(shared->mMutex);
            if (!shared->mDone) {
                lock.unlock();
                loop.exec(QEventLoop::ExcludeUserInputEvents);
            }
        }
        std::lock_guard lock(shared->mMutex);
        shared->mLoop = nullptr;
        return shared->mDone && shared->mResult;
    }
    std::unique_lock lock(shared->mMutex);
    shared->mFinished.wait_for(lock, std::chrono::milliseconds(guardMs), [&] { return shared->mDone; });
    return shared->mDone && shared->mResult;
}

QString TScreenpopExecuter2014::RunMacro(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript) {
    // A bad name is refused before anything is requested: it comes from stored or cloud scripts and
    // would otherwise choose the address and the local path.
    if (!aScript.CSDFileName.isEmpty() && !IsValidMacroFileName(aScript.CSDFileName))
        return QString::fromLatin1(kMacroIsInvalid);
    bool fetched = false;
    QString path = GetMacroFile(aScript.CSDFileName, &fetched);
    if (path.isEmpty())
        return QString::fromLatin1(kMacroCouldNotBeDownloaded);
    // The three texts carry the user's data (the API settings among the call fields) and are never logged.
    const auto run = [&] {
        return RunMacroLibrary(path, IdentifierValueArrayToCommaText(aScript.CallFields),
                               IdentifierValueArrayToCommaText(aScript.RecognitionFields),
                               IdentifierValueArrayToCommaText(aScript.CSDParams), GetLanguageId(), this,
                               [this](const QString& aLine) { DoLog(aLine); });
    };
    TMacroLibraryResult result = run();
    if (result.mOutcome == TMacroLibraryResult::eRefused && !fetched) {
        // A kept copy that fails its check (damaged, or signed by a signer no longer accepted) would
        // fail every run from now on: it is fetched once more, and the fresh copy checked like any.
        DoLog(QStringLiteral("The kept macro library %1 failed its signature check; fetching it again")
                  .arg(aScript.CSDFileName));
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".p7s"));
        path = GetMacroFile(aScript.CSDFileName, &fetched);
        if (path.isEmpty())
            return QString::fromLatin1(kMacroCouldNotBeDownloaded);
        result = run();
    }
    if (result.mOutcome != TMacroLibraryResult::eRan)
        return QString::fromLatin1(kMacroCouldNotBeLoaded);
    if (result.mSucceeded)
        return QString();
    return result.mErrorText.isEmpty() ? QString::fromLatin1(kMacroExecutionError) : result.mErrorText;
}

qint64
TScreenpopExecuter2014::StartFixedProgram(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript,
                                          const QStringList& aArguments) {
    // Data from a CRM never chooses what runs: only a fixed, absolute path to an executable file starts.
    const QString& program = aScript.ApplicationExePath;
    if (ContainsFieldTokens(program)) {
        DoLog(QStringLiteral("A program path filled in from field values is not started"));
        return 0;
    }
    const QFileInfo info(program);
    if (!QDir::isAbsolutePath(program) || !info.isFile() || !info.isExecutable())
        return 0;
    qint64 processId = 0;
    if (!mPlatform.mLauncher->StartProgram(info.absoluteFilePath(), aArguments, processId) || processId <= 0)
        return 0;
    return processId;
}

TWindowHandle TScreenpopExecuter2014::ActivateStartedProgram(qint64 aProcessId) {
    WaitForProcessWindow(*mPlatform.mDesktop, *mPlatform.mLauncher, *mPlatform.mClock, aProcessId,
                         kIdleWaitMs);
    mPlatform.mClock->Sleep(kAfterStartMs);
    return ActivateProcessWindow(*mPlatform.mDesktop, *mPlatform.mLauncher, aProcessId);
}

QString TScreenpopExecuter2014::SendKeystrokes(
    const TVoxidra2014CommunicationReplicatorScriptKeystrokeArray& aKeystrokes, const QString& aExePath,
    TWindowHandle aTarget) {
    if (aKeystrokes.empty())
        return QString();
    IDesktop& desktop = *mPlatform.mDesktop;
    IKeyInjector& keys = *mPlatform.mKeys;
    // Keys go only to the window the script meant; typing into whatever is in front could send a
    // caller's data anywhere.
    const auto targetActive = [&] {
        return aTarget != 0 && desktop.IsAvailable() && desktop.ActiveWindow() == aTarget;
    };
    // A script that cannot be typed whole is not typed at all.
    for (const auto& keystroke : aKeystrokes) {
        if (keystroke.VirtualKey == kKeystrokePause ||
            keystroke.VirtualKey == kKeystrokeRecognitionFieldText ||
            keystroke.VirtualKey == kKeystrokeCallFieldText)
            continue;
        for (int shift = 0; shift < 32; shift += 8) {
            const uint32_t modifier = (keystroke.Modifiers >> shift) & 0xFF;
            if (modifier && !keys.HasVirtualKey(modifier, IsExtendedKey(modifier)))
                return UntypeableKeyText(modifier);
        }
        const uint32_t key = keystroke.VirtualKey == kKeystrokeRightAlt ? 18 : keystroke.VirtualKey;
        if (!keys.HasVirtualKey(key, IsExtendedKey(keystroke.VirtualKey)))
            return UntypeableKeyText(keystroke.VirtualKey);
    }
    if (!targetActive())
        return QString::fromLatin1(kScreenpopUnableToSetFocus);
    // However the run ends, the keyboard is left as the user had it.
    auto restore = qScopeGuard([&keys] { keys.Finish(); });
    // Every character of the script's texts is made typeable before the first key: a text is never
    // left half typed for want of a key.
    std::vector<char32_t> characters;
    for (const auto& keystroke : aKeystrokes) {
        if (IsTextKeystroke(keystroke.VirtualKey)) {
            const std::vector<char32_t> text = TypedCodePoints(keystroke.ExtraValue);
            characters.insert(characters.end(), text.begin(), text.end());
        }
    }
    if (!characters.empty()) {
        const char* refusal = nullptr;
        switch (keys.PrepareText(characters)) {
        case IKeyInjector::TTextKeys::eReady:
            break;
        case IKeyInjector::TTextKeys::eTooManyMissing:
            refusal = kScreenpopTooManyMissingCharacters;
            break;
        case IKeyInjector::TTextKeys::eKeysStillInUse:
            refusal = kScreenpopEarlierTextNotRead;
            break;
        }
        if (refusal) {
            DoLog(QString::fromLatin1(refusal));
            return QString::fromLatin1(refusal);
        }
    }
    // What was sent has arrived, and into the intended window.
    const auto arrived = [&] {
        keys.Sync();
        return targetActive();
    };

    const bool slow = aExePath.contains(QLatin1String(kSlowTypingProgram), Qt::CaseInsensitive);

    for (const auto& keystroke : aKeystrokes) {
        switch (keystroke.VirtualKey) {
        case kKeystrokePause:
            keys.Flush();
            mPlatform.mClock->Sleep(PauseMilliseconds(keystroke.ExtraValue));
            // The user may have switched windows meanwhile.
            if (!targetActive())
                return QString::fromLatin1(kScreenpopUnableToSetFocus);
            break;
        case kKeystrokeRecognitionFieldText:
        case kKeystrokeCallFieldText: {
            // Its characters were made typeable above.
            const QString failure = TypeText(keystroke.ExtraValue, slow, arrived);
            if (!failure.isEmpty())
                return failure;
            break;
        }
        default: {
            // Checked above: none of these is refused.
            std::vector<uint32_t> pressed;
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t modifier = (keystroke.Modifiers >> shift) & 0xFF;
                if (modifier && keys.VirtualKey(modifier, IsExtendedKey(modifier), true))
                    pressed.push_back(modifier);
            }
            const bool extended = IsExtendedKey(keystroke.VirtualKey);
            const uint32_t key = keystroke.VirtualKey == kKeystrokeRightAlt ? 18 : keystroke.VirtualKey;
            const bool sent = keys.VirtualKey(key, extended, true);
            if (sent)
                keys.VirtualKey(key, extended, false);
            for (const uint32_t modifier : pressed)
                keys.VirtualKey(modifier, IsExtendedKey(modifier), false);
            if (!sent)
                return UntypeableKeyText(keystroke.VirtualKey);
            if (slow) {
                keys.Flush();
                mPlatform.mClock->Sleep(kSlowTypingMs);
            }
            if (!arrived())
                return QString::fromLatin1(kScreenpopUnableToSetFocus);
            break;
        }
        }
    }
    restore.dismiss();
    keys.Finish();
    mPlatform.mClock->Sleep(kFinalWaitMs);
    return QString();
}

QString TScreenpopExecuter2014::UntypeableKeyText(uint32_t aVirtualKey) {
    const QString name = VirtualKeyName(aVirtualKey);
    const QString text =
        name.isEmpty()
            ? QStringLiteral("The virtual key %1 cannot be typed on this computer").arg(aVirtualKey)
            : QStringLiteral("The key %1 (virtual key %2) cannot be typed on this computer")
                  .arg(name)
                  .arg(aVirtualKey);
    DoLog(text);
    return text;
}

QString TScreenpopExecuter2014::TypeText(const QString& aText, bool aSlow,
                                         const std::function<bool()>& aArrived) {
    IKeyInjector& keys = *mPlatform.mKeys;
    const std::vector<char32_t> text = TypedCodePoints(aText);
    for (size_t i = 0; i < text.size(); ++i) {
        // Slow typing waits between the characters, where it helps a slow target keep up.
        if (aSlow && i > 0) {
            keys.Flush();
            mPlatform.mClock->Sleep(kSlowTypingMs);
        }
        if (!keys.Character(text[i])) {
            const QString failure = QString::fromLatin1(kScreenpopTextNotRead);
            DoLog(failure);
            return failure;
        }
        // The user may activate another window at any moment: it gets no more than one piece.
        if ((i + 1) % kTypingPieceLength == 0 || i + 1 == text.size()) {
            if (!aArrived())
                return QString::fromLatin1(kScreenpopUnableToSetFocus);
        }
    }
    return QString();
}

void TScreenpopExecuter2014::DllCallbackProc() {
    DllLogCallback();
}
