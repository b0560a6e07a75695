/*
 * Drives the configuration wizard and two of its steps on a real display, checks what each screen
 * shows and saves a PNG of it in the current folder for a person to inspect. SetUp builds a fake
 * type list from kTypes and a wizard over the shipped applications folder, with a fixed summary
 * text and a finish callback that accepts everything. Each test then calls CreateReplicator or
 * UpdateReplicator before Show, finds the visible step with Step<T>, and moves on by clicking or
 * by keys. The fields-step tests build that step alone, with sample rows and empty area and
 * country codes.
 */
#include "FakeDatasourceTypes.h"
#include "FinishWith.h"
#include "Unit_VoxidraConfiguration2014WizardForm.h"
#include "Unit_WizardStepApplicationDataSourceFrame.h"
#include "Unit_WizardStepApplicationFrame.h"
#include "Unit_WizardStepClientNotificationFrame.h"
#include "Unit_WizardStepDataSourceFieldsFrame.h"
#include "Unit_WizardStepDataSourceInformationFrame.h"
#include "Unit_WizardStepDataSourceTypeFrame.h"
#include "Unit_WizardStepScriptsFrame.h"
#include "Unit_WizardStepSummaryFrame.h"
#include "Unit_WizardSteps.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QCursor>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// One data-source type offered by the wizard. mBase marks a generic method; the others are
// application-specific.
struct TType {
    const char* mId;
    const char* mHeader;
    bool mBase;
};
// Three rows are base methods and five are not. The type step test counts these as 3 buttons and 5
// list rows.
const TType kTypes[] = {
    {"excel", "Excel", true},
    {"adodb", "ODBC / OLE DB", true},
    {"csv/text file", "Text file", true},
    {"hubspot simple", "HubSpot", false},
    {"freshdesk simple", "Freshdesk", false},
    {"exactonline simple", "Exact Online", false},
    {"ExactOnline", "Exact Online", false},
    {"Zendesk", "Zendesk", false},
};

// Each step these screens show, on a real display with the presets that ship with the program,
// saved into the build folder for a person to look at.
class WizardScreenshots : public ::testing::Test {
protected:
    void SetUp() override {
        // VOX_SOURCE_DIR is a macro given at build time; string literal joining makes the full
        // path to the shipped presets.
        const QString folder = QStringLiteral(VOX_SOURCE_DIR "/resources/applications");
        // Each row also gets a subheader built from its header, for example "Use Text file to gain
        // recognition".
        for (const TType& type : kTypes)
            mTypes.mRows.push_back(
                {QString::fromUtf8(type.mId), QString::fromUtf8(type.mHeader),
                 QStringLiteral("Use %1 to gain recognition").arg(QString::fromUtf8(type.mHeader)),
                 type.mBase});
        mWizard = std::make_unique<TVoxidraConfiguration2014WizardForm>(
            nullptr,
            std::make_unique<TWizardSteps>(
                folder, [](const QString&) { return true; }, mTypes, mScripts, CreateScriptWizardForm),
            folder);
        // Every data source gets the same summary text, so the summary screen does not depend on
        // real data.
        mWizard->SetOnGetDatasourceSummary([](QObject*, const QString&, const auto&) {
            return QStringLiteral("No recognition has been configured");
        });
        // mCommands is declared before mWizard, so it is destroyed after the wizard that holds
        // this pointer.
        mWizard->SetCommands(&mCommands);
    }

    void Show() {
        mWizard->show();
        // A failed ASSERT here returns only from Show; the calling test goes on with a window that
        // may not be exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mWizard.get()));
    }

    QImage Shoot(const char* aFile) {
        // Pending layout and paint events run first, so the image shows the current state of the
        // widgets.
        QApplication::processEvents();
        const QImage image = mWizard->grab().toImage();
        EXPECT_FALSE(image.isNull());
        // The image is saved relative to the working directory. EXPECT is used so a failed save
        // does not stop the test.
        EXPECT_TRUE(image.save(QDir::current().filePath(QString::fromLatin1(aFile))));
        return image;
    }

