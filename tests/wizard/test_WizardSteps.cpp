/*
 * Drives the wizard step frames one at a time through their public widgets and callbacks, with no
 * wizard around them. Each test builds a step, installs the callbacks its owner would give it,
 * calls Initialize, then checks widget contents or simulates clicks and keys. Presets come from
 * files written into a TPresetFolder and data source types from a TFakeDatasourceTypeList.
 * Next-page requests are caught by recording what the step reports as selected at the moment it
 * asks to go on. The last test runs a real opener script to check how a help document path is
 * handed over.
 */
#include "FakeDatasourceTypes.h"
#include "Unit_WizardStepApplicationDataSourceFrame.h"
#include "Unit_WizardStepApplicationFrame.h"
#include "Unit_WizardStepDataSourceInformationFrame.h"
#include "Unit_WizardStepDataSourceTypeFrame.h"
#include "Unit_WizardStepSummaryFrame.h"
#include "WizardTestFolder.h"

#include "QtPrinters.h"
#include <QCommandLinkButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Collects the texts of a list in row order, so a whole list, filtered or not, can be compared
// with one QStringList.
QStringList Items(QListWidget* aList) {
    QStringList texts;
    for (int i = 0; i < aList->count(); ++i)
        texts << aList->item(i)->text();
    return texts;
}

// Renders the item's icon at 64 by 64 and reads the pixel at its centre, which is enough to tell
// the written red icon from the white square.
QColor IconCentre(QListWidgetItem* aItem) {
    return aItem->icon().pixmap(64, 64).toImage().pixelColor(32, 32);
}

// Shared setup for the application step tests; mNext gathers the application the step reports at
// each next request.
struct TApplicationStepFixture {
    TPresetFolder mFolder;
    std::unique_ptr<TWizardStepApplicationFrame> mStep;
    QStringList mNext;

    // Five presets: one with a lower-case first letter, two names differing only in case, a valid
    // red icon under the lower-case spelling, an icon file that is not a picture, and one preset
    // with no icon file at all.
    TApplicationStepFixture() {
        mFolder.Write(QStringLiteral("zoho demo.xml"), "<application/>");
        mFolder.Write(QStringLiteral("Acme CRM.xml"), "<application/>");
        mFolder.Write(QStringLiteral("acme crm.xml"), "<application/>");
        mFolder.WriteIcon(QStringLiteral("acme crm.png"), Qt::red);
        mFolder.Write(QStringLiteral("Broken icon.xml"), "<application/>");
        mFolder.Write(QStringLiteral("Broken icon.png"), "not a picture");
        mFolder.Write(QStringLiteral("helpdesk.xml"), "<application/>");
    }
    // The next callback reads SelectedApplication when the step asks to go on, so each entry of
    // mNext is the choice that triggered that request; an empty entry means no preset.
    void Make() {
        mStep = std::make_unique<TWizardStepApplicationFrame>(nullptr, mFolder.Path());
        mStep->SetOnCommandNext([this](QObject*, bool) { mNext << mStep->SelectedApplication(); });
        mStep->Initialize();
    }
};

TEST(WizardStepApplication, ListsPresetsSortedWithIconsAndFilters) {
    TApplicationStepFixture f;
    f.Make();
    QListWidget* list = f.mStep->ListView_Applications;
    // The six .xml files yield four entries: "Acme CRM.xml" and "acme crm.xml" count as one,
    // lower-case first letters are raised, and the entries come sorted.
    EXPECT_EQ(Items(list), (QStringList{"Acme CRM", "Broken icon", "Helpdesk", "Zoho demo"}));
    // The icon written as "acme crm.png" belongs to the merged entry even though its name differs
    // in case.
    EXPECT_EQ(IconCentre(list->item(0)), QColor(Qt::red));
    // A picture that cannot be read gives the white square.
    EXPECT_EQ(IconCentre(list->item(1)), QColor(Qt::white));
    // Helpdesk has no picture file at all and also gets the white square.
    EXPECT_EQ(IconCentre(list->item(2)), QColor(Qt::white));

    // The filter ignores surrounding spaces and case, and it leaves a current item, so Enter still
    // has something to choose.
    f.mStep->Edit_Search->setText(QStringLiteral("  DEMO "));
    EXPECT_EQ(Items(list), QStringList{"Zoho demo"});
    ASSERT_NE(list->currentItem(), nullptr);
    // A single letter matches anywhere in the name: "Broken icon" and "Zoho demo" contain an o,
    // the other two do not.
    f.mStep->Edit_Search->setText(QStringLiteral("o"));
    EXPECT_EQ(Items(list), (QStringList{"Broken icon", "Zoho demo"}));
    // Clearing the filter restores all four entries in their sorted order.
    f.mStep->Edit_Search->clear();
    EXPECT_EQ(Items(list).size(), 4);
    EXPECT_EQ(Items(list).first(), QStringLiteral("Acme CRM"));
}

