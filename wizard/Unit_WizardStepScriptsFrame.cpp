/*
 * Builds the scripts step: a column of script links, each with a small delete button, above an add
 * button, a skip button and the label of fields taken out. Initialize reads the preset's script
 * files into mScripts. Every later change to that list ends in BuildButtons, which drops and
 * recreates the per-script controls and moves the controls below to the panel's new bottom edge.
 * This happens on add, change, delete, SetScripts and a new subheader. Adding and changing run a
 * nested script wizard made by the injected factory. That wizard's language, translation and test
 * questions are forwarded to this step's owner.
 */
#include "Unit_WizardStepScriptsFrame.h"

#include "Unit_ChoiceButton.h"

#include "Unit_FieldsTakenOutLabel.h"
#include "Unit_ScriptProblemText.h"
#include "Unit_WizardIconButton.h"

#include <QLabel>
#include <QMessageBox>
#include <QToolButton>

#include <optional>

namespace {

// Each script takes a 58-pixel row in Panel_Scripts, and its link is 57 high, so rows have a
// 1-pixel gap. The add and skip buttons use the same 57-pixel height and are stacked under the
// panel.
constexpr int kRowHeight = 58;
constexpr int kButtonHeight = 57;
const QColor kNavy(0x00, 0x00, 0x80);

// Shows the wizard window again when the nested wizard is done, however it ended.
class TShowWizardAgain {
public:
    explicit TShowWizardAgain(std::function<void()> aShow)
        : mShow(std::move(aShow)) {}
    // Runs the callback when the object is destroyed, so leaving the scope that holds it always
    // shows the window again. An empty callback is skipped.
    ~TShowWizardAgain() {
        if (mShow)
            mShow();
    }
    // Not copyable, so the callback belongs to a single object and cannot be run twice by copies.
    TShowWizardAgain(const TShowWizardAgain&) = delete;
    TShowWizardAgain& operator=(const TShowWizardAgain&) = delete;

private:
    std::function<void()> mShow;
};

} // namespace

// Only the preset's file names and primary name are kept here. They become script records in
// Initialize, not in the constructor.
TWizardStepScriptsFrame::TWizardStepScriptsFrame(
    QWidget* aParent, const TWizardPresetScripts& aPresetScripts,
    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields,
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aDatasourceSettings,
    const QString& aXmlApplication, bool aSingleFrameWizard, TScriptWizardFactory aCreateScriptWizard,
    const IScriptCatalogue& aScripts, const QString& aScriptsFolder)
    : TWizardStepFrame(aParent)
    , mXmlApplication(aXmlApplication)
    , mScriptsFolder(aScriptsFolder)
    , mCreateScriptWizard(std::move(aCreateScriptWizard))
    , mScriptCatalogue(aScripts)
    , mDatasourceFields(aDatasourceFields)
    , mDatasourceSettings(aDatasourceSettings)
    , mEnabledScripts(aPresetScripts.mEnabledScripts)
    , mDisabledScripts(aPresetScripts.mDisabledScripts)
    , mPrimaryScript(aPresetScripts.mPrimaryScript) {
    // Set before anything else, since BuildButtons and GetReadyToProceed read the single-frame
    // flag.
    SetSingleFrameWizard(aSingleFrameWizard);
    // BuildButtons picks from these by index: 0 for a script whose problem text is empty, 1 for
    // one with a problem.
    ImageList_Scripts = {TWizardIconButton::Picture(QStringLiteral("SCRIPT_OK_32X32")),
                         TWizardIconButton::Picture(QStringLiteral("SCRIPT_PROBLEM_32X32"))};

    Label_Subheader = new QLabel(this);
    Label_Subheader->setObjectName(QStringLiteral("Label_Subheader"));
    Label_Subheader->setTextFormat(Qt::PlainText);
    Label_Subheader->setGeometry(12, 40, 734, 18);
    QPalette navy = Label_Subheader->palette();
    navy.setColor(QPalette::WindowText, kNavy);
    Label_Subheader->setPalette(navy);
    Panel_Scripts = new QWidget(this);
    Panel_Scripts->setObjectName(QStringLiteral("Panel_Scripts"));
    // Zero height at first. BuildButtons sets it to kRowHeight times the script count, and places
    // everything below from its bottom edge.
    Panel_Scripts->setGeometry(12, 61, 734, 0);
    Button_AddScript = new TChoiceButton(this);
    Button_AddScript->setObjectName(QStringLiteral("Button_AddScript"));
    Button_Skip = new TChoiceButton(this);
    Button_Skip->setObjectName(QStringLiteral("Button_Skip"));
    Label_FieldsTakenOut = new TFieldsTakenOutLabel(this, "Label_FieldsTakenOut");
    Label_FieldsTakenOut->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(Button_AddScript, &QCommandLinkButton::clicked, this, [this] { Button_AddScriptClick(); });
    connect(Button_Skip, &QCommandLinkButton::clicked, this, [this] { Button_SkipClick(); });
}