    template <typename T>
    T* Step() {
        // dynamic_cast returns null when the visible step is of another type, so each caller
        // asserts the result before use.
        return dynamic_cast<T*>(mWizard->VisibleStepFrame());
    }

    void ChoosePreset(const QString& aName) {
        auto* step = Step<TWizardStepApplicationFrame>();
        ASSERT_NE(step, nullptr);
        // The preset is found by its exact display text and must match a single row.
        const QList<QListWidgetItem*> items = step->ListView_Applications->findItems(aName, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << aName.toStdString();
        step->ListView_Applications->setCurrentItem(items.first());
        // The row is made current and then the step's click handler is called, which moves the
        // wizard to the next step.
        step->ListView_ApplicationsClick(items.first());
    }

    TFakeDatasourceTypeList mTypes;
    TFakeScriptCatalogue mScripts;
    // The finish callback accepts every command, so a test can reach the end of the wizard.
    TFinishWith mCommands{[](const auto&) { return true; }};
    std::unique_ptr<TVoxidraConfiguration2014WizardForm> mWizard;
};

TEST_F(WizardScreenshots, ApplicationStep) {
    mWizard->CreateReplicator();
    Show();
    auto* step = Step<TWizardStepApplicationFrame>();
    ASSERT_NE(step, nullptr);
    // Only presets from the shipped applications folder fill this list, so the count follows that
    // folder.
    EXPECT_EQ(step->ListView_Applications->count(), 3);
    // This step has no Next button; choosing a preset moves the wizard on.
    EXPECT_TRUE(mWizard->Button_Next->isHidden());
    const QImage image = Shoot("wizard-application.png");
    // The icon of the first preset is drawn (its blue), not the white square.
    const QRect first = step->ListView_Applications->visualItemRect(step->ListView_Applications->item(0));
    // The point lies 12 pixels above the centre of the first row, mapped from the list's viewport
    // to the wizard so it indexes the grabbed wizard image.
    const QPoint inIcon =
        step->ListView_Applications->viewport()->mapTo(mWizard.get(), first.center() - QPoint(0, 12));
    EXPECT_NE(image.pixelColor(inIcon), QColor(Qt::white));
}

TEST_F(WizardScreenshots, PresetDataSourceStep) {
    mWizard->CreateReplicator();
    Show();
    ChoosePreset(QStringLiteral("Harbour Helpdesk"));
    auto* step = Step<TWizardStepApplicationDataSourceFrame>();
    ASSERT_NE(step, nullptr);
    // This preset offers two data sources, each drawn as a command-link button.
    EXPECT_EQ(step->Panel_Datasources->findChildren<QCommandLinkButton*>().size(), 2);
    EXPECT_FALSE(step->Image_HelpPdf->isHidden());
    Shoot("wizard-applicationdatasource.png");
}

// Tab stopped on a preset's data sources and Enter chose one, but nothing showed which had the focus.
TEST_F(WizardScreenshots, APresetsDataSourcesShowTheKeyboardFocus) {
    // The pointer over a button would draw it lit, whatever has the focus.
    QCursor::setPos(0, 0);
    // The pointer was first moved to the screen corner, so no button is drawn as hovered in the
    // images.
    mWizard->CreateReplicator();
    Show();
    // The window must be active, or focus does not land on a widget and no focus is drawn.
    mWizard->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mWizard.get()));
    auto* application = Step<TWizardStepApplicationFrame>();
    ASSERT_NE(application, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), application->ListView_Applications);
    // Typing the name moves the list's current row by the list's keyboard search; Return then
    // chooses that preset as a click would.
    QTest::keyClicks(application->ListView_Applications, QStringLiteral("Harbour"));
    QTest::keyClick(application->ListView_Applications, Qt::Key_Return);
    auto* step = Step<TWizardStepApplicationDataSourceFrame>();
    ASSERT_NE(step, nullptr);
    const QList<QCommandLinkButton*> buttons = step->Panel_Datasources->findChildren<QCommandLinkButton*>();
    ASSERT_EQ(buttons.size(), 2);
    ASSERT_EQ(QApplication::focusWidget(), buttons[0]) << "the step starts on its first choice";
    QApplication::processEvents();
    // Each button is grabbed before the focus moves, so after Tab both can be compared with their
    // own earlier image.
    const QImage firstFocused = buttons[0]->grab().toImage();
    const QImage secondPlain = buttons[1]->grab().toImage();
    Shoot("wizard-focus-preset-datasource.png");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), buttons[1]);
    QApplication::processEvents();
    // QImage != compares the pixels, so any visible change in either button passes.
    EXPECT_TRUE(buttons[0]->grab().toImage() != firstFocused) << "the focus showed nowhere";
    EXPECT_TRUE(buttons[1]->grab().toImage() != secondPlain) << "the focus showed nowhere";
}