TEST(WizardStepApplication, ChoosingAPresetOrTheCustomConfigurationGoesOn) {
    TApplicationStepFixture f;
    f.Make();
    // The step must have a real size and be shown so that item rectangles and the viewport exist
    // for the mouse clicks below; processEvents lets the layout settle.
    f.mStep->resize(758, 498);
    f.mStep->show();
    QListWidget* list = f.mStep->ListView_Applications;
    QApplication::processEvents();

    // A click on no item does nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(list->viewport()->width() - 3, list->viewport()->height() - 3));
    // The test relies on the point three pixels inside the viewport's bottom-right corner lying
    // outside every row.
    EXPECT_TRUE(f.mNext.isEmpty());

    // Index 2 is "Helpdesk" in the sorted list; a single click on its centre already asks to go
    // on.
    const QRect second = list->visualItemRect(list->item(2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    EXPECT_EQ(f.mNext, QStringList{QStringLiteral("Helpdesk")});

    // Only the release of Return is sent, and the test expects the item made current beforehand,
    // "Zoho demo", to be the one reported.
    list->setFocus();
    list->setCurrentItem(list->item(3));
    QTest::keyRelease(list, Qt::Key_Return);
    EXPECT_EQ(f.mNext.last(), QStringLiteral("Zoho demo"));

    // The custom button goes on without a preset, so the third next request reports an empty
    // application.
    f.mStep->Button_CustomApplication->click();
    EXPECT_EQ(f.mNext.size(), 3);
    EXPECT_EQ(f.mNext.last(), QString());
}

// A folder path that does not exist gives an empty list rather than a failure, and Return then has
// no current item to go on with.
TEST(WizardStepApplication, EnterInAnEmptyListDoesNothing) {
    TPresetFolder empty;
    TWizardStepApplicationFrame step(nullptr, empty.Path() + QStringLiteral("/missing"));
    int next = 0;
    step.SetOnCommandNext([&](QObject*, bool) { ++next; });
    step.Initialize();
    EXPECT_EQ(step.ListView_Applications->count(), 0);
    QTest::keyRelease(step.ListView_Applications, Qt::Key_Return);
    EXPECT_EQ(next, 0);
}

// The step asks its owner through callbacks for the data source count, each id and each
// description, and builds one command link per id. The help document name "demo.PDF" is expected
// to find "Demo.pdf" in the preset folder despite the case, and the full path is passed to the
// opener.
TEST(WizardStepApplicationDatasource, OneButtonPerDataSourceAndTheHelpDocument) {
    TPresetFolder folder;
    folder.Write(QStringLiteral("Demo.pdf"), "%PDF");
    QStringList opened;
    TWizardStepApplicationDataSourceFrame step(nullptr, folder.Path(), [&](const QString& aPath) {
        opened << aPath;
        return true;
    });
    const QStringList ids = {QStringLiteral("Cloud"), QStringLiteral("Local"), QStringLiteral("Server")};
    step.SetOnGetApplicationDatasourceCount([&](QObject*) { return int32_t(ids.size()); });
    step.SetOnGetApplicationDatasourceId(
        [&](QObject*, int32_t i) { return i >= 0 && i < ids.size() ? ids[i] : QString(); });
    step.SetOnGetApplicationDatasourceDescription(
        [](QObject*, const QString& aId) { return QStringLiteral("About ") + aId; });
    step.SetOnGetApplicationDatasourceHelpPdf([](QObject*) { return QStringLiteral("demo.PDF"); });
    QStringList next;
    // DatasourceId is read when the step asks to go on, so next holds the id that was clicked.
    step.SetOnCommandNext([&](QObject*, bool) { next << step.DatasourceId(); });
    step.Initialize();

    const QList<QCommandLinkButton*> buttons = step.Panel_Datasources->findChildren<QCommandLinkButton*>();
    ASSERT_EQ(buttons.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(buttons[i]->text(), ids[i]);
        EXPECT_EQ(buttons[i]->description(), QStringLiteral("About ") + ids[i]);
        // Buttons are 58 pixels high and stacked without gaps, so the third one sits at y 116.
        EXPECT_EQ(buttons[i]->height(), 58);
        EXPECT_EQ(buttons[i]->y(), 58 * i);
    }
    // Nothing is ready until a data source is chosen; clicking one both records it and asks to go
    // on.
    EXPECT_FALSE(step.ReadyToProceed());
    buttons[1]->click();
    EXPECT_EQ(next, QStringList{QStringLiteral("Local")});
    EXPECT_TRUE(step.ReadyToProceed());

    EXPECT_FALSE(step.Image_HelpPdf->isHidden());
    // The help icon is placed 22 pixels to the right of the header text's width.
    EXPECT_EQ(step.Image_HelpPdf->x(), step.GetPageHeaderWidth() + 22);
    step.Image_HelpPdfClick();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("/Demo.pdf")));
}

