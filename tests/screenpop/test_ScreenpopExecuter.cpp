// The executer's logic on recording fakes: window choice, token replacement, dispatch and keys.
#include "EventLoopWait.h"
#include "FakeScreenpopPlatform.h"
#include "QtPrinters.h"
#include "Unit_ScreenpopExecuter2014.h"
#include "Unit_ScreenpopExecuter2014Support.h"
#include "Unit_ScreenpopLauncher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using TScript = TVoxidra2014CommunicationReplicatorScriptRecord;
using TBag = TVoxidra2014CommunicationIdentifierValueRecordArray;

// The brace order puts the modifier word first, then the virtual key, then the extra text. So
// Key(65, 160) is key 65 with modifier word 160, and text keys carry their template in aExtra.
TVoxidra2014CommunicationReplicatorScriptKeystrokeRecord Key(uint32_t aVirtualKey, uint32_t aModifiers = 0,
                                                             const QString& aExtra = QString()) {
    return {aModifiers, aVirtualKey, aExtra};
}

// An executable file in aFolder with the given content.
QString MakeProgram(const QTemporaryDir& aFolder, const QString& aName,
                    const QByteArray& aContent = QByteArray()) {
    const QString path = aFolder.filePath(aName);
    QFile file(path);
    // A failed open is only reported and the path is still returned. The caller then meets the
    // failure later, as a program that cannot be started.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(aContent);
    // Only the owner's execute bit is added to the current permissions. That is enough for the
    // launcher's executable check in these tests.
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

// Only ScriptType is set; every other field keeps its default, which is empty for the caption,
// path, page and keystrokes.
TScript Script(TVoxidra2014CommunicationReplicatorScriptTypeEnum aType) {
    TScript script;
    script.ScriptType = aType;
    return script;
}

} // namespace

// --- Window choice ---------------------------------------------------------------------------------

TEST(ScreenpopWindowChoice, PicksTheWindowThePartsOfTheScriptName) {
    // perfect and first are the expected PerfectMatch and FirstMatch handles; 0 means no window.
    struct Case {
        const char* name;
        QString caption;
        QString exe;
        TWindowHandle perfect;
        TWindowHandle first;
    };
    // Front to back: 1 "Notes - Notepad" (/usr/bin/gedit), 2 "Untitled - NOTEPAD" (/opt/np/notepad.exe),
    // 3 a transient "Notepad dialog", 4 a hidden "Notepad", 5 minimised "CRM /home/x" (/opt/crm/crm).
    TFakeDesktop desktop;
    desktop.Add(1, QStringLiteral("Notes - Notepad"), QStringLiteral("/usr/bin/gedit"), 11);
    desktop.Add(2, QStringLiteral("Untitled - NOTEPAD"), QStringLiteral("/opt/np/notepad.exe"), 12);
    desktop.Add(3, QStringLiteral("Notepad dialog"), QStringLiteral("/opt/other/tool"), 13).mTransient = true;
    desktop.Add(4, QStringLiteral("Notepad"), QStringLiteral("/opt/hidden/hidden"), 14).mVisible = false;
    desktop.Add(5, QStringLiteral("CRM /home/x"), QStringLiteral("/opt/crm/crm"), 15);
    // Traces: caption "notepad" matches windows 1 to 4, but 3 is transient and 4 hidden, so the
    // front-most eligible window, 1, is the perfect match. With both caption and exe, only window
    // 2 meets both, so it wins from behind window 1, which becomes FirstMatch. "notes" matches
    // only 1 and "/crm/crm" only 5, so nothing is perfect and the front-most of them, 1, is
    // FirstMatch.
    const Case cases[] = {
        {"caption only: front-most wins, any case", QStringLiteral("notepad"), QString(), 1, 0},
        {"exe only", QString(), QStringLiteral("NOTEPAD.EXE"), 2, 0},
        {"exe with backslashes matches the slash path", QString(), QStringLiteral("\\np\\notepad.exe"), 2, 0},
        {"both: the window meeting both wins from behind", QStringLiteral("notepad"),
         QStringLiteral("notepad.exe"), 2, 1},
        {"both, none meets both: front-most meeting either", QStringLiteral("notes"),
         QStringLiteral("/crm/crm"), 0, 1},
        {"neither given: nothing", QString(), QString(), 0, 0},
        {"transient and hidden windows are passed over", QStringLiteral("notepad dialog"), QString(), 0, 0},
        {"a caption keeps its slash", QStringLiteral("crm /home"), QString(), 5, 0},
        {"a caption slash is not a backslash", QStringLiteral("crm \\home"), QString(), 0, 0},
    };
    // Every case runs against the same desktop; the case name is attached to each failing
    // expectation.
    for (const Case& c : cases) {
        const TApplicationSearchRecord found = FindApplication(desktop, c.caption, c.exe);
        EXPECT_EQ(found.PerfectMatch, c.perfect) << c.name;
        EXPECT_EQ(found.FirstMatch, c.first) << c.name;
    }
    // With mAvailable false, even the caption that found window 1 above is expected to find
    // nothing.
    desktop.mAvailable = false;
    EXPECT_EQ(FindApplication(desktop, QStringLiteral("notepad"), QString()).PerfectMatch, 0u)
        << "no desktop";
}

TEST(ScreenpopWindowChoice, CaptionIsCutAt128UnitsWithoutSplittingAPair) {
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    // 127 'a's put the two-unit pair at units 128 and 129, across the 128-unit limit. The cut
    // keeps 127 units rather than half a pair, and the trailing 'b' goes as well.
    const QString long130 = QString(127, QLatin1Char('a')) + pair + QLatin1Char('b');
    EXPECT_EQ(CutWindowCaption(long130), QString(127, QLatin1Char('a')));
    // With no pair at the limit, 200 units are cut to exactly 128.
    EXPECT_EQ(CutWindowCaption(QString(200, QLatin1Char('x'))).size(), 128);
    EXPECT_EQ(CutWindowCaption(QStringLiteral("short")), QStringLiteral("short"));

    TFakeDesktop desktop;
    // The caption is 128 'a's followed by "TAIL". Only the first 128 units are searched, so even a
    // case-insensitive "tail" matches nothing.
    desktop.Add(1, QString(128, QLatin1Char('a')) + QStringLiteral("TAIL"));
    EXPECT_EQ(FindApplication(desktop, QStringLiteral("tail"), QString()).PerfectMatch, 0u)
        << "text beyond the 128th unit is not searched";
}