TEST_F(WizardScreenshots, InformationAndSummarySteps) {
    mWizard->CreateReplicator();
    Show();
    ChoosePreset(QStringLiteral("Quayside Phone Book"));
    auto* step = Step<TWizardStepDataSourceInformationFrame>();
    ASSERT_NE(step, nullptr);
    // The header is built from the chosen preset's name.
    EXPECT_EQ(step->Label_Header->text(), QStringLiteral("Quayside Phone Book recognises callers itself"));
    EXPECT_FALSE(step->Label_Subheader->text().isEmpty());
    Shoot("wizard-datasourceinformation.png");

    // From the information step Next leads to the scripts step, and Skip from there leads to the
    // summary, where Next reads "Finish".
    mWizard->Button_Next->click();
    auto* scripts = Step<TWizardStepScriptsFrame>();
    ASSERT_NE(scripts, nullptr);
    EXPECT_FALSE(scripts->Button_Skip->isHidden());
    Shoot("wizard-scripts.png");
    scripts->Button_Skip->click();
    auto* summary = Step<TWizardStepSummaryFrame>();
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(mWizard->Button_Next->text(), QStringLiteral("Finish"));
    EXPECT_EQ(summary->Label_ApplicationValue->text(), QStringLiteral("Quayside Phone Book"));
    Shoot("wizard-summary.png");
}

TEST_F(WizardScreenshots, DataSourceTypeStep) {
    mWizard->CreateReplicator();
    Show();
    // The custom button skips the presets and opens the type step.
    Step<TWizardStepApplicationFrame>()->Button_CustomApplication->click();
    auto* step = Step<TWizardStepDataSourceTypeFrame>();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->Panel_BaseMethods->findChildren<QCommandLinkButton*>().size(), 3);
    EXPECT_EQ(step->ListBox_ApplicationSpecific->count(), 5);
    // Next stays disabled until a type is chosen; choosing the first application-specific row
    // enables it.
    EXPECT_FALSE(mWizard->Button_Next->isEnabled());
    step->ListBox_ApplicationSpecific->setCurrentRow(0);
    EXPECT_TRUE(mWizard->Button_Next->isEnabled());
    Shoot("wizard-datasourcetype.png");
}