TWizardStepScriptsFrame::~TWizardStepScriptsFrame() = default;

void TWizardStepScriptsFrame::ApplyStaticLanguage() {
    TWizardStepFrame::ApplyStaticLanguage();
    ShowPageHeader(Translate(QStringLiteral("Which actions do you want to perform?")));
    Button_AddScript->setText(Translate(QStringLiteral("Add a new script")));
    Button_AddScript->setDescription(
        Translate(QStringLiteral("Choose from a list of predefined scripts or create a custom script")));
    Button_Skip->setText(Translate(QStringLiteral("Do not configure an action right now")));
    // Re-shows the labels the control already holds, so that only its heading is translated again
    // into the current language.
    ShowFieldsTakenOut(Label_FieldsTakenOut->Labels());
}

void TWizardStepScriptsFrame::ShowFieldsTakenOut(const QStringList& aLabels) {
    Label_FieldsTakenOut->ShowTakenOut(
        Translate(QStringLiteral("Taken out of the scripts because these recognition fields are gone")),
        aLabels);
}

// Enabled scripts are read before disabled ones, so mScripts keeps that order. The name lists are
// then cleared, so a second Initialize call reads no preset files again.
void TWizardStepScriptsFrame::Initialize() {
    TWizardStepFrame::Initialize();
    for (const QString& name : std::as_const(mEnabledScripts))
        ReadPresetScript(name, true);
    for (const QString& name : std::as_const(mDisabledScripts))
        ReadPresetScript(name, false);
    mEnabledScripts.clear();
    mDisabledScripts.clear();
    BuildButtons();
}

// Each preset file becomes one record in mScripts. A file that leaves ScriptType at None is
// reported, through mShowErrorEvent when set and a message box otherwise, and is not added.
void TWizardStepScriptsFrame::ReadPresetScript(const QString& aFilename, bool aEnabled) {
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    InitReplicatorScriptRecord(script);
    ReadScriptXmlFile(aFilename, GetCurrentLanguageId(), script, mScriptsFolder);
    // Set after reading, so the step's application replaces whatever the file held.
    script.XmlApplication = mXmlApplication;
    if (script.ScriptType == eVoxidra2014CommunicationReplicatorScriptTypeNone) {
        const QString text = QStringLiteral("Illegal or missing script file");
        if (mShowErrorEvent)
            mShowErrorEvent(text);
        else
            QMessageBox::critical(window(), window()->windowTitle(), text, QMessageBox::Ok);
        return;
    }
    script.Enabled = aEnabled;
    // Exact string match: only the file named identically to mPrimaryScript is marked primary.
    script.Primary = aFilename == mPrimaryScript;
    mScripts.push_back(script);
}

bool TWizardStepScriptsFrame::GetReadyToProceed() const {
    // With no scripts the normal wizard cannot proceed, which is why Skip is offered then. A
    // single-frame wizard is always ready.
    return !mScripts.empty() || SingleFrameWizard();
}

void TWizardStepScriptsFrame::SetPageSubHeader(const QString& aText) {
    mPageSubheader = aText;
    // Rebuilt so the new subheader is shown at once.
    BuildButtons();
}

void TWizardStepScriptsFrame::SetScripts(const TVoxidra2014CommunicationReplicatorScriptArray& aScripts) {
    mScripts = aScripts;
    BuildButtons();
}

QCommandLinkButton* TWizardStepScriptsFrame::ScriptButton(int aIndex) const {
    // Example: with 2 scripts, indices 0 and 1 give buttons, while -1 or 2 give null.
    return aIndex >= 0 && aIndex < static_cast<int>(mScriptButtons.size())
               ? mScriptButtons[static_cast<size_t>(aIndex)]
               : nullptr;
}

QToolButton* TWizardStepScriptsFrame::ScriptDeleteButton(int aIndex) const {
    return aIndex >= 0 && aIndex < static_cast<int>(mDeleteButtons.size())
               ? mDeleteButtons[static_cast<size_t>(aIndex)]
               : nullptr;
}