// With no document in the folder, the help icon stays hidden and the header starts as "Page".
TEST(WizardStepInformation, PresetTextsAndNoHelpIconWithoutADocument) {
    TPresetFolder folder;
    int opened = 0;
    TWizardStepDataSourceInformationFrame step(nullptr, folder.Path(),
                                               [&](const QString&) { return ++opened > 0; });
    step.Initialize();
    EXPECT_EQ(step.Label_Header->text(), QStringLiteral("Page"));
    EXPECT_TRUE(step.Image_HelpPdf->isHidden());
    step.SetPageHeader(QStringLiteral("Scripts only"));
    step.SetPageSubHeader(QStringLiteral("This application is linked through its scripts."));
    EXPECT_EQ(step.Label_Subheader->text(),
              QStringLiteral("This application is linked through its scripts."));
    // Even while hidden, the icon follows the width of the new header.
    EXPECT_EQ(step.Image_HelpPdf->x(), step.GetPageHeaderWidth() + 22);
    step.Image_HelpPdfClick();
    // The opener counts its calls, so 0 shows that the click was ignored without a document.
    EXPECT_EQ(opened, 0);
}

// The list as a table: which rows the step shows depends on the flags alone; the cloud flags (a type
// the tenant may not let the cloud read, one only the cloud reads, one read only here) never hide a row.
TEST(WizardStepDataSourceType, OffersBaseMethodsAsLinksAndTheRestByName) {
    using Row = TFakeDatasourceTypeList::TRow;
    // By the expected outcome, rows whose fourth field is true become links in their own order
    // ("Excel", then "Database"), rows whose sixth field is true ("old base", "legacy") appear
    // nowhere, and every other row fills the list in its own order, so two rows may share a
    // display name.
    const TFakeDatasourceTypeList types({
        Row{"excel", "Excel", "Use Excel", true, false},
        Row{"old base", "Old", "Use Old", true, false, true},
        Row{"exactonline simple", "Exact Online", "", false, false},
        Row{"ExactOnline", "Exact Online", "", false, true},
        Row{"legacy", "Legacy", "", false, true, true},
        Row{"cloud only", "Cloud only", "", false, false},
        Row{"local only", "Local only", "", false, false},
        Row{"adodb", "Database", "Use Database", true, false},
    });
    TWizardStepDataSourceTypeFrame step(nullptr, types);
    int stateChanges = 0;
    QStringList next;
    step.SetOnStateChanged([&](QObject*) { ++stateChanges; });
    step.SetOnCommandNext([&](QObject*, bool) { next << step.SelectedDatasourceType(); });
    step.Initialize();

    const QList<QCommandLinkButton*> links = step.Panel_BaseMethods->findChildren<QCommandLinkButton*>();
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[0]->text(), QStringLiteral("Excel"));
    EXPECT_EQ(links[0]->description(), QStringLiteral("Use Excel"));
    EXPECT_EQ(links[1]->text(), QStringLiteral("Database"));
    // Two links of 58 pixels each give the panel its 116.
    EXPECT_EQ(step.Panel_BaseMethods->height(), 116);
    QListWidget* list = step.ListBox_ApplicationSpecific;
    EXPECT_EQ(Items(list), (QStringList{"Exact Online", "Exact Online", "Cloud only", "Local only"}));
    EXPECT_FALSE(list->isHidden());
    // The list is shown because it has rows, but nothing is selected yet, so the step is not
    // ready.
    EXPECT_FALSE(step.ReadyToProceed());

    // Both types named "Exact Online" can be chosen.
    list->setCurrentRow(1);
    // Selection follows the row, not the text: row 1 gives the second "Exact Online" type.
    EXPECT_EQ(step.SelectedDatasourceType(), QStringLiteral("ExactOnline"));
    list->setCurrentRow(0);
    EXPECT_EQ(step.SelectedDatasourceType(), QStringLiteral("exactonline simple"));
    EXPECT_TRUE(step.ReadyToProceed());
    // Changing the selection notifies the owner through the state callback, but only a double
    // click asks to go on.
    EXPECT_GT(stateChanges, 0);
    EXPECT_TRUE(next.isEmpty());
    step.ListBox_ApplicationSpecificDblClick();
    EXPECT_EQ(next, QStringList{QStringLiteral("exactonline simple")});

    // After the selection is cleared, a click yields no type, and a double click then asks
    // nothing, so next keeps its single entry.
    list->clearSelection();
    step.ListBox_ApplicationSpecificClick();
    EXPECT_TRUE(step.SelectedDatasourceType().isEmpty());
    step.ListBox_ApplicationSpecificDblClick();
    EXPECT_EQ(next.size(), 1);

    // A link goes on directly with its own type, here "adodb".
    links[1]->click();
    EXPECT_EQ(next.last(), QStringLiteral("adodb"));
}