// National numbers, before the options step has a country code, show as the source has them.
TEST_F(WizardScreenshots, FieldsStepWithNationalNumbers) {
    // Builds a field record whose identifier is its label in lower case.
    auto field = [](const char* aLabel, const char* aType) {
        TVoxidra2014CommunicationReplicatorDatasourceFieldRecord record;
        record.FieldLabel = QString::fromUtf8(aLabel);
        record.Identifier = record.FieldLabel.toLower();
        record.FieldType = QString::fromUtf8(aType);
        return record;
    };
    // Phone samples in several national and international forms. The two callbacks below return
    // empty codes, so the step knows no country code when it shows them.
    TWizardStepDataSourceFieldsFrame step(
        nullptr, {field("Phone", "Phone number"), field("Name", "Name"), field("City", "City")},
        {{QStringLiteral("0201234567"), QStringLiteral("Jan de Vries"), QStringLiteral("Amsterdam")},
         {QStringLiteral("+31 10 7654321"), QStringLiteral("Els Bakker"), QStringLiteral("Rotterdam")},
         {QStringLiteral("(070) 555 1234"), QStringLiteral("Piet Smit"), QStringLiteral("Den Haag")},
         {QStringLiteral("06-12345678"), QStringLiteral("Anna Jansen"), QStringLiteral("Utrecht")},
         {QStringLiteral("0031 40 1112223"), QStringLiteral("Kees Mulder"), QStringLiteral("Eindhoven")}},
        QStringLiteral("excel"));
    step.SetOnGetAreaCode([](QObject*) { return QString(); });
    step.SetOnGetCountryCode([](QObject*) { return QString(); });
    step.Initialize();
    // A fixed size keeps the saved images comparable between runs.
    step.resize(758, 498);
    step.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&step));
    step.InitializeFocus();
    QApplication::processEvents();
    QStringList phones;
    for (int i = 0; i < step.PreviewList(0)->count(); ++i)
        phones << step.PreviewList(0)->item(i)->text();
    // Each phone sample must show as text, never as an empty row.
    EXPECT_FALSE(phones.contains(QString())) << phones.join(u',').toStdString();
    EXPECT_TRUE(
        step.grab().toImage().save(QDir::current().filePath(QStringLiteral("wizard-fields-national.png"))));
}

// A sample value with a line break ("Street\nPostcode City", a note) was drawn as two lines and pushed
// every later value of its column one row down against its neighbours: the user mapped the fields
// against the wrong sample row. Row n stands at the same height in every column.
TEST_F(WizardScreenshots, FieldsStepKeepsEachSampleRowAtOneHeightAcrossColumns) {
    auto field = [](const char* aLabel, const char* aType) {
        TVoxidra2014CommunicationReplicatorDatasourceFieldRecord record;
        record.FieldLabel = QString::fromUtf8(aLabel);
        record.Identifier = record.FieldLabel.toLower();
        record.FieldType = QString::fromUtf8(aType);
        return record;
    };
    // The samples hold line breaks as "\n", "\r\n" and "\r", the Unicode line separator, a
    // trailing newline and an empty value.
    TWizardStepDataSourceFieldsFrame step(
        nullptr, {field("Name", "Name"), field("Address", "Address"), field("Note", "Custom field")},
        {{QStringLiteral("Jan de Vries"), QStringLiteral("Street 1\n1011 AB Amsterdam"), QStringLiteral("")},
         {QStringLiteral("Els Bakker"), QStringLiteral("Lane 2"),
          QStringLiteral("Call after 5\r\nnot on Fridays\n")},
         {QStringLiteral("Piet Smit"), QStringLiteral("Road 3\r3011 CD Rotterdam"), QStringLiteral("VIP")},
         {QStringLiteral("Anna Jansen"), QStringLiteral("Square 4"), QStringLiteral("a\u2028b")}},
        QStringLiteral("excel"));
    step.SetOnGetAreaCode([](QObject*) { return QString(); });
    step.SetOnGetCountryCode([](QObject*) { return QString(); });
    step.Initialize();
    step.resize(758, 498);
    step.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&step));
    step.InitializeFocus();
    QApplication::processEvents();
    // Column 0 holds no breaks and serves as the reference for the row positions.
    const QListWidget* first = step.PreviewList(0);
    ASSERT_EQ(first->count(), 4);
    for (int column = 1; column < 3; ++column) {
        const QListWidget* list = step.PreviewList(column);
        ASSERT_EQ(list->count(), first->count());
        for (int row = 0; row < first->count(); ++row) {
            const QRect there = list->visualItemRect(list->item(row));
            const QRect here = first->visualItemRect(first->item(row));
            // Each list has its own viewport, so both positions are mapped into the step's
            // coordinates before they are compared.
            EXPECT_EQ(list->viewport()->mapTo(&step, there.topLeft()).y(),
                      first->viewport()->mapTo(&step, here.topLeft()).y())
                << "row " << row << " of column " << column;
            EXPECT_EQ(there.height(), here.height()) << "row " << row << " of column " << column;
        }
    }
    // The break is shown, on the value's one line.
    const QString address = step.PreviewList(1)->item(0)->text();
    // The two parts of the first address stay in order on a single line.
    EXPECT_TRUE(address.startsWith(QStringLiteral("Street 1")) &&
                address.endsWith(QStringLiteral("1011 AB Amsterdam")))
        << address.toStdString();
    EXPECT_FALSE(address.contains(QLatin1Char('\n')));
    EXPECT_TRUE(step.grab().toImage().save(
        QDir::current().filePath(QStringLiteral("wizard-fields-two-line-values.png"))));
}