// A subheader set through SetPageSubHeader always wins. Otherwise the single-frame wizard asks for
// OK, and the normal wizard mentions Next only once there is at least one script.
void TWizardStepScriptsFrame::BuildButtons() {
    QString subheader;
    if (SingleFrameWizard())
        subheader = !mPageSubheader.isEmpty()
                        ? mPageSubheader
                        : QStringLiteral("You can add one or more scripts. Click OK when finished.");
    else if (!mPageSubheader.isEmpty())
        subheader = mPageSubheader;
    else
        subheader = mScripts.empty()
                        ? QStringLiteral("You can add one or more scripts.")
                        : QStringLiteral("You can add one or more scripts. Click Next when finished.");
    Label_Subheader->setText(Translate(subheader));

    // The old controls go once control is back in the event loop: the one clicked is still in its click.
    for (QWidget* old : mScriptButtons) {
        old->hide();
        old->deleteLater();
    }
    for (QWidget* old : mDeleteButtons) {
        old->hide();
        old->deleteLater();
    }
    // The lists now only hold the new controls, so ScriptButton and ScriptDeleteButton never
    // return a control that is being deleted.
    mScriptButtons.clear();
    mDeleteButtons.clear();

    const int count = static_cast<int>(mScripts.size());
    // Example: 3 scripts make the panel 174 high. With its top at 61, the add button starts at
    // 235, skip at 292 and the label at 357 (235 + 2 × 57 + 8).
    Panel_Scripts->resize(Panel_Scripts->width(), kRowHeight * count);
    const int below = Panel_Scripts->y() + Panel_Scripts->height();
    Button_AddScript->setGeometry(Panel_Scripts->x(), below, Panel_Scripts->width() - 30, kButtonHeight);
    // Add is disabled once kMaxScripts (4) scripts are listed; Button_AddScriptClick checks the
    // same limit again.
    Button_AddScript->setEnabled(count < kMaxScripts);
    Button_Skip->setGeometry(Panel_Scripts->x(), below + kButtonHeight, Panel_Scripts->width() - 30,
                             kButtonHeight);
    // Skip is shown only in the normal wizard and only with an empty list. Its place is still
    // kept, so the label below does not move.
    Button_Skip->setVisible(count == 0 && !SingleFrameWizard());
    Label_FieldsTakenOut->setGeometry(Panel_Scripts->x(), below + 2 * kButtonHeight + 8,
                                      Panel_Scripts->width() - 30, 60);

    // Passed to ScriptProblemText so its messages come out in the current language.
    const auto translate = [this](const QString& aText) { return Translate(aText); };
    for (int i = 0; i < count; ++i) {
        const auto& script = mScripts[static_cast<size_t>(i)];
        auto* button = new TChoiceButton(script.Name, Panel_Scripts);
        button->setObjectName(QStringLiteral("Script%1").arg(i));
        button->setProperty("Tag", i);
        // std::max keeps the width at zero rather than negative when the panel is narrower than 30
        // pixels.
        button->setGeometry(0, i * kRowHeight, std::max(0, Panel_Scripts->width() - 30), kButtonHeight);
        const QString problem = ScriptProblemText(script, mDatasourceFields, translate);
        const int image = problem.isEmpty() ? 0 : 1;
        button->setProperty("ImageIndex", image);
        button->setIcon(QIcon(ImageList_Scripts[static_cast<size_t>(image)]));
        button->setIconSize(QSize(32, 32));
        // Tooltip order: the problem text first, then the subheader of an enabled script, then the
        // disabled message.
        button->setToolTip(!problem.isEmpty() ? problem
                           : script.Enabled   ? script.SubHeader
                                              : Translate(QStringLiteral("This action has been disabled")));
        // The index is captured by value. Every list change rebuilds the buttons, so each captured
        // index matches its script's place in mScripts.
        connect(button, &QCommandLinkButton::clicked, this, [this, i] { ScriptClick(i); });
        button->show();
        mScriptButtons.push_back(button);

        auto* remove = new QToolButton(Panel_Scripts);
        remove->setObjectName(QStringLiteral("ScriptDelete%1").arg(i));
        remove->setProperty("Tag", i);
        remove->setAutoRaise(true);
        remove->setIcon(QIcon(TWizardIconButton::Picture(QStringLiteral("DELETE_16X16"))));
        remove->setIconSize(QSize(16, 16));
        // The delete button sits in the 30-pixel strip the link leaves free on the right, 22
        // pixels down its row.
        remove->setGeometry(Panel_Scripts->width() - 23, i * kRowHeight + 22, 16, 16);
        remove->setToolTip(Translate(QStringLiteral("Remove this script")));
        remove->setCursor(Qt::PointingHandCursor);
        connect(remove, &QToolButton::clicked, this, [this, i] { ScriptDeleteClick(i); });
        remove->show();
        mDeleteButtons.push_back(remove);
    }
}

