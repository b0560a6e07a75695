/*
 * Runs the script wizard. The type page comes first, then a page for the chosen kind, then a
 * keystroke page after a find-application or start-application page. All pages sit in one grid
 * cell of a scrolling panel, and only the one at mVisibleStep is shown. mScriptRecord is the
 * working record: each page is given it when added, Next copies a page's values back into it, and
 * Finish takes the last page's values, stamps the time and accepts. Choosing another type replaces
 * the record and deletes the later pages, so Next builds them again for the new kind. Closing
 * compares what the pages hold with the record as opened and asks before anything is thrown away.
 */
#include "Unit_VoxidraConfiguration2014ScriptWizardForm.h"

#include "Unit_WindowPlacement.h"
#include "Unit_WizardStepScriptCSDParamsFrame.h"
#include "Unit_WizardStepScriptFindApplicationFrame.h"
#include "Unit_WizardStepScriptKeystrokesFrame.h"
#include "Unit_WizardStepScriptOpenApplicationFrame.h"
#include "Unit_WizardStepScriptOpenWebpageFrame.h"
#include "Unit_WizardStepScriptTypeFrame.h"

#include "cloudapi/Unit_ScriptXmlFile.h"
#include "records/Unit_DateTimeValue.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// This dynamic property on Button_Next holds its role; RefreshButtons writes it and
// Button_NextClick reads it to choose between Next and Finish.
const char* const kTagProperty = "Tag";
// The margin, in pixels, kept between a control that gets the focus and the edge of the scroll
// area's view.
constexpr int kFocusMargin = 10;
// This sub-type makes a web-page record take the macro-parameters page instead of the web-page
// page.
constexpr auto kStaticWithCSDParams = "StaticWithCSDParams";

using TScriptKind = TVoxidra2014CommunicationReplicatorScriptTypeEnum;

bool IsMacroKind(TScriptKind aKind) {
    // These are the two kinds for which GetScriptRecord sets IncludeCallFields.
    return aKind == eVoxidra2014CommunicationReplicatorScriptTypeServerCSD ||
           aKind == eVoxidra2014CommunicationReplicatorScriptTypeCSD;
}

bool WithMacroParameters(const TVoxidra2014CommunicationReplicatorScriptRecord& aRecord) {
    // Decides which of the two pages AddPageForRecordKind builds for the web-page and macro
    // branch.
    return IsMacroKind(aRecord.ScriptType) ||
           (aRecord.ScriptType == eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage &&
            aRecord.ScriptSubType == QLatin1String(kStaticWithCSDParams));
}

// The values a find-application, start-application or web-page page edits, into aRecord.
void CopyPageValues(const TWizardStepScriptFrame& aPage,
                    TVoxidra2014CommunicationReplicatorScriptRecord& aRecord) {
    // Copies only the three common fields and those of the page's own kind, so a page never
    // overwrites keystrokes or macro parameters that it does not show. A page of any other step
    // type copies just the common three.
    const TVoxidra2014CommunicationReplicatorScriptRecord values = aPage.GetScriptRecord();
    aRecord.Name = values.Name;
    aRecord.Enabled = values.Enabled;
    aRecord.AutoExecute = values.AutoExecute;
    switch (aPage.GetStepType()) {
    case eVoxidra2014ConfigurationStepScriptFindApplication:
        aRecord.ApplicationExePath = values.ApplicationExePath;
        aRecord.ApplicationStartWhenNotActive = values.ApplicationStartWhenNotActive;
        aRecord.ApplicationCaption = values.ApplicationCaption;
        break;
    case eVoxidra2014ConfigurationStepScriptOpenApplication:
        aRecord.ApplicationExePath = values.ApplicationExePath;
        aRecord.ApplicationArguments = values.ApplicationArguments;
        break;
    case eVoxidra2014ConfigurationStepScriptOpenWebpage:
        aRecord.WebPage = values.WebPage;
        break;
    default:
        break;
    }
}

} // namespace