TEST(ScreenpopWindowChoice, ActivationTriesThreeTimesAndReportsTheOutcome) {
    TFakeDesktop desktop;
    desktop.Add(1, QStringLiteral("front"));
    desktop.Add(2, QStringLiteral("stubborn"));
    desktop.mRefusing.insert(2);
    // Window 2 is in mRefusing, so every activation fails. The test expects exactly three attempts
    // and then false.
    EXPECT_FALSE(BringWindowToFront(desktop, 2, 0));
    EXPECT_EQ(desktop.mActivations.size(), 3u);
    desktop.mActivations.clear();
    // The first call activates window 1 once. The second finds it already active and is expected
    // to return true without a new activation.
    EXPECT_TRUE(BringWindowToFront(desktop, 1, 0));
    EXPECT_TRUE(BringWindowToFront(desktop, 1, 0));
    EXPECT_EQ(desktop.mActivations.size(), 1u) << "an active window is not activated again";
}

// --- Token replacement -----------------------------------------------------------------------------

TEST(ScreenpopTokens, OnePassOverTheTemplate) {
    // The values themselves contain token text, so the cases can show that inserted text is never
    // scanned again. The integer 42 is expected to appear as "42".
    const TBag recognition = {{QStringLiteral("Name"), QStringLiteral("ACME $(EU)")},
                              {QStringLiteral("Id"), int32_t(42)},
                              {QStringLiteral("Other"), QStringLiteral("#(Caller number)")}};
    const TBag call = {{QStringLiteral("Caller number"), QStringLiteral("0201234567")}};
    struct Case {
        const char* name;
        QString in;
        QString out;
    };
    // Recognition tokens $(...) and call tokens #(...) behave differently when unknown. An unknown
    // $(...) is removed, while an unknown #(...) is left as written. Token names match without
    // regard to letter case.
    const Case cases[] = {
        {"letter case of the token is ignored", QStringLiteral("$(name)/$(ID)"),
         QStringLiteral("ACME $(EU)/42")},
        {"an inserted value is not expanded again", QStringLiteral("[$(Other)]"),
         QStringLiteral("[#(Caller number)]")},
        {"an unknown recognition token goes, the text around it stays", QStringLiteral("a$(Nope)b"),
         QStringLiteral("ab")},
        {"an unknown call token stays", QStringLiteral("#(Nope) #(caller NUMBER)"),
         QStringLiteral("#(Nope) 0201234567")},
        {"an unclosed token is text", QStringLiteral("x $(Name"), QStringLiteral("x $(Name")},
        {"no tokens", QStringLiteral("plain (text) $ #"), QStringLiteral("plain (text) $ #")},
    };
    // FillFieldTokens is a free function taking the template and both bags; each result is checked
    // against its case name.
    for (const Case& c : cases)
        EXPECT_EQ(FillFieldTokens(c.in, recognition, call), c.out) << c.name;
}

TEST(ScreenpopTokens, PrepareFillsParametersAddressAndKeysButNotTheCaptionOrProgram) {
    TFakeScreenpop fake;
    TScreenpopExecuter2014 executer(fake.Platform());
    // The web-page type is used so that PrepareScriptRecord has a WebPage to fill. The caption,
    // path and arguments carry tokens to show which fields it leaves alone.
    TScript script = Script(eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage);
    script.ApplicationCaption = QStringLiteral("CRM $(Name)");
    script.ApplicationExePath = QStringLiteral("/opt/$(Name)/bin");
    script.ApplicationArguments = QStringLiteral("--id $(Name)");
    script.CSDParams = {{QStringLiteral("Who"), QStringLiteral("$(Name) #(Caller number)")},
                        {QStringLiteral("Flag"), true}};
    script.KeyStrokes = {Key(kKeystrokeRecognitionFieldText, 0, QStringLiteral("$(NAME)")),
                         Key(kKeystrokeCallFieldText, 0, QStringLiteral("#(Caller number)"))};
    script.WebPage = QStringLiteral("$(Site)/find?q=$(Name)&h=$(Home)&n=#(Caller number)&e=$(Word)");
    // Home's value begins with http and contains & and =. Word holds non-ASCII text, and Site
    // holds a space. Each of these tests one branch of the address encoding.
    const TBag recognition = {{QStringLiteral("Name"), QStringLiteral("a b&c")},
                              {QStringLiteral("Site"), QStringLiteral("https://crm.example/x y")},
                              {QStringLiteral("Home"), QStringLiteral("http://evil.example/?x=1&admin=1")},
                              {QStringLiteral("Word"), QString::fromUtf8("\xC3\xA9\xE2\x82\xAC")}};
    const TBag call = {{QStringLiteral("Caller number"), QStringLiteral("http://0201")}};
    // Field descriptions are matched to tokens by label without regard to case: "site" applies to
    // $(Site). Site's type "Uri" lets its value into the address raw. Home is typed "Name", so its
    // http-looking value is still encoded.
    TVoxidra2014CommunicationReplicatorDatasourceFieldArray fields(2);
    fields[0].FieldLabel = QStringLiteral("site");
    fields[0].FieldType = QStringLiteral("Uri");
    fields[1].FieldLabel = QStringLiteral("Home");
    fields[1].FieldType = QStringLiteral("Name");
    executer.PrepareScriptRecord(script, recognition, call, fields);

    // All four recognition pairs and the one call pair are expected to be stored on the record by
    // PrepareScriptRecord.
    EXPECT_EQ(script.RecognitionFields.size(), 4u);
    EXPECT_EQ(script.CallFields.size(), 1u);
    EXPECT_EQ(script.ApplicationCaption, QStringLiteral("CRM $(Name)")) << "the caption is never changed";
    EXPECT_EQ(script.ApplicationExePath, QStringLiteral("/opt/$(Name)/bin")) << "filled in only when started";
    EXPECT_EQ(script.ApplicationArguments, QStringLiteral("--id $(Name)"))
        << "filled in argument by argument";
    EXPECT_EQ(VariantValueToText(script.CSDParams[0].Value), QStringLiteral("a b&c http://0201"));
    // A non-text parameter is not turned into text by token filling.
    EXPECT_TRUE(std::holds_alternative<bool>(script.CSDParams[1].Value)) << "a boolean keeps its kind";
    // Keystroke texts are filled from their own kind of token: the recognition key from $(NAME)
    // and the call key from #(Caller number).
    EXPECT_EQ(script.KeyStrokes[0].ExtraValue, QStringLiteral("a b&c"));
    EXPECT_EQ(script.KeyStrokes[1].ExtraValue, QStringLiteral("http://0201"));
    // The Uri field goes in raw; a value that merely begins with http, a call value and non-Latin text
    // are encoded, the latter as UTF-8.
    EXPECT_EQ(script.WebPage, QStringLiteral("https://crm.example/x y/find?q=a%20b%26c"
                                             "&h=http%3A%2F%2Fevil.example%2F%3Fx%3D1%26admin%3D1"
                                             "&n=http%3A%2F%2F0201&e=%C3%A9%E2%82%AC"));
}