// Returns null when no factory is set or the factory yields none, and callers then do nothing.
// ApplyStaticLanguage runs only once the translate callback is in place.
std::unique_ptr<IScriptWizardPort> TWizardStepScriptsFrame::MakeScriptWizard() {
    std::unique_ptr<IScriptWizardPort> wizard = mCreateScriptWizard ? mCreateScriptWizard(window()) : nullptr;
    if (!wizard)
        return nullptr;
    // Its questions go to this step's owner, as the step's own do.
    wizard->SetOnGetCurrentLanguageId(
        [this](QObject* aSender) { return ForwardGetCurrentLanguageId(aSender); });
    wizard->SetScriptCatalogue(&mScriptCatalogue);
    wizard->SetOnTestScript([this](QObject* aSender,
                                   const TVoxidra2014CommunicationReplicatorScriptRecord& aScript,
                                   const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields) {
        return ForwardTestScript(aSender, aScript, aFields);
    });
    wizard->SetOnTranslate(
        [this](QObject* aSender, const QString& aText) { return ForwardTranslate(aSender, aText); });
    wizard->ApplyStaticLanguage();
    return wizard;
}

// The new record is appended only when CreateScript returns true. The buttons are rebuilt and
// StateChanged raised either way.
void TWizardStepScriptsFrame::Button_AddScriptClick() {
    if (static_cast<int>(mScripts.size()) >= kMaxScripts)
        return;
    std::unique_ptr<IScriptWizardPort> wizard = MakeScriptWizard();
    if (!wizard)
        return;
    if (wizard->CreateScript(mDatasourceFields, mDatasourceSettings))
        mScripts.push_back(wizard->GetScriptRecord());
    // The nested wizard is destroyed before the rebuild, not at the end of the method.
    wizard.reset();
    BuildButtons();
    StateChanged();
}

void TWizardStepScriptsFrame::ChangeScript(int aIndex, bool aSkipToKeys, bool aAlwaysNext, bool aHideWizard) {
    if (aIndex < 0 || aIndex >= static_cast<int>(mScripts.size()))
        return;
    std::unique_ptr<IScriptWizardPort> wizard = MakeScriptWizard();
    if (!wizard)
        return;
    wizard->SetAlwaysNext(aAlwaysNext);
    // A copy: the list is only changed once the nested wizard finished with OK.
    const TVoxidra2014CommunicationReplicatorScriptRecord script = mScripts[static_cast<size_t>(aIndex)];
    bool finished = false;
    {
        // Holds the helper only when the wizard window is hidden. The inner block ends right after
        // UpdateScript, so the window is shown again before the result is taken.
        std::optional<TShowWizardAgain> showAgain;
        if (aHideWizard) {
            ShowWizardForm(false);
            showAgain.emplace([this] { ShowWizardForm(true); });
        }
        finished = wizard->UpdateScript(mDatasourceFields, mDatasourceSettings, script, aSkipToKeys);
    }
    // Written back only when UpdateScript returned true and the index still lies inside the list.
    if (finished && aIndex < static_cast<int>(mScripts.size()))
        mScripts[static_cast<size_t>(aIndex)] = wizard->GetScriptRecord();
    wizard.reset();
    BuildButtons();
}

void TWizardStepScriptsFrame::ScriptClick(int aIndex) {
    // An in-place change: no skipping to keystrokes, no forced Next, and the wizard window stays
    // visible.
    ChangeScript(aIndex, false, false, false);
}

// The question comes before the index check. An answer of No, or an index outside the list, leaves
// the list as it was.
void TWizardStepScriptsFrame::ScriptDeleteClick(int aIndex) {
    const QString question = Translate(
        QStringLiteral("Are you sure you want to delete this script? This action cannot be reversed."));
    const bool yes = mConfirmEvent ? mConfirmEvent(question, TQuestionKind::eDestructive)
                                   : AskYesNo(this, question, TQuestionKind::eDestructive);
    if (!yes || aIndex < 0 || aIndex >= static_cast<int>(mScripts.size()))
        return;
    // Later scripts move up one place, and the rebuild gives their buttons the new indices.
    mScripts.erase(mScripts.begin() + aIndex);
    BuildButtons();
    StateChanged();
}

void TWizardStepScriptsFrame::OpenScript(const QString& aXmlFile, bool aSkipToKeys) {
    // Searched from the end, so when several scripts share aXmlFile the last one is opened. With
    // no match nothing happens.
    for (int i = static_cast<int>(mScripts.size()) - 1; i >= 0; --i) {
        if (mScripts[static_cast<size_t>(i)].XmlFile == aXmlFile) {
            // Opened with Next forced and the wizard window hidden while the nested wizard runs.
            ChangeScript(i, aSkipToKeys, true, true);
            return;
        }
    }
}