QString ResolveFieldTypeTokens(const QString& aText,
                               const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields) {
    // Each %(T) token becomes $(L), where L is the label of a field whose FieldType is T, matched
    // case-insensitively; leftover tokens of known types are then removed. Example: with a field
    // of type T labelled L, "x %(T)" becomes "x $(L)".
    QString text = aText;
    // Text without "%(" has no token, so it comes back unchanged without scanning the fields.
    if (!text.contains(QLatin1String("%(")))
        return text;
    // When two fields share a type, the first field's label wins, because its replace leaves no
    // token for the second.
    for (const auto& field : aFields)
        text.replace(QStringLiteral("%(") + field.FieldType + u')',
                     QStringLiteral("$(") + field.FieldLabel + u')', Qt::CaseInsensitive);
    // Tokens of known types that are still left have no field in this data source and are removed;
    // tokens of unknown types stay as written.
    for (int type = 0; type < kDatasourceFieldTypeCount; ++type)
        text.remove(QStringLiteral("%(") +
                        DatasourceFieldTypeCaption(
                            static_cast<TVoxidra2014CommunicationDatasourceFieldTypeEnum>(type)) +
                        u')',
                    Qt::CaseInsensitive);
    return text;
}

TVoxidraConfiguration2014ScriptWizardForm::TVoxidraConfiguration2014ScriptWizardForm(
    QWidget* aOwner, TScriptWizardOptions aOptions)
    : QDialog(aOwner)
    , mOptions(std::move(aOptions)) {
    // The default folder is filled in here, before any page can be given the folder.
    if (mOptions.mScriptsFolder.isEmpty())
        mOptions.mScriptsFolder = DefaultScriptsFolder();
    // Gives the record its initial values even before a Create or Update call fills it.
    InitReplicatorScriptRecord(mScriptRecord);
    setObjectName(QStringLiteral("ScriptWizardForm"));
    setWindowTitle(QStringLiteral("Application pop-up installation"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Segoe UI")));
    resize(kWidth, kHeight);
    setMinimumSize(kMinimumWidth, kMinimumHeight);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ScrollBox_Main = new QScrollArea(this);
    ScrollBox_Main->setObjectName(QStringLiteral("ScrollBox_Main"));
    ScrollBox_Main->setFrameShape(QFrame::NoFrame);
    // Only the pages' own controls take the focus; the scroll bars follow it.
    ScrollBox_Main->setFocusPolicy(Qt::NoFocus);
    // With a resizable widget the panel grows with the window; below its minimum size it scrolls
    // instead.
    ScrollBox_Main->setWidgetResizable(true);
    Panel_Main = new QWidget;
    Panel_Main->setObjectName(QStringLiteral("Panel_Main"));
    Panel_Main->setAutoFillBackground(true);
    QPalette white = Panel_Main->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel_Main->setPalette(white);
    // The viewport gets the same white palette, so no other colour shows around the panel.
    ScrollBox_Main->viewport()->setPalette(white);
    // A page is laid out for the design's size: below it the page scrolls rather than cut.
    Panel_Main->setMinimumSize(kWidth, kHeight - kBottomHeight);
    // Every page is added to cell 0,0 of this grid, so the pages overlap and visibility alone
    // decides which one is seen.
    auto* pages = new QGridLayout(Panel_Main);
    pages->setContentsMargins(0, 0, 0, 0);
    ScrollBox_Main->setWidget(Panel_Main);
    layout->addWidget(ScrollBox_Main, 0, 0);
    // A control that takes the focus out of view is scrolled into it, however the focus came there.
    mFocusInView.Follow(ScrollBox_Main, kFocusMargin);

    Panel_Bottom = new QWidget(this);
    Panel_Bottom->setObjectName(QStringLiteral("Panel_Bottom"));
    Panel_Bottom->setFixedHeight(kBottomHeight);
    layout->addWidget(Panel_Bottom, 1, 0);
    // Each button starts at a top of 11 and a size of 75 by 23; the bottom layout built below
    // takes over its position.
    const auto addButton = [this](const char* aName, const char* aCaption, int aLeft) {
        auto* button = new QPushButton(QString::fromLatin1(aCaption), Panel_Bottom);
        button->setObjectName(QString::fromLatin1(aName));
        button->setGeometry(aLeft, 11, 75, 23);
        return button;
    };
    Button_TestScript = addButton("Button_TestScript", "Test script", 12);
    // The test button is sized to its text, but no narrower than 75 pixels and always 23 high.
    Button_TestScript->adjustSize();
    Button_TestScript->resize(std::max(75, Button_TestScript->width()), 23);
    Label_TestScriptResult = new QLabel(Panel_Bottom);
    Label_TestScriptResult->setObjectName(QStringLiteral("Label_TestScriptResult"));
    // This first position puts the label 9 pixels right of the test button; the layout then
    // manages it.
    Label_TestScriptResult->setGeometry(Button_TestScript->geometry().right() + 9, 15, 380, 17);
    Button_Back = addButton("Button_Back", "Back", 509);
    Button_Next = addButton("Button_Next", "Next", 590);
    Button_Next->setDefault(true);
    // The Next button starts in the Next role; RefreshButtons changes the role to match each page.
    Button_Next->setProperty(kTagProperty, int(eScriptWizardNextRoleNext));
    Button_Cancel = addButton("Button_Cancel", "Cancel", 671);
    // Keep the buttons at the right edge as the window grows.
    auto* bottomLayout = new QHBoxLayout(Panel_Bottom);
    bottomLayout->setContentsMargins(12, 11, 12, 9);
    bottomLayout->setSpacing(0);
    bottomLayout->addWidget(Button_TestScript);
    bottomLayout->addSpacing(9);
    // The label's stretch of 1 takes all the spare width, which pushes Back, Next and Cancel to
    // the right edge.
    bottomLayout->addWidget(Label_TestScriptResult, 1);
    bottomLayout->addWidget(Button_Back);
    bottomLayout->addSpacing(6);
    bottomLayout->addWidget(Button_Next);
    bottomLayout->addSpacing(6);
    bottomLayout->addWidget(Button_Cancel);
    for (QPushButton* button : {Button_Back, Button_Next, Button_Cancel})
        button->setFixedSize(75, 23);
    // These stay hidden until RefreshButtons shows them for the page on view; Cancel is always
    // shown.
    Button_TestScript->hide();
    Button_Back->hide();
    Button_Next->hide();

    connect(Button_Next, &QPushButton::clicked, this, [this] { Button_NextClick(); });
    connect(Button_Back, &QPushButton::clicked, this, [this] { Button_BackClick(); });
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    connect(Button_TestScript, &QPushButton::clicked, this, [this] { Button_TestScriptClick(); });

    // The editing keys of the keystroke page work wherever the focus is in the window.
    qApp->installEventFilter(this);

    // Placed for its screen's free area each time it is shown, no larger than that area.
    new TScreenPlacement(this, QSize(kWidth, kHeight), QSize(kMinimumWidth, kMinimumHeight),
                         ScrollBox_Main->verticalScrollBar()->sizeHint().width(), true);
}

TVoxidraConfiguration2014ScriptWizardForm::~TVoxidraConfiguration2014ScriptWizardForm() {
    // Removes the application-wide filter that the constructor installed.
    qApp->removeEventFilter(this);
}

void TVoxidraConfiguration2014ScriptWizardForm::SetAlwaysNext(bool aAlwaysNext) {
    // With this set the button keeps the caption Next even where it finishes; its role still
    // follows the page.
    mAlwaysNext = aAlwaysNext;
    RefreshButtons();
}

void TVoxidraConfiguration2014ScriptWizardForm::ApplyStaticLanguage() {
    // RefreshButtons runs last because the caption of Next depends on the page on view and is
    // translated there.
    setWindowTitle(Translate(QStringLiteral("Application pop-up installation")));
    Button_Back->setText(Translate(QStringLiteral("Back")));
    Button_Cancel->setText(Translate(QStringLiteral("Cancel")));
    Button_Next->setText(Translate(QStringLiteral("Next")));
    // "Test script" stays as it is in every language, as in the Windows version.
    RefreshButtons();
}

// ---------------------------------------------------------------------------------------------------
// Entry operations

int TVoxidraConfiguration2014ScriptWizardForm::CreateScript() {
    // Starts a new script with no data-source fields and no settings.
    PrepareCreateScript({}, {});
    return RunModal();
}

int TVoxidraConfiguration2014ScriptWizardForm::CreateScript(
    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields,
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aDatasourceSettings) {
    PrepareCreateScript(aDatasourceFields, aDatasourceSettings);
    return RunModal();
}

int TVoxidraConfiguration2014ScriptWizardForm::UpdateScript(
    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields,
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aDatasourceSettings,
    const TVoxidra2014CommunicationReplicatorScriptRecord& aScriptRecord, bool aSkipToKeys) {
    // Prepares the pages and then runs the dialog; the return value is the dialog's result.
    PrepareUpdateScript(aDatasourceFields, aDatasourceSettings, aScriptRecord, aSkipToKeys);
    return RunModal();
}

void TVoxidraConfiguration2014ScriptWizardForm::ResetPages() {
    // Pages are parented to Panel_Main but owned through mStepFrames, so they are deleted here one
    // by one.
    for (TWizardStepScriptFrame* page : mStepFrames)
        delete page;
    mStepFrames.clear();
    mVisibleStep = 0;
}

void TVoxidraConfiguration2014ScriptWizardForm::PrepareCreateScript(
    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields,
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aDatasourceSettings) {
    ResetPages();
    mDatasourceFields = aDatasourceFields;
    mDatasourceSettings = aDatasourceSettings;
    InitReplicatorScriptRecord(mScriptRecord);
    mStoredRecord.reset();
    // A new script shows only the type page; each further page is added when Next is pressed.
    AddStepFrame(new TWizardStepScriptTypeFrame(nullptr, mScripts, mDatasourceFields));
    ShowVisibleStep();
}

void TVoxidraConfiguration2014ScriptWizardForm::PrepareUpdateScript(
    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields,
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aDatasourceSettings,
    const TVoxidra2014CommunicationReplicatorScriptRecord& aScriptRecord, bool aSkipToKeys) {
    ResetPages();
    mDatasourceFields = aDatasourceFields;
    mDatasourceSettings = aDatasourceSettings;
    mScriptRecord = aScriptRecord;
    // mStoredRecord keeps the record as opened, which CanClose compares against; for a new script
    // it stays empty.
    mStoredRecord = aScriptRecord;
    // With aSkipToKeys the wizard opens straight on the keystroke page and adds no page for the
    // record's own kind.
    if (aSkipToKeys)
        AddKeystrokesPage();
    else
        AddPageForRecordKind();
    // A stored script of no known kind still opens: on the type page, where another kind can be chosen.
    if (mStepFrames.empty())
        AddStepFrame(new TWizardStepScriptTypeFrame(nullptr, mScripts, mDatasourceFields));
    // Goes to the first page, whichever page was added.
    mVisibleStep = 0;
    ShowVisibleStep();
}

int TVoxidraConfiguration2014ScriptWizardForm::RunModal() {
    // When an OnShown handler is set, the window is shown without its own event loop, and the
    // handler's result takes the place of exec's.
    if (mShownEvent) {
        show();
        const int result = mShownEvent(*this);
        hide();
        return result;
    }
    return exec();
}

TVoxidra2014CommunicationReplicatorScriptRecord
TVoxidraConfiguration2014ScriptWizardForm::GetScriptRecord() const {
    TVoxidra2014CommunicationReplicatorScriptRecord record = mScriptRecord;
    // IncludeCallFields is worked out from the kind on every read; mScriptRecord itself is not
    // changed.
    record.IncludeCallFields = IsMacroKind(record.ScriptType);
    return record;
}

TWizardStepScriptFrame* TVoxidraConfiguration2014ScriptWizardForm::VisibleStepFrame() const {
    // Gives null when the index is out of range, for example when there are no pages.
    return mVisibleStep >= 0 && mVisibleStep < static_cast<int>(mStepFrames.size())
               ? mStepFrames[static_cast<size_t>(mVisibleStep)]
               : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Pages

void TVoxidraConfiguration2014ScriptWizardForm::AddStepFrame(TWizardStepScriptFrame* aPage) {
    // The page is owned from here on: ResetPages or DropPagesAfterVisible deletes it. Its
    // callbacks are routed to this form.
    mStepFrames.push_back(aPage);
    aPage->setParent(Panel_Main);
    static_cast<QGridLayout*>(Panel_Main->layout())->addWidget(aPage, 0, 0);
    aPage->SetOnCommandNext([this](QObject*, bool) { Next(); });
    aPage->SetOnGetCurrentLanguageId([this](QObject*) { return GetCurrentLanguageId(); });
    aPage->SetOnTranslate([this](QObject*, const QString& aText) { return Translate(aText); });
    aPage->SetOnStateChanged([this](QObject*) { RefreshButtons(); });
    aPage->SetScriptsFolder(mOptions.mScriptsFolder);
    // Lowering the page keeps it beneath any earlier widgets in the same cell until
    // ShowVisibleStep decides what is seen.
    aPage->lower();
    // The record first, so that what Initialize selects or focuses is already there.
    if (aPage->GetStepType() != eVoxidra2014ConfigurationStepScriptType)
        aPage->SetScriptRecord(mScriptRecord);
    // Initialize runs while the page is hidden; ShowVisibleStep later shows it and gives it the
    // focus.
    aPage->Initialize();
    aPage->setVisible(false);
}

void TVoxidraConfiguration2014ScriptWizardForm::DropPagesAfterVisible() {
    // Deletes pages from the back until the visible page is the last one. Example: with three
    // pages and mVisibleStep 0, two pages are deleted.
    while (static_cast<int>(mStepFrames.size()) > mVisibleStep + 1) {
        delete mStepFrames.back();
        mStepFrames.pop_back();
    }
}

void TVoxidraConfiguration2014ScriptWizardForm::AddPageForRecordKind() {
    // A record of kind None adds nothing, which makes PrepareUpdateScript fall back to the type
    // page.
    switch (mScriptRecord.ScriptType) {
    case eVoxidra2014CommunicationReplicatorScriptTypeFindApplication:
        AddStepFrame(new TWizardStepScriptFindApplicationFrame(nullptr, mDatasourceFields));
        break;
    case eVoxidra2014CommunicationReplicatorScriptTypeOpenApplication:
        AddStepFrame(
            new TWizardStepScriptOpenApplicationFrame(nullptr, mDatasourceFields, mOptions.mDefaultProgram));
        break;
    case eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage:
    case eVoxidra2014CommunicationReplicatorScriptTypeServerCSD:
    case eVoxidra2014CommunicationReplicatorScriptTypeCSD:
        // The two macro kinds always take the parameters page; a web page takes it only with the
        // StaticWithCSDParams sub-type, and otherwise takes the web-page page.
        if (WithMacroParameters(mScriptRecord))
            AddStepFrame(
                new TWizardStepScriptCSDParamsFrame(nullptr, mDatasourceSettings, mDatasourceFields));
        else
            AddStepFrame(new TWizardStepScriptOpenWebpageFrame(nullptr, mDatasourceFields,
                                                               mOptions.mWebSearchAddress));
        break;
    case eVoxidra2014CommunicationReplicatorScriptTypeNone:
        break;
    }
}

void TVoxidraConfiguration2014ScriptWizardForm::AddKeystrokesPage() {
    // The new page is given mScriptRecord through AddStepFrame, so it starts from the values
    // already written into the record.
    AddStepFrame(new TWizardStepScriptKeystrokesFrame(nullptr, mDatasourceFields));
}

void TVoxidraConfiguration2014ScriptWizardForm::ShowVisibleStep() {
    // Hides every page except the one at mVisibleStep.
    for (size_t i = 0; i < mStepFrames.size(); ++i)
        mStepFrames[i]->setVisible(static_cast<int>(i) == mVisibleStep);
    // The focus is set only after the page is visible, since a hidden widget cannot take it.
    if (TWizardStepScriptFrame* page = VisibleStepFrame())
        page->InitializeFocus();
    RefreshButtons();
}

void TVoxidraConfiguration2014ScriptWizardForm::RefreshButtons() {
    TWizardStepScriptFrame* page = VisibleStepFrame();
    // With no page there is nothing the buttons could refer to, so they are left as they are.
    if (!page)
        return;
    const TVoxidra2014ConfigurationStepEnum kind = page->GetStepType();
    const bool typePage = kind == eVoxidra2014ConfigurationStepScriptType;
    // Back is shown from the second page on.
    Button_Back->setVisible(mVisibleStep > 0);
    Button_TestScript->setVisible(!typePage);
    // The type page moves on by itself.
    Button_Next->setVisible(!typePage);
    // Next is enabled only while the page says it can move on.
    Button_Next->setEnabled(page->ReadyToProceed());
    // These are the pages with nothing after them. The keystroke, macro-parameters and web-page
    // pages always finish; the find-application and start-application pages finish only when the
    // record skips the keystrokes.
    const bool finishes = kind == eVoxidra2014ConfigurationStepScriptKeystrokes ||
                          kind == eVoxidra2014ConfigurationStepScriptCSDParams ||
                          kind == eVoxidra2014ConfigurationStepScriptOpenWebpage ||
                          ((kind == eVoxidra2014ConfigurationStepScriptFindApplication ||
                            kind == eVoxidra2014ConfigurationStepScriptOpenApplication) &&
                           mScriptRecord.XmlSkipKeys);
    // The role has to be set together with the caption, because Button_NextClick acts on the role
    // and not on the text.
    Button_Next->setProperty(kTagProperty,
                             int(finishes ? eScriptWizardNextRoleFinish : eScriptWizardNextRoleNext));
    Button_Next->setText(
        Translate(finishes && !mAlwaysNext ? QStringLiteral("Finish") : QStringLiteral("Next")));
}

void TVoxidraConfiguration2014ScriptWizardForm::ApplyTypeChoice(const QString& aScriptXml,
                                                                TScriptKind aScriptType) {
    // A predefined script other than the current one is read from its XML file in the current
    // language; the application chosen before is kept.
    if (!aScriptXml.isEmpty() && aScriptXml != mScriptRecord.XmlFile) {
        const QString application = mScriptRecord.XmlApplication;
        TVoxidra2014CommunicationReplicatorScriptRecord record;
        ReadScriptXmlFile(aScriptXml, GetCurrentLanguageId(), record, mOptions.mScriptsFolder);
        record.XmlApplication = application;
        // The string defaults of parameter definitions, the parameter values and the application
        // and web-page texts all get their %(type) tokens turned into this data source's field
        // labels.
        for (auto& definition : record.CSDParamDefinitions)
            if (definition.ValueType == eVoxidra2014CommunicationCSDParamValueTypeString)
                if (const auto* text = std::get_if<QString>(&definition.DefaultValue))
                    definition.DefaultValue = ResolveFieldTypeTokens(*text, mDatasourceFields);
        // The file's values start as the defaults; they get the same field names.
        for (auto& parameter : record.CSDParams)
            if (const auto* text = std::get_if<QString>(&parameter.Value))
                parameter.Value = ResolveFieldTypeTokens(*text, mDatasourceFields);
        for (QString* text : {&record.ApplicationCaption, &record.ApplicationExePath,
                              &record.ApplicationArguments, &record.WebPage})
            *text = ResolveFieldTypeTokens(*text, mDatasourceFields);
        // The later pages were built for the old record, so they are deleted; Next builds them
        // again.
        mScriptRecord = record;
        DropPagesAfterVisible();
        return;
    }
    // For an own kind without an XML file, the record is reset only when coming from a predefined
    // script or when the kind changes.
    if (aScriptXml.isEmpty() &&
        (!mScriptRecord.XmlFile.isEmpty() || aScriptType != mScriptRecord.ScriptType)) {
        InitReplicatorScriptRecord(mScriptRecord);
        mScriptRecord.ScriptType = aScriptType;
        DropPagesAfterVisible();
    }
    // The same predefined file, or the same own kind again: the record and the later pages stay.
}

void TVoxidraConfiguration2014ScriptWizardForm::Next() {
    TWizardStepScriptFrame* page = VisibleStepFrame();
    if (!page)
        return;
    // Works out whether the visible page is the last one before anything is added or dropped.
    const bool last = mVisibleStep == static_cast<int>(mStepFrames.size()) - 1;
    switch (page->GetStepType()) {
    case eVoxidra2014ConfigurationStepScriptType: {
        auto* typePage = static_cast<TWizardStepScriptTypeFrame*>(page);
        ApplyTypeChoice(typePage->ScriptXml(), typePage->ScriptType());
        // This is checked again instead of using last, because ApplyTypeChoice may just have
        // deleted the later pages; kept pages are shown as they were.
        if (mVisibleStep == static_cast<int>(mStepFrames.size()) - 1)
            AddPageForRecordKind();
        break;
    }
    case eVoxidra2014ConfigurationStepScriptFindApplication:
    case eVoxidra2014ConfigurationStepScriptOpenApplication:
        // The page's values go into the record before the keystroke page is made from it or
        // updated with it.
        CopyPageValues(*page, mScriptRecord);
        if (last) {
            AddKeystrokesPage();
        } else {
            // The keystroke page keeps its own keystrokes and takes the values just written.
            TWizardStepScriptFrame* keys = mStepFrames[static_cast<size_t>(mVisibleStep) + 1];
            TVoxidra2014CommunicationReplicatorScriptRecord record = mScriptRecord;
            record.KeyStrokes = keys->GetScriptRecord().KeyStrokes;
            keys->SetScriptRecord(record);
        }
        break;
    default:
        break;
    }
    // Moves on only when a next page exists. Example: choosing the kind None adds no page, so the
    // type page stays on view.
    if (mVisibleStep + 1 < static_cast<int>(mStepFrames.size())) {
        ++mVisibleStep;
        ShowVisibleStep();
    }
}

namespace {

// The keystroke and the macro parameters pages hold the whole record; the others their own values.
bool PageHoldsWholeRecord(const TWizardStepScriptFrame& aPage) {
    // These two pages hold the whole record, so Finish and RecordOfPages take their record as it
    // is instead of copying fields.
    const TVoxidra2014ConfigurationStepEnum kind = aPage.GetStepType();
    return kind == eVoxidra2014ConfigurationStepScriptKeystrokes ||
           kind == eVoxidra2014ConfigurationStepScriptCSDParams;
}

} // namespace

void TVoxidraConfiguration2014ScriptWizardForm::Finish() {
    TWizardStepScriptFrame* page = VisibleStepFrame();
    // The page's values are taken only when the last page is on view; finishing from an earlier
    // page keeps the record as Next built it.
    if (page && mVisibleStep == static_cast<int>(mStepFrames.size()) - 1) {
        if (PageHoldsWholeRecord(*page))
            mScriptRecord = page->GetScriptRecord();
        else
            CopyPageValues(*page, mScriptRecord);
    }
    // The modification time is stamped in UTC at the moment of finishing.
    mScriptRecord.LastModified = DateTimeFromQDateTime(QDateTime::currentDateTimeUtc());
    accept();
}

TVoxidra2014CommunicationReplicatorScriptRecord
TVoxidraConfiguration2014ScriptWizardForm::RecordOfPages() const {
    // Builds the record that every page's current values would give, without changing
    // mScriptRecord; CanClose compares it with the record as opened.
    TVoxidra2014CommunicationReplicatorScriptRecord record = mScriptRecord;
    // The keystroke page's own copy first: a caption changed on the page before it afterwards goes over it.
    for (const TWizardStepScriptFrame* page : mStepFrames)
        if (PageHoldsWholeRecord(*page))
            record = page->GetScriptRecord();
    // The type page holds no field values, so it is skipped.
    for (const TWizardStepScriptFrame* page : mStepFrames)
        if (!PageHoldsWholeRecord(*page) && page->GetStepType() != eVoxidra2014ConfigurationStepScriptType)
            CopyPageValues(*page, record);
    return record;
}

bool TVoxidraConfiguration2014ScriptWizardForm::CanClose() {
    QString question;
    if (!mStoredRecord) {
        // Nothing is made before a kind is chosen.
        if (mStepFrames.size() < 2)
            return true;
        // A new script that has gone past the type page always asks before closing.
        question = QStringLiteral("The installation is not finished. Are you sure you want to exit?");
    } else {
        // An update asks only when what the pages hold differs from the record as opened.
        if (ReplicatorScriptRecordsEqual(RecordOfPages(), *mStoredRecord))
            return true;
        question =
            QStringLiteral("You have not finished changing the settings. Are you sure you want to exit?");
    }
    question = Translate(question);
    // When an OnConfirm handler is set, its answer is used instead of the message box.
    return mConfirmEvent ? mConfirmEvent(question, TQuestionKind::eDiscard)
                         : AskYesNo(this, question, TQuestionKind::eDiscard);
}

void TVoxidraConfiguration2014ScriptWizardForm::reject() {
    // The dialog closes only when CanClose allows it; answering no leaves it open.
    if (CanClose())
        QDialog::reject();
}

void TVoxidraConfiguration2014ScriptWizardForm::Button_NextClick() {
    // The role property, not the caption, decides, so a translated or forced Next caption does not
    // change what happens.
    if (Button_Next->property(kTagProperty).toInt() == eScriptWizardNextRoleNext)
        Next();
    else
        Finish();
}

void TVoxidraConfiguration2014ScriptWizardForm::Button_BackClick() {
    // Going back keeps the later pages, so going forward again shows them as they were left.
    if (mVisibleStep <= 0)
        return;
    --mVisibleStep;
    ShowVisibleStep();
}

void TVoxidraConfiguration2014ScriptWizardForm::Button_TestScriptClick() {
    Label_TestScriptResult->clear();
    // The label is cleared and repainted at once, so an old result is not shown while the
    // synchronous test call runs.
    Label_TestScriptResult->repaint();
    TWizardStepScriptFrame* page = VisibleStepFrame();
    bool executed = false;
    // Tests the visible page's own record, not mScriptRecord; on the type page nothing is run and
    // failure is reported.
    if (page && page->GetStepType() != eVoxidra2014ConfigurationStepScriptType)
        executed = TestScript(page->GetScriptRecord(), mDatasourceFields);
    Label_TestScriptResult->setText(executed ? Translate(QStringLiteral("Script executed successfully"))
                                             : Translate(QStringLiteral("Failed to execute script")));
}

bool TVoxidraConfiguration2014ScriptWizardForm::eventFilter(QObject* aWatched, QEvent* aEvent) {
    // The filter sees every event in the application; only key releases are looked at further.
    if (aEvent->type() != QEvent::KeyRelease)
        return QDialog::eventFilter(aWatched, aEvent);
    auto* widget = qobject_cast<QWidget*>(aWatched);
    // Only releases in this window or one of its descendants are handled; other windows' events
    // pass on.
    if (!widget || (widget != this && !isAncestorOf(widget)))
        return QDialog::eventFilter(aWatched, aEvent);
    auto* keys = dynamic_cast<TWizardStepScriptKeystrokesFrame*>(VisibleStepFrame());
    if (!keys)
        return QDialog::eventFilter(aWatched, aEvent);
    int virtualKey = 0;
    // Backspace, Left, Right and Delete are turned into the codes that VirtualKeyName names the
    // same way; any other key passes on.
    switch (static_cast<QKeyEvent*>(aEvent)->key()) {
    case Qt::Key_Backspace:
        virtualKey = 8;
        break;
    case Qt::Key_Left:
        virtualKey = 37;
        break;
    case Qt::Key_Right:
        virtualKey = 39;
        break;
    case Qt::Key_Delete:
        virtualKey = 46;
        break;
    default:
        return QDialog::eventFilter(aWatched, aEvent);
    }
    keys->FormKeyUp(virtualKey);
    // Returning true consumes the release, so it does not also reach the focused control.
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Raising operations

uint16_t TVoxidraConfiguration2014ScriptWizardForm::GetCurrentLanguageId() {
    // Gives 9 when no handler is set.
    return mGetCurrentLanguageIdEvent ? mGetCurrentLanguageIdEvent(this) : uint16_t(9);
}

bool TVoxidraConfiguration2014ScriptWizardForm::TestScript(
    const TVoxidra2014CommunicationReplicatorScriptRecord& aScriptRecord,
    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields) {
    // Reports false when no handler is set.
    return mTestScriptEvent && mTestScriptEvent(this, aScriptRecord, aFields);
}

QString TVoxidraConfiguration2014ScriptWizardForm::Translate(const QString& aText) {
    // Gives the text unchanged when no handler is set.
    return mTranslateEvent ? mTranslateEvent(this, aText) : aText;
}