TEST(ScreenpopExecute, TakesTheRecordByValue) {
    TFakeScreenpop fake;
    fake.mDesktop->Add(1, QStringLiteral("Target"));
    TScreenpopExecuter2014 executer(fake.Platform());
    // Caption "target" finds the desktop's only window, so the run goes as far as typing the key.
    TScript script = Script(eVoxidra2014CommunicationReplicatorScriptTypeFindApplication);
    script.ApplicationCaption = QStringLiteral("target");
    script.KeyStrokes = {Key(65)};
    // The copy is taken before the run. ReplicatorScriptRecordsEqual afterwards requires that
    // nothing done during ExecutePopup shows in the caller's record.
    const TScript copy = script;
    EXPECT_EQ(executer.ExecutePopup(script), QString());
    EXPECT_TRUE(ReplicatorScriptRecordsEqual(script, copy));
}

// --- Dispatch --------------------------------------------------------------------------------------

TEST(ScreenpopExecute, ResultTextsByScriptType) {
    QTemporaryDir folder;
    const QString program = MakeProgram(folder, QStringLiteral("prog"), "#!/bin/sh\n");
    // An empty file without the execute bit, for the case where the path exists but cannot be run.
    // The inner scope closes the file before any case uses it.
    const QString notExecutable = folder.filePath(QStringLiteral("plain.txt"));
    {
        QFile file(notExecutable);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* name;
        TVoxidra2014CommunicationReplicatorScriptTypeEnum type;
        QString caption;
        QString exe;
        bool startWhenNotActive;
        QString web;
        bool startSucceeds;
        bool openSucceeds;
        QString expected;
        // starts is the number of programs the fake launcher is expected to have recorded for the
        // case.
        int starts;
    };
    const QString focus = QString::fromLatin1(kScreenpopUnableToSetFocus);
    const QString start = QString::fromLatin1(kScreenpopUnableToStart);
    const QString find = QString::fromLatin1(kScreenpopUnableToFind);
    const QString url = QString::fromLatin1(kScreenpopUnableToOpenUrl);
    const QString illegal = QString::fromLatin1(kScreenpopIllegalScriptType);
    // A well-formed https address, used both where the opener fails and where it succeeds.
    const QString https = QStringLiteral("https://crm.example/a");
    const auto findType = eVoxidra2014CommunicationReplicatorScriptTypeFindApplication;
    const auto openType = eVoxidra2014CommunicationReplicatorScriptTypeOpenApplication;
    const auto webType = eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage;
    // In these cases a missing file, a relative path, a non-executable file and a path still
    // holding token text all give the start error with no launch. Only an existing executable
    // absolute path reaches the launcher. A web failure is the url text and the address on
    // separate lines, with a third line when the address is refused for not being http.
    const Case cases[] = {
        {"server macro",
         eVoxidra2014CommunicationReplicatorScriptTypeServerCSD,
         {},
         {},
         false,
         {},
         true,
         true,
         illegal,
         0},
        {"none",
         eVoxidra2014CommunicationReplicatorScriptTypeNone,
         {},
         {},
         false,
         {},
         true,
         true,
         illegal,
         0},
        {"find: found", findType, QStringLiteral("target"), {}, false, {}, true, true, QString(), 0},
        {"find: none, no start flag",
         findType,
         QStringLiteral("missing"),
         {},
         false,
         {},
         true,
         true,
         find,
         0},
        {"find: none, start flag, missing file",
         findType,
         QStringLiteral("missing"),
         folder.filePath("nope"),
         true,
         {},
         true,
         true,
         start,
         0},
        {"find: none, start flag, started",
         findType,
         QStringLiteral("missing"),
         program,
         true,
         {},
         true,
         true,
         QString(),
         1},
        {"start: fails", openType, {}, program, false, {}, false, true, start, 1},
        {"start: relative path", openType, {}, QStringLiteral("prog"), false, {}, true, true, start, 0},
        {"start: not executable", openType, {}, notExecutable, false, {}, true, true, start, 0},
        {"start: path from field tokens",
         openType,
         {},
         folder.filePath("$(Name)"),
         false,
         {},
         true,
         true,
         start,
         0},
        {"start: started", openType, {}, program, false, {}, true, true, QString(), 1},
        {"web: opener fails", webType, {}, {}, false, https, true, false, url + u'\n' + https, 0},
        {"web: not http",
         webType,
         {},
         {},
         false,
         QStringLiteral("file:///etc/passwd"),
         true,
         true,
         url + QStringLiteral("\nfile:///etc/passwd\n") + QLatin1String(kScreenpopNotAWebAddress),
         0},
        {"web: an option, not an address",
         webType,
         {},
         {},
         false,
         QStringLiteral("--help"),
         true,
         true,
         url + QStringLiteral("\n--help\n") + QLatin1String(kScreenpopNotAWebAddress),
         0},
        {"web: opened", webType, {}, {}, false, https, true, true, QString(), 0},
    };
    // Each case gets a fresh fake, so the launcher's recorded programs start empty. The desktop
    // always holds one "Target" window, which "target" finds and "missing" does not.
    for (const Case& c : cases) {
        TFakeScreenpop fake;
        fake.mDesktop->Add(1, QStringLiteral("Target"));
        fake.mLauncher->mStartSucceeds = c.startSucceeds;
        fake.mLauncher->mOpenSucceeds = c.openSucceeds;
        TScreenpopExecuter2014 executer(fake.Platform());
        TScript script = Script(c.type);
        script.ApplicationCaption = c.caption;
        script.ApplicationExePath = c.exe;
        script.ApplicationStartWhenNotActive = c.startWhenNotActive;
        script.WebPage = c.web;
        EXPECT_EQ(executer.ExecutePopup(script), c.expected) << c.name;
        // With the find type, the program is started only when no window matched and
        // ApplicationStartWhenNotActive is set.
        EXPECT_EQ(fake.mLauncher->mPrograms.size(), c.starts) << c.name;
    }
}

TEST(ScreenpopExecute, ArgumentsKeepEachValueInsideItsOneArgument) {
    QTemporaryDir folder;
    const QString program = MakeProgram(folder, QStringLiteral("prog"));
    TFakeScreenpop fake;
    TScreenpopExecuter2014 executer(fake.Platform());
    TScript script = Script(eVoxidra2014CommunicationReplicatorScriptTypeOpenApplication);
    script.ApplicationExePath = program;
    // The template is split into arguments first, and tokens are filled inside each argument
    // afterwards. So a value with spaces, quotes, semicolons, backticks or a newline stays inside
    // the one argument it was written in.
    script.ApplicationArguments = QStringLiteral("--name=$(Name) \"two words $(Id)\" $(Id) #(Caller number)");
    // Name's value contains "$(id)", which must stay as text because inserted values are not
    // expanded again.
    const TBag recognition = {{QStringLiteral("Name"), QStringLiteral("a b; rm -rf ~ `id` $(id) \"q\"")},
                              {QStringLiteral("Id"), QStringLiteral("-x\nline")}};
    const TBag call = {{QStringLiteral("Caller number"), QStringLiteral("'; echo hi")}};
    // No field descriptions are given; argument filling here does not depend on any.
    executer.PrepareScriptRecord(script, recognition, call, {});
    EXPECT_EQ(executer.ExecutePopup(script), QString());
    // One start means exactly one argument list was handed to the launcher.
    ASSERT_EQ(fake.mLauncher->mArguments.size(), 1u);
    const QStringList expected = {QStringLiteral("--name=a b; rm -rf ~ `id` $(id) \"q\""),
                                  QStringLiteral("two words -x\nline"), QStringLiteral("-x\nline"),
                                  QStringLiteral("'; echo hi")};
    EXPECT_EQ(fake.mLauncher->mArguments[0], expected);
}