// With only link rows, the application list has nothing to show and stays hidden.
TEST(WizardStepDataSourceType, AnEmptyListStaysHidden) {
    const TFakeDatasourceTypeList types({{"excel", "Excel", "", true}});
    TWizardStepDataSourceTypeFrame step(nullptr, types);
    step.Initialize();
    EXPECT_TRUE(step.ListBox_ApplicationSpecific->isHidden());
}

// ScriptSummary renders each script as its name, a colon and a text chosen by the script type;
// ShowSummary lists those lines joined by newlines, beside the application and recognition texts.
TEST(WizardStepSummary, DescribesApplicationRecognitionAndScripts) {
    TWizardStepSummaryFrame step(nullptr);
    step.Initialize();
    // Builds a script record with aKeys empty keystrokes, since only their count reaches the
    // summary; every record gets the same web page, and only the web page type shows it.
    auto script = [](const char* aName, TVoxidra2014CommunicationReplicatorScriptTypeEnum aType,
                     const char* aPath, const char* aCaption, int aKeys) {
        TVoxidra2014CommunicationReplicatorScriptRecord s;
        s.Name = QString::fromUtf8(aName);
        s.ScriptType = aType;
        s.ApplicationExePath = QString::fromUtf8(aPath);
        s.ApplicationCaption = QString::fromUtf8(aCaption);
        s.WebPage = QStringLiteral("https://crm.example/$(Tel)");
        s.KeyStrokes.resize(size_t(aKeys));
        return s;
    };
    // Find-application text names whichever of path and caption is present; with neither, and for
    // both CSD types, only "Name: " remains. A keystroke count above zero is appended as "[+ n
    // keystrokes]", as for C with 1 and E with 3. The web page keeps its $(Tel) placeholder
    // unexpanded.
    const struct {
        TVoxidra2014CommunicationReplicatorScriptRecord mScript;
        const char* mLine;
    } cases[] = {
        {script("A", eVoxidra2014CommunicationReplicatorScriptTypeFindApplication, "/bin/crm", "CRM", 0),
         "A: Perform an action in application /bin/crm with caption CRM"},
        {script("B", eVoxidra2014CommunicationReplicatorScriptTypeFindApplication, "/bin/crm", "", 0),
         "B: Perform an action in application /bin/crm"},
        {script("C", eVoxidra2014CommunicationReplicatorScriptTypeFindApplication, "", "CRM", 1),
         "C: Perform an action in application with caption CRM [+ 1 keystrokes]"},
        {script("D", eVoxidra2014CommunicationReplicatorScriptTypeFindApplication, "", "", 0), "D: "},
        {script("E", eVoxidra2014CommunicationReplicatorScriptTypeOpenApplication, "/bin/app", "", 3),
         "E: Open application /bin/app [+ 3 keystrokes]"},
        {script("F", eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage, "", "", 0),
         "F: Open webpage https://crm.example/$(Tel)"},
        {script("G", eVoxidra2014CommunicationReplicatorScriptTypeCSD, "/x", "y", 0), "G: "},
        {script("H", eVoxidra2014CommunicationReplicatorScriptTypeServerCSD, "", "", 0), "H: "},
    };
    TVoxidra2014CommunicationReplicatorScriptArray scripts;
    QStringList lines;
    for (const auto& c : cases) {
        EXPECT_EQ(step.ScriptSummary(c.mScript), QString::fromUtf8(c.mLine));
        scripts.push_back(c.mScript);
        lines << QString::fromUtf8(c.mLine);
    }
    step.ShowSummary(QStringLiteral("Demo CRM"), QStringLiteral("Recognition from Demo"), scripts);
    EXPECT_EQ(step.Label_ApplicationValue->text(), QStringLiteral("Demo CRM"));
    EXPECT_EQ(step.Label_RecognitionValue->text(), QStringLiteral("Recognition from Demo"));
    EXPECT_EQ(step.Label_ScriptsValue->text(), lines.join(QLatin1Char('\n')));

    // With a translate callback installed, the fallback texts for an empty application name and an
    // empty script list pass through it, which the angle brackets show.
    step.SetOnTranslate(
        [](QObject*, const QString& aText) { return QStringLiteral("<") + aText + QStringLiteral(">"); });
    step.ShowSummary(QString(), QString(), {});
    EXPECT_EQ(step.Label_ApplicationValue->text(), QStringLiteral("<Custom application>"));
    EXPECT_EQ(step.Label_ScriptsValue->text(), QStringLiteral("<No scripts defined>"));
}