// A template longer than the box: the scroll bar shows, and the first line can be seen again.
TEST_F(WizardScreenshots, NotificationStepWithALongTemplate) {
    TVoxidra2014CommunicationEventReplicatorInfoRecord record;
    // The record gets its defaults first; the fields below then override them.
    InitEventReplicatorInfoRecord(record);
    record.ReplicatorId = QStringLiteral("R1");
    record.DatasourceType = QStringLiteral("excel");
    TVoxidra2014CommunicationReplicatorDatasourceFieldRecord name;
    name.FieldLabel = QStringLiteral("Name");
    name.FieldType = QStringLiteral("Name");
    record.DatasourceFields = {name};
    record.NotificationTemplate.Header = QStringLiteral("Call from $(Name)");
    // Six body lines, enough for the box to need a scroll bar at the wizard's size.
    record.NotificationTemplate.Body = {
        QStringLiteral("First line: $(Name)"), QStringLiteral("Second line"),
        QStringLiteral("Third line"),          QStringLiteral("Fourth line"),
        QStringLiteral("Fifth line"),          QStringLiteral("Number: #(Caller number)")};
    // Updating the notification part of an existing record makes the notification step the visible
    // one, as the lookup below checks.
    mWizard->UpdateReplicator(record, eVoxidra2014CommunicationCommandReplicatorInfoUpdateClientNotification);
    Show();
    auto* step = Step<TWizardStepClientNotificationFrame>();
    ASSERT_NE(step, nullptr);
    QTextEdit* body = step->RichEdit_NotificationTemplate;
    // It opens at its first line, whole; the lines the note under the balloon does not allow are marked.
    QApplication::processEvents();
    EXPECT_EQ(body->verticalScrollBar()->value(), 0);
    // The text block under a point near the top-left corner is block 0, so the first line is at
    // the top and not scrolled away.
    EXPECT_EQ(body->cursorForPosition(QPoint(2, 2)).blockNumber(), 0);
    EXPECT_EQ(body->extraSelections().size(), 2);
    Shoot("wizard-notification-long-opened.png");
    body->setFocus();
    // Moving the cursor to the end makes the box scroll, so the bar shows and its value rises
    // above 0.
    body->moveCursor(QTextCursor::End);
    QApplication::processEvents();
    EXPECT_TRUE(body->verticalScrollBar()->isVisible());
    EXPECT_GT(body->verticalScrollBar()->value(), 0);
    Shoot("wizard-notification-long-end.png");
    // Scrolling back to 0 must bring the first line into view again.
    body->verticalScrollBar()->setValue(0);
    EXPECT_EQ(body->cursorForPosition(QPoint(2, 2)).blockNumber(), 0);
    Shoot("wizard-notification-long-top.png");
}

} // namespace