// A real program: the values arrive as they are, one per argument, and nothing else runs.
TEST(ScreenpopExecute, StartedProgramReceivesTheValuesVerbatim) {
    QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("args.txt"));
    const QString marker = folder.filePath(QStringLiteral("marker"));
    // The script writes each argument in brackets to "$0.tmp" and then renames it onto output. The
    // output file therefore appears only when it is complete, and waiting for it to exist is
    // enough before reading.
    const QString recorder = MakeProgram(
        folder, QStringLiteral("record-args"),
        "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$0.tmp\"\nmv \"$0.tmp\" " +
            QFile::encodeName(output) + "\n");
    TFakeScreenpop fake;
    TScreenpopPlatform platform = fake.Platform();
    // Only the launcher is real; the desktop, keys and clock stay fakes from TFakeScreenpop.
    platform.mLauncher = std::make_shared<TScreenpopLauncher>();
    TScreenpopExecuter2014 executer(platform);
    TScript script = Script(eVoxidra2014CommunicationReplicatorScriptTypeOpenApplication);
    script.ApplicationExePath = recorder;
    script.ApplicationArguments = QStringLiteral("$(A) --fixed $(B)");
    // B's value is shell command-substitution text aimed at the marker file. A is similar with
    // backticks, so a shell anywhere on the way would create the marker.
    const QString touch = QStringLiteral("$(touch %1)").arg(marker);
    executer.PrepareScriptRecord(script,
                                 {{QStringLiteral("A"), QStringLiteral("-rf ; `touch %1` | x").arg(marker)},
                                  {QStringLiteral("B"), touch}},
                                 {}, {});
    EXPECT_EQ(executer.ExecutePopup(script), QString());
    // The wait's own result is not checked; a timeout shows as the failed open just below.
    WaitUntil([&] { return QFile::exists(output); }, 10000);
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("[-rf ; `touch %1` | x]\n[--fixed]\n[%2]\n").arg(marker, touch));
    // No marker means neither value was run as a command.
    EXPECT_FALSE(QFile::exists(marker));
}

// The launcher used one fixed opener path, while the program's other openers look for xdg-open on
// PATH: an opener placed first on PATH was never called, and a failure said only that it failed.
TEST(ScreenpopExecute, TheWebPageOpenerIsLookedForOnPathAndAFailureSaysWhy) {
    const QByteArray path = qgetenv("PATH");
    // The destructor puts the original PATH back even when an ASSERT below returns early. Later
    // tests in the same process therefore see the unchanged PATH.
    struct TRestorePath {
        QByteArray mPath;
        ~TRestorePath() { qputenv("PATH", mPath); }
    } restore{path};
    QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("opened.txt"));
    MakeProgram(folder, QStringLiteral("xdg-open"),
                "#!/bin/sh\nprintf '[%s]' \"$@\" > \"$0.tmp\"\nmv \"$0.tmp\" " + QFile::encodeName(output) +
                    "\n");
    // The temporary folder goes before the inherited PATH, so its xdg-open is found ahead of any
    // system one.
    qputenv("PATH", QFile::encodeName(folder.path()) + ':' + path);
    const QString address = QStringLiteral("https://crm.example/find?q=a%20b");
    TFakeScreenpop fake;
    TScreenpopPlatform platform = fake.Platform();
    // The launcher is kept in its own variable so its OpenAddressFailure can be read after the
    // second run.
    auto launcher = std::make_shared<TScreenpopLauncher>();
    platform.mLauncher = launcher;
    TScreenpopExecuter2014 executer(platform);
    TScript script = Script(eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage);
    script.WebPage = address;
    EXPECT_EQ(executer.ExecutePopup(script), QString());
    WaitUntil([&] { return QFile::exists(output); }, 10000);
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the opener first on PATH was called";
    EXPECT_EQ(QString::fromUtf8(file.readAll()), u'[' + address + u']');

    // No opener anywhere on PATH: the address and why.
    QTemporaryDir empty;
    // PATH now names only an empty folder, so no opener can be found anywhere.
    qputenv("PATH", QFile::encodeName(empty.path()));
    EXPECT_EQ(executer.ExecutePopup(script), QStringLiteral("Unable to open the url\n") + address + u'\n' +
                                                 QLatin1String(TScreenpopLauncher::kNoOpener));
    // After the failed run, the launcher reports the same reason through OpenAddressFailure that
    // ended the result text.
    EXPECT_EQ(launcher->OpenAddressFailure(), QLatin1String(TScreenpopLauncher::kNoOpener));
}

// "Test script" of a web page said "Script executed successfully" when nothing opened: only the start of
// the opener was checked, not how it ended.
TEST(ScreenpopExecute, HowTheWebPageOpenerEndsSaysWhetherThePageOpened) {
    const QString address = QStringLiteral("https://crm.example/find?q=a%20b");
    const struct {
        const char* what;
        QByteArray opener;
        const char* reason; // none: the page opened
        QString detail = QString();
    } cases[] = {
        {"handed over", "#!/bin/sh\n(sleep 5 &)\nexit 0\n", nullptr},
        {"no program can open it", "#!/bin/sh\nexit 3\n", TScreenpopLauncher::kNoProgramForAddress},
        {"the chosen program failed", "#!/bin/sh\nexit 4\n", TScreenpopLauncher::kChosenProgramFailed},
        {"the address refused", "#!/bin/sh\nexit 1\n", TScreenpopLauncher::kOpenerRefusedAddress},
        // A mistyped file address must not pass as opened.
        {"the file named does not exist", "#!/bin/sh\nexit 2\n", TScreenpopLauncher::kNoFile},
        {"another failure", "#!/bin/sh\nexit 9\n", TScreenpopLauncher::kOpenerExitCode, QStringLiteral("9")},
        {"a crash", "#!/bin/sh\nkill -SEGV $$\n", TScreenpopLauncher::kOpenerCrashed},
        // xdg-open runs a browser that does not return in its own place.
        {"still running after its wait", "#!/bin/sh\nexec sleep 5\n", nullptr},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        const QString opener = MakeProgram(folder, QStringLiteral("opener"), c.opener);
        TFakeScreenpop fake;
        TScreenpopPlatform platform = fake.Platform();
        // The opener is passed directly instead of being searched on PATH. The 500 is shorter than
        // the five-second sleep of the last case, which is expected to count as opened.
        platform.mLauncher = std::make_shared<TScreenpopLauncher>(opener, 500);
        TScreenpopExecuter2014 executer(platform);
        TScript script = Script(eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage);
        script.WebPage = address;
        // Only kOpenerExitCode carries a detail; arg puts "9" into its placeholder.
        QString reason = c.reason ? QString::fromLatin1(c.reason) : QString();
        if (!c.detail.isEmpty())
            reason = reason.arg(c.detail);
        // A failure is expected as the url text, the address and the reason on three lines;
        // success is an empty string.
        EXPECT_EQ(executer.ExecutePopup(script),
                  c.reason ? QStringLiteral("Unable to open the url\n") + address + u'\n' + reason
                           : QString())
            << c.what;
    }
}