// DesktopHelpDocumentOpener(opener) gives a callable that starts the program with the document
// path. The script prints the argument count and each argument, so "1" followed by the full name
// shows the path arrived as a single argument despite the spaces, semicolon and $(...) in it.
TEST(WizardStepHelpDocument, TheOpenerGetsThePathAsItsOneArgument) {
    TPresetFolder folder;
    const QString record = folder.Path() + QStringLiteral("/arguments.txt");
    // The script writes to a .part file and renames it when done, so the polling loop below never
    // reads a half-written record.
    const QString opener = folder.Write(QStringLiteral("opener.sh"),
                                        "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + record.toUtf8() +
                                            ".part\"\n"
                                            "mv \"" +
                                            record.toUtf8() + ".part\" \"" + record.toUtf8() + "\"\n");
    QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString document = folder.Write(QStringLiteral("Help me; $(rm -rf x).pdf"), "%PDF");

    // The call may return before the program has run, so the loop waits up to 10 seconds for the
    // record to appear.
    ASSERT_TRUE(DesktopHelpDocumentOpener(opener)(document));
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(record) && waited.elapsed() < 10000)
        QThread::yieldCurrentThread();
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("1\n") + document + QStringLiteral("\n"));
    // A program that does not exist makes the opener report failure.
    EXPECT_FALSE(DesktopHelpDocumentOpener(folder.Path() + QStringLiteral("/no-such-opener"))(document));
}

} // namespace