// --- Keys ------------------------------------------------------------------------------------------

TEST(ScreenpopKeys, ModifiersArePressedAndReleasedLowestByteFirst) {
    TFakeScreenpop fake;
    fake.mDesktop->Add(1, QStringLiteral("Target"));
    TScreenpopExecuter2014 executer(fake.Platform());
    TScript script = Script(eVoxidra2014CommunicationReplicatorScriptTypeFindApplication);
    script.ApplicationCaption = QStringLiteral("target");
    // Ctrl, Shift, Alt and the Windows key fill all four bytes: 162 | 160 << 8 | 18 << 16 | 91 << 24.
    script.KeyStrokes = {Key(46, 4770), Key(kKeystrokeRightAlt), Key(65, 160), Key(116, 1527947426u)};
    EXPECT_EQ(executer.ExecutePopup(script), QString());
    EXPECT_EQ(fake.mKeys->mEvents,
              QStringList({"v162+e", "v18+",  "v46+e", "v46-e", "v162-e", "v18-",  // Ctrl+Alt+Delete
                           "v18+e",  "v18-e",                                      // right Alt
                           "v160+",  "v65+",  "v65-",  "v160-",                    // Shift+A
                           "v162+e", "v160+", "v18+",  "v91+",  "v116+",  "v116-", // Ctrl+Shift+Alt+Win+F5
                           "v162-e", "v160-", "v18-",  "v91-"}));
    // Only the last recorded sleep is checked; the expected list shows no earlier waits here.
    EXPECT_EQ(fake.mClock->mSleeps.back(), 10) << "the final wait";
}

TEST(ScreenpopKeys, TextIsTypedPerCodePointWithoutControlCharacters) {
    TFakeScreenpop fake;
    fake.mDesktop->Add(1, QStringLiteral("Target"), QStringLiteral("/opt/x/NOTEPAD.EXE"));
    TScreenpopExecuter2014 executer(fake.Platform());
    TScript script = Script(eVoxidra2014CommunicationReplicatorScriptTypeFindApplication);
    script.ApplicationCaption = QStringLiteral("target");
    script.KeyStrokes = {Key(kKeystrokeRecognitionFieldText, 0,
                             QString::fromUtf8("\xC3\xA9\r\n\xE2\x82\xAC\t\xF0\x9F\x98\x80\x7F"))};
    EXPECT_EQ(executer.ExecutePopup(script), QString());
    EXPECT_EQ(fake.mKeys->mEvents,
              QStringList({QString::fromUtf8("c:\xC3\xA9"), QString::fromUtf8("c:\xE2\x82\xAC"),
                           QString::fromUtf8("c:\xF0\x9F\x98\x80")}));
    // The window found has NOTEPAD.EXE as its executable, yet no 30 ms waits occur. Slow typing
    // depends on the script's ApplicationExePath, not on the window's own path.
    EXPECT_TRUE(std::find(fake.mClock->mSleeps.begin(), fake.mClock->mSleeps.end(), 30) ==
                fake.mClock->mSleeps.end())
        << "no slow typing: the script names no notepad.exe";

    // Slow typing waits between the characters, not before the text.
    fake.mKeys->mEvents.clear();
    fake.mClock->mSleeps.clear();
    // The path uses backslashes and lower case, and is still expected to select slow typing.
    script.ApplicationExePath = QStringLiteral("c:\\windows\\notepad.exe");
    script.KeyStrokes = {Key(kKeystrokeCallFieldText, 0, QStringLiteral("abc"))};
    EXPECT_EQ(executer.ExecutePopup(script), QString());
    // "abc" has two gaps, giving two 30 ms waits, followed by the final 10 ms wait.
    EXPECT_EQ(fake.mClock->mSleeps, std::vector<int>({30, 30, 10}));
}

TEST(ScreenpopKeys, PauseValues) {
    struct Case {
        QString value;
        int ms;
    };
    // Only a whole number followed by lowercase "ms", or a bare number, is read. No digits, a
    // minus sign or an uppercase "MS" fall back to 50. A value above the limit is clamped to
    // 60000, and zero is allowed.
    const Case cases[] = {{QStringLiteral("250ms"), 250}, {QStringLiteral("abc"), 50},
                          {QStringLiteral("-5ms"), 50},   {QStringLiteral("99999999ms"), 60000},
                          {QStringLiteral("ms"), 50},     {QStringLiteral("10"), 10},
                          {QStringLiteral("1000MS"), 50}, {QStringLiteral("0ms"), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(TScreenpopExecuter2014::PauseMilliseconds(c.value), c.ms) << qPrintable(c.value);
}

TEST(ScreenpopKeys, NothingIsTypedUnlessTheIntendedWindowIsActive) {
    const QString focus = QString::fromLatin1(kScreenpopUnableToSetFocus);
    {
        // A window that refuses to come to the front.
        TFakeScreenpop fake;
        fake.mDesktop->Add(1, QStringLiteral("Other"));
        fake.mDesktop->Add(2, QStringLiteral("Target"));
        // Window 1 is active and window 2 refuses activation. The find succeeds, but focus cannot
        // be set, so the result is the focus error with no key events.
        fake.mDesktop->mActive = 1;
        fake.mDesktop->mRefusing.insert(2);
        TScreenpopExecuter2014 executer(fake.Platform());
        TScript script = Script(eVoxidra2014CommunicationReplicatorScriptTypeFindApplication);
        script.ApplicationCaption = QStringLiteral("target");
        script.KeyStrokes = {Key(65)};
        EXPECT_EQ(executer.ExecutePopup(script), focus);
        EXPECT_TRUE(fake.mKeys->mEvents.isEmpty());
    }
    {
        // A started program that shows no window: the keys do not go to whatever is in front.
        QTemporaryDir folder;
        // A program with no content. The fake desktop gets no window for it, so nothing suitable
        // ever becomes active for the keys.
        const QString program = MakeProgram(folder, QStringLiteral("prog"));
        TFakeScreenpop fake;
        fake.mDesktop->Add(1, QStringLiteral("Other"));
        fake.mDesktop->mActive = 1;
        TScreenpopExecuter2014 executer(fake.Platform());
        TScript script = Script(eVoxidra2014CommunicationReplicatorScriptTypeOpenApplication);
        script.ApplicationExePath = program;
        script.KeyStrokes = {Key(65)};
        EXPECT_EQ(executer.ExecutePopup(script), focus);
        EXPECT_TRUE(fake.mKeys->mEvents.isEmpty());
        // Without keystrokes the same start is a success.
        script.KeyStrokes.clear();
        // The same start succeeds once there are no keys, so the focus error above comes from the
        // keys needing a window.
        EXPECT_EQ(executer.ExecutePopup(script), QString());
    }
    {
        // The user switches away during a pause: the rest is not typed.
        TFakeScreenpop fake;
        fake.mDesktop->Add(1, QStringLiteral("Target"));
        fake.mDesktop->Add(2, QStringLiteral("Elsewhere"));
        // Every sleep makes window 2 active. The pause is the first sleep after "A", so "B" must
        // not be typed.
        fake.mClock->mOnSleep = [&fake](qint64) { fake.mDesktop->mActive = 2; };
        TScreenpopExecuter2014 executer(fake.Platform());
        TScript script = Script(eVoxidra2014CommunicationReplicatorScriptTypeFindApplication);
        script.ApplicationCaption = QStringLiteral("target");
        script.KeyStrokes = {Key(65), Key(kKeystrokePause, 0, QStringLiteral("100ms")), Key(66)};
        EXPECT_EQ(executer.ExecutePopup(script), focus);
        EXPECT_EQ(fake.mKeys->mEvents, QStringList({"v65+", "v65-"}));
    }
}

TEST(ScreenpopKeys, StartedProgramGetsTheKeysOnceItsWindowShows) {
    QTemporaryDir folder;
    const QString program = MakeProgram(folder, QStringLiteral("prog"));
    TFakeScreenpop fake;
    fake.mDesktop->Add(1, QStringLiteral("Other"));
    fake.mDesktop->mActive = 1;
    // The program's child shows its window a few polls after the start.
    fake.mLauncher->mParents[777] = 500;
    // Window 9 is added once the fake clock reaches 1200, and only once, because of the count
    // check.
    fake.mClock->mOnSleep = [&fake, &program](qint64 aNow) {
        if (aNow >= 1200 && fake.mDesktop->mWindows.size() == 1)
            fake.mDesktop->Add(9, QStringLiteral("New"), program, 777);
    };
    TScreenpopExecuter2014 executer(fake.Platform());
    TScript script = Script(eVoxidra2014CommunicationReplicatorScriptTypeOpenApplication);
    script.ApplicationExePath = program;
    script.KeyStrokes = {Key(13)};
    EXPECT_EQ(executer.ExecutePopup(script), QString());
    // The started program's window is expected to be made active and to receive the key.
    EXPECT_EQ(fake.mDesktop->mActive, 9u);
    EXPECT_EQ(fake.mKeys->mEvents, QStringList({"v13+", "v13-"}));
}

// A browser already in front opened the page as a tab of its own window, no other window became active,
// and the run waited its ten seconds and failed. Then any window in front whose title changed was taken
// for the page's, and a terminal retitling itself got the keys while the browser was not up yet: only
// the browser's window counts, or one whose new title shows the page.
TEST(ScreenpopKeys, WebPageKeysGoOnlyToTheWindowThatShowsThePage) {
    const QString address = QStringLiteral("https://crm.example/find");
    const QStringList typed = {"v9+", "v9-"};
    // The expected failure is the focus text, the address, and kScreenpopNoPageWindow with the
    // 10-second wait filled in, each on its own line.
    const QString noPageWindow = QString::fromLatin1(kScreenpopUnableToSetFocus) + QLatin1Char('\n') +
                                 address + QLatin1Char('\n') +
                                 QString::fromLatin1(kScreenpopNoPageWindow).arg(10);
    // The process id the fake launcher lists as a browser, so windows owned by it count as the
    // browser's.
    constexpr qint64 kBrowser = 900;
    struct Case {
        const char* what;
        // Window 1 is in front when the run starts, window 2 behind it.
        std::function<void(TFakeScreenpop&)> arrange;
        QString result;
        QStringList events;
    };
    // Makes the front window, window 1, a browser window.
    const auto browserInFront = [](TFakeScreenpop& aFake) {
        aFake.mDesktop->mWindows[0].mProcessId = kBrowser;
    };
    // A window of the process comes up when the address goes out and becomes active a second later.
    const auto comesUp = [](qint64 aProcessId) {
        return [aProcessId](TFakeScreenpop& aFake) {
            aFake.mLauncher->mOnOpen = [&aFake, aProcessId] {
                aFake.mDesktop->Add(5, QStringLiteral("New window"), QString(), aProcessId);
            };
            aFake.mClock->mOnSleep = [&aFake](qint64 aNow) {
                if (aNow > 2000)
                    aFake.mDesktop->mActive = 5;
            };
        };
    };
    // Keys are expected only when an active browser window appears, when the browser window in
    // front changes its title after the open, or when the front window's new title contains the
    // page's host and path. Another program's window, a title changed before the run or on a
    // window behind, a title showing only the host, or no change all end with the wait and
    // noPageWindow.
    const Case cases[] = {
        {"the browser's window comes up", comesUp(kBrowser), QString(), typed},
        {"the browser's window behind comes to the front",
         [](TFakeScreenpop& aFake) {
             aFake.mDesktop->mWindows[1].mProcessId = kBrowser;
             aFake.mClock->mOnSleep = [&aFake](qint64 aNow) {
                 if (aNow > 2000)
                     aFake.mDesktop->mActive = 2;
             };
         },
         QString(), typed},
        {"another program's window comes up", comesUp(77), noPageWindow, {}},
        {"the browser in front takes the page as a tab: its title changes",
         [&](TFakeScreenpop& aFake) {
             browserInFront(aFake);
             aFake.mClock->mOnSleep = [&aFake](qint64 aNow) {
                 if (aNow > 2000)
                     aFake.mDesktop->SetCaption(1, QStringLiteral("Find - Browser"));
             };
         },
         QString(), typed},
        // The page may show before the opener ends.
        {"its title changes while the opener still runs",
         [&](TFakeScreenpop& aFake) {
             browserInFront(aFake);
             aFake.mLauncher->mOnOpen = [&aFake] { aFake.mDesktop->SetCaption(1, QStringLiteral("Find")); };
         },
         QString(), typed},
        {"the browser in front keeps its title", browserInFront, noPageWindow, {}},
        // A terminal, a mail or chat client with a counter, a player showing the time.
        {"another program in front changes its title",
         [](TFakeScreenpop& aFake) {
             aFake.mClock->mOnSleep = [&aFake](qint64 aNow) {
                 // The title changes on every sleep, including with values unrelated to the page.
                 // It never shows the address, so the test expects no keys.
                 aFake.mDesktop->SetCaption(1, QStringLiteral("user@host: ~ %1").arg(aNow));
             };
         },
         noPageWindow,
         {}},
        {"the new title of the window in front shows the page",
         [](TFakeScreenpop& aFake) {
             aFake.mClock->mOnSleep = [&aFake](qint64 aNow) {
                 if (aNow > 2000)
                     aFake.mDesktop->SetCaption(1, QStringLiteral("CRM.example/find - Some browser"));
             };
         },
         QString(), typed},
        {"its new title shows only the page's host",
         [](TFakeScreenpop& aFake) {
             aFake.mLauncher->mOnOpen = [&aFake] {
                 aFake.mDesktop->SetCaption(1, QStringLiteral("user@crm.example: ~"));
             };
         },
         noPageWindow,
         {}},
        {"nothing changes within the wait", [](TFakeScreenpop&) {}, noPageWindow, {}},
        {"its title changed before the run",
         [&](TFakeScreenpop& aFake) {
             browserInFront(aFake);
             aFake.mDesktop->SetCaption(1, QStringLiteral("Earlier"));
         },
         noPageWindow,
         {}},
        {"the title of a window behind it changes",
         [&](TFakeScreenpop& aFake) {
             browserInFront(aFake);
             aFake.mDesktop->mWindows[1].mProcessId = kBrowser;
             aFake.mLauncher->mOnOpen = [&aFake] { aFake.mDesktop->SetCaption(2, QStringLiteral("Find")); };
         },
         noPageWindow,
         {}},
    };
    for (const Case& c : cases) {
        TFakeScreenpop fake;
        // Window 1 (process 100) is in front and window 2 (process 200) behind before each case's
        // arrange step adjusts them.
        fake.mDesktop->Add(1, QStringLiteral("Front"), QString(), 100);
        fake.mDesktop->Add(2, QStringLiteral("Behind"), QString(), 200);
        fake.mDesktop->mActive = 1;
        fake.mLauncher->mBrowserProcesses = {kBrowser};
        c.arrange(fake);
        TScreenpopExecuter2014 executer(fake.Platform());
        TScript script = Script(eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage);
        script.WebPage = address;
        script.KeyStrokes = {Key(9)};
        EXPECT_EQ(executer.ExecutePopup(script), c.result) << c.what;
        // Whatever the outcome, the address is handed to the opener exactly once.
        EXPECT_EQ(fake.mLauncher->mAddresses, QStringList({address})) << c.what;
        EXPECT_EQ(fake.mKeys->mEvents, c.events) << c.what;
        // The test takes the fake clock to start at 1000. A run may end at most 200 ms past the
        // ten-second wait, and a failed run must have used the whole wait.
        EXPECT_LE(fake.mClock->mNow - 1000, 10200) << c.what << ": ten seconds at most";
        if (!c.result.isEmpty()) {
            EXPECT_GE(fake.mClock->mNow - 1000, 10000) << c.what << ": the whole wait";
        }
        // Every caption watch started for the wait is expected to be stopped again by the end of
        // the run.
        EXPECT_EQ(fake.mDesktop->mCaptionWatched, 0u) << c.what << ": the watch ends with the wait";
    }
}

// The wait for the page's window froze the window for up to ten seconds: nothing painted and no timer
// ticked, and a title change that came through the event loop was seen only after the wait.
TEST(ScreenpopKeys, TheWaitForThePagesWindowKeepsTheWindowResponsive) {
    TFakeScreenpop fake;
    fake.mDesktop->Add(1, QStringLiteral("Browser"), QString(), 900);
    fake.mDesktop->mActive = 1;
    fake.mLauncher->mBrowserProcesses = {900};
    TScreenpopPlatform platform = fake.Platform();
    // A real clock replaces the fake one, so the wait passes in real time while the other parts
    // stay fakes.
    platform.mClock = std::make_shared<TSystemClock>();
    fake.mLauncher->mOnOpen = [&fake] {
        // The caption changes 100 ms after the open through a single-shot timer. That timer fires
        // only if the wait runs the event loop, which is needed both for success and for the
        // ticks.
        QTimer::singleShot(100, [&fake] { fake.mDesktop->SetCaption(1, QStringLiteral("Find - Browser")); });
    };
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    // A 10 ms ticker; any tick during ExecutePopup shows that timers kept running in the wait.
    ticker.start(10);
    TScreenpopExecuter2014 executer(platform);
    TScript script = Script(eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage);
    script.WebPage = QStringLiteral("https://crm.example/find");
    script.KeyStrokes = {Key(9)};
    EXPECT_EQ(executer.ExecutePopup(script), QString());
    EXPECT_EQ(fake.mKeys->mEvents, QStringList({"v9+", "v9-"}));
    EXPECT_GT(ticks, 0) << "the window's timers ticked during the wait";
}

TEST(ScreenpopKeys, KeyWithoutAKeyHereFailsTheRunBeforeAnythingIsTyped) {
    struct Case {
        TVoxidra2014CommunicationReplicatorScriptKeystrokeRecord keystroke;
        const char* named;
    };
    // Keys 7 and 42 are unknown to the fake. Key(66, 7) fails on its modifier byte, not on key 66.
    // Only 42 has a name, so its message also names it.
    const Case cases[] = {
        {Key(7), "The virtual key 7 cannot be typed on this computer"},
        {Key(66, 7), "The virtual key 7 cannot be typed on this computer"},
        {Key(42), "The key PrintScreen (virtual key 42) cannot be typed on this computer"},
    };
    for (const Case& c : cases) {
        TFakeScreenpop fake;
        fake.mDesktop->Add(1, QStringLiteral("Target"));
        fake.mKeys->mUnknown = {7, 42};
        TScreenpopExecuter2014 executer(fake.Platform());
        QStringList log;
        executer.SetOnLog([&log](QObject*, const QString& aMessage) { log << aMessage; });
        TScript script = Script(eVoxidra2014CommunicationReplicatorScriptTypeFindApplication);
        script.ApplicationCaption = QStringLiteral("target");
        // The unknown key comes last, after a plain key and a text. No events are expected at all,
        // so every key is checked before the first one is typed.
        script.KeyStrokes = {Key(65), Key(kKeystrokeCallFieldText, 0, QStringLiteral("x")), c.keystroke};
        EXPECT_EQ(executer.ExecutePopup(script), QString::fromLatin1(c.named));
        EXPECT_TRUE(fake.mKeys->mEvents.isEmpty()) << qPrintable(fake.mKeys->mEvents.join(' '));
        // The log gets exactly one message, the same text as the result.
        EXPECT_EQ(log, QStringList({QString::fromLatin1(c.named)}));
    }
}

TEST(ScreenpopKeys, TypingStopsAtOnceWhenTheIntendedWindowLosesTheKeyboardOrACharacterCannotBeTyped) {
    struct Case {
        const char* what;
        int switchAtSync; // the check at which another window is active
        QStringList typed;
        char32_t untypeable = 0;
        const char* result = kScreenpopUnableToSetFocus;
    };
    const auto characters = [](const char* aText) {
        QStringList events;
        for (const char* c = aText; *c; ++c)
            events << QStringLiteral("c:") + QLatin1Char(*c);
        return events;
    };
    // The text is typed in pieces of at most four characters, with a check after each: abcd, efgh,
    // ij. Switching at check 1, 2 or 3 stops after that piece, and at 3 the Enter key is lost. In
    // the last case the text stops before 'f' with kScreenpopTextNotRead.
    const Case cases[] = {
        {"after the first piece", 1, characters("abcd")},
        {"after the second piece", 2, characters("abcdefgh")},
        {"after the text", 3, characters("abcdefghij")},
        {"never", 1000, characters("abcdefghij") + QStringList({"v13+", "v13-"}), 0, ""},
        {"a character cannot be typed in time", 1000, characters("abcde"), U'f', kScreenpopTextNotRead},
    };
    for (const Case& c : cases) {
        TFakeScreenpop fake;
        fake.mDesktop->Add(1, QStringLiteral("Target"));
        fake.mDesktop->Add(2, QStringLiteral("Clicked by the user"));
        // Each check raises mSyncs. When it equals the case's number, window 2 takes over, as if
        // the user clicked it.
        fake.mKeys->mOnSync = [&] {
            if (fake.mKeys->mSyncs == c.switchAtSync)
                fake.mDesktop->mActive = 2;
        };
        fake.mKeys->mUntypeableCharacter = c.untypeable;
        TScreenpopExecuter2014 executer(fake.Platform());
        TScript script = Script(eVoxidra2014CommunicationReplicatorScriptTypeFindApplication);
        script.ApplicationCaption = QStringLiteral("target");
        script.KeyStrokes = {Key(kKeystrokeRecognitionFieldText, 0, QStringLiteral("abcdefghij")), Key(13)};
        EXPECT_EQ(executer.ExecutePopup(script), QString::fromLatin1(c.result)) << c.what;
        EXPECT_EQ(fake.mKeys->mEvents, c.typed) << c.what;
        // In every case, including a successful one, the keyboard is flushed at least once.
        EXPECT_GE(fake.mKeys->mFlushes, 1) << c.what << ": the keyboard is given back as it was";
    }
}

// The keys for characters the keyboard lacks were bound while typing, and when they ran out the text was
// left half typed in the application: every text of the script is made typeable before its first key.
TEST(ScreenpopKeys, AScriptWhoseTextsCannotAllBeMadeTypeableIsRefusedBeforeItsFirstKey) {
    using TTextKeys = IKeyInjector::TTextKeys;
    const struct {
        const char* what;
        TTextKeys prepared;
        const char* result;
    } cases[] = {
        {"every character typeable", TTextKeys::eReady, ""},
        {"more characters the keyboard lacks than keys to spare", TTextKeys::eTooManyMissing,
         kScreenpopTooManyMissingCharacters},
        {"the keys to spare not read yet", TTextKeys::eKeysStillInUse, kScreenpopEarlierTextNotRead},
    };
    for (const auto& c : cases) {
        TFakeScreenpop fake;
        fake.mDesktop->Add(1, QStringLiteral("Target"));
        fake.mKeys->mPrepareResult = c.prepared;
        TScreenpopExecuter2014 executer(fake.Platform());
        QStringList log;
        executer.SetOnLog([&log](QObject*, const QString& aMessage) { log << aMessage; });
        TScript script = Script(eVoxidra2014CommunicationReplicatorScriptTypeFindApplication);
        script.ApplicationCaption = QStringLiteral("target");
        // The script mixes a plain key, a text with a line break, a pause and a second text. The
        // pause and the plain key add nothing to the characters that are prepared.
        script.KeyStrokes = {Key(65),
                             Key(kKeystrokeRecognitionFieldText, 0, QString::fromUtf8("\xC3\xA9t\xC3\xA9\n")),
                             Key(kKeystrokePause, 0, QStringLiteral("10ms")),
                             Key(kKeystrokeCallFieldText, 0,
                                 QString::fromUtf8("\xE2\x82\xAC"
                                                   "5"))};
        EXPECT_EQ(executer.ExecutePopup(script), QString::fromLatin1(c.result)) << c.what;
        // One prepare call is expected, with both texts joined and the newline left out, before
        // any key is typed.
        EXPECT_EQ(fake.mKeys->mPrepared, QStringList({QString::fromUtf8("\xC3\xA9t\xC3\xA9\xE2\x82\xAC"
                                                                        "5")}))
            << c.what << ": the characters of every text, at once, without the line break";
        if (c.prepared == TTextKeys::eReady) {
            // When ready, the newline is not typed; the characters follow the plain key in order.
            EXPECT_EQ(fake.mKeys->mEvents, QStringList({"v65+", "v65-", QString::fromUtf8("c:\xC3\xA9"),
                                                        "c:t", QString::fromUtf8("c:\xC3\xA9"),
                                                        QString::fromUtf8("c:\xE2\x82\xAC"), "c:5"}))
                << c.what;
        } else {
            // When preparation fails, nothing is typed. The same text as the result is logged
            // once, and the keyboard is still flushed.
            EXPECT_TRUE(fake.mKeys->mEvents.isEmpty())
                << c.what << ": " << qPrintable(fake.mKeys->mEvents.join(' '));
            EXPECT_EQ(log, QStringList({QString::fromLatin1(c.result)})) << c.what;
            EXPECT_GE(fake.mKeys->mFlushes, 1) << c.what << ": the keyboard is given back as it was";
        }
    }
}

TEST(ScreenpopExecute, ArgumentPatternsSplitLikeACommandLine) {
    struct Case {
        QString in;
        QStringList out;
    };
    // Runs of spaces or tabs separate arguments, and double quotes group text, with "" giving an
    // empty argument. A closed $(...) or #(...) token keeps its inner space; an unclosed one does
    // not. An empty template gives no arguments. The third case expects the tripled quotes around
    // hi to come out as single literal quotes.
    const Case cases[] = {
        {QStringLiteral("a  b\tc"), {"a", "b", "c"}},
        {QStringLiteral("\"two words\" x"), {"two words", "x"}},
        {QStringLiteral("\"say \"\"\"hi\"\"\"\""), {"say \"hi\""}},
        {QStringLiteral("--to=#(Caller number) $(Full name)"), {"--to=#(Caller number)", "$(Full name)"}},
        {QStringLiteral("\"\" x"), {"", "x"}},
        {QStringLiteral("$(unclosed x"), {"$(unclosed", "x"}},
        {QString(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitArgumentTemplate(c.in), c.out) << qPrintable(c.in);
}
