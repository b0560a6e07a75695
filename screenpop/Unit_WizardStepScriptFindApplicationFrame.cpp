/*
 * Builds and runs the page where a script finds a running application by part of its program path,
 * part of its window caption, or both. The constructor creates the controls, wires each edit and
 * checkbox to StateChanged, and lays everything out through PlaceControls. ApplyStaticLanguage and
 * SetScriptRecord call PlaceControls again once texts or the help label change. SetScriptRecord
 * fills the controls from a record and reads the script file's default search texts.
 * GetScriptRecord writes back only the searches whose checkbox is ticked, and ShowCheckStates
 * keeps each edit's look in step with its checkbox.
 */
#include "Unit_WizardStepScriptFindApplicationFrame.h"

#include "Unit_KeyPressPanel.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QColor kLinkColor(0x00, 0x66, 0xCC);

// Sets the palette's text colours together with the enabled state: black when enabled, light grey
// when disabled.
void SetEnabledLook(QWidget* aWidget, bool aEnabled) {
    aWidget->setEnabled(aEnabled);
    QPalette colours = aWidget->palette();
    colours.setColor(QPalette::Text, aEnabled ? QColor(Qt::black) : QColor(0xC0, 0xC0, 0xC0));
    colours.setColor(QPalette::WindowText, aEnabled ? QColor(Qt::black) : QColor(0xC0, 0xC0, 0xC0));
    aWidget->setPalette(colours);
}

} // namespace

// aCurrent is passed as the dialog's starting directory. An empty string is returned both on
// cancel and on an accept with no selection, and callers treat empty as nothing chosen.
QString ChooseProgramFileWithDialog(QWidget* aParent, const QString& aCurrent) {
    QFileDialog dialog(aParent, QString(), aCurrent);
    OfferProgramFiles(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

TWizardStepScriptFindApplicationFrame::TWizardStepScriptFindApplicationFrame(
    QWidget* aParent, const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields)
    : TWizardStepScriptDetailsFrame(aParent, aDatasourceFields) {
    // This position is provisional; PlaceControls, at the end of the constructor, sets the final
    // one.
    Label_ScriptName->move(20, 54);
    // A toggle first refreshes the enabled looks and then raises StateChanged, since readiness
    // depends on which searches are ticked. The y of 0 is replaced by PlaceControls.
    const auto addCheckBox = [this](const char* aName, int aLeft) {
        auto* box = new QCheckBox(this);
        box->setObjectName(QString::fromLatin1(aName));
        box->move(aLeft, 0);
        connect(box, &QCheckBox::toggled, this, [this] {
            ShowCheckStates();
            StateChanged();
        });
        return box;
    };
    const auto addEdit = [this](const char* aName) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(aName));
        connect(edit, &QLineEdit::textChanged, this, [this] { StateChanged(); });
        return edit;
    };
    CheckBox_ApplicationExePath = addCheckBox("CheckBox_ApplicationExePath", 20);
    Edit_ApplicationExePath = addEdit("Edit_ApplicationExePath");
    Button_ApplicationExePathBrowse = new QPushButton(QStringLiteral("Browse"), this);
    Button_ApplicationExePathBrowse->setObjectName(QStringLiteral("Button_ApplicationExePathBrowse"));
    connect(Button_ApplicationExePathBrowse, &QPushButton::clicked, this,
            [this] { Button_ApplicationExePathBrowseClick(); });
    // Indented to 37, under the path search it belongs to; its caption is the separate label
    // placed at 55.
    CheckBox_StartWhenNotActive = addCheckBox("CheckBox_StartWhenNotActive", 37);
    Label_StartWhenNotActive = new QLabel(this);
    Label_StartWhenNotActive->setObjectName(QStringLiteral("Label_StartWhenNotActive"));
    CheckBox_ApplicationCaption = addCheckBox("CheckBox_ApplicationCaption", 20);
    Edit_ApplicationCaption = addEdit("Edit_ApplicationCaption");
    Button_ChooseFromAListOfActiveApplications = new QPushButton(this);
    Button_ChooseFromAListOfActiveApplications->setObjectName(
        QStringLiteral("Button_ChooseFromAListOfActiveApplications"));
    connect(Button_ChooseFromAListOfActiveApplications, &QPushButton::clicked, this,
            [this] { Button_ChooseFromAListOfActiveApplicationsClick(); });
    // The link stays hidden until SetScriptRecord finds default search texts in the script file.
    mActionResetDefaults =
        CreateLinkPanel(this, QStringLiteral("Restore the default search parameters"), Qt::white, kLinkColor,
                        QPoint(20, 0), 0, [this](QObject*) { ActionResetDefaultsClick(); });
    mActionResetDefaults->setObjectName(QStringLiteral("Link_ResetDefaults"));
    mActionResetDefaults->hide();

    // Both searches start ticked, as for a new script.
    CheckBox_ApplicationExePath->setChecked(true);
    CheckBox_ApplicationCaption->setChecked(true);
    ShowCheckStates();
    PlaceControls();
    // The tab chain runs from the script name edit through these controls, then to auto-execute
    // and Disable.
    ChainTabOrder({CheckBox_ApplicationExePath, Edit_ApplicationExePath, Button_ApplicationExePathBrowse,
                   CheckBox_StartWhenNotActive, CheckBox_ApplicationCaption, Edit_ApplicationCaption,
                   Button_ChooseFromAListOfActiveApplications, mActionResetDefaults});
}

void TWizardStepScriptFindApplicationFrame::ApplyStaticLanguage() {
    TWizardStepFrame::ApplyStaticLanguage();
    SetPageHeader(Translate(QStringLiteral("Choose how the script can find the application")));
    Label_ScriptName->setText(Translate(QStringLiteral("Script name")));
    CheckBox_ApplicationExePath->setText(Translate(
        QStringLiteral("Search all running applications and match on a part of the application path")));
    Button_ApplicationExePathBrowse->setText(Translate(QStringLiteral("Browse")));
    CheckBox_ApplicationCaption->setText(Translate(QStringLiteral(
        "Search all running applications and match on a part of the visible application name")));
    Label_StartWhenNotActive->setText(
        Translate(QStringLiteral("Start the application if it is not active (full path required)")));
    Button_ChooseFromAListOfActiveApplications->setText(
        Translate(QStringLiteral("Choose from a list of active applications")));
    // The link's caption lives in a QLabel child of the panel and is only updated when one exists.
    if (auto* label = mActionResetDefaults->findChild<QLabel*>())
        label->setText(Translate(QStringLiteral("Restore the default search parameters")));
    ApplyAutoExecuteCaption(
        Translate(QStringLiteral("Automatically execute this action when there is a single match")));
    ApplyEnabledTexts();
    // Widths are refitted to the translated texts before the controls are placed again.
    for (QWidget* widget :
         std::initializer_list<QWidget*>{Label_ScriptName, CheckBox_ApplicationExePath,
                                         CheckBox_ApplicationCaption, Label_StartWhenNotActive})
        widget->adjustSize();
    PlaceControls();
}

void TWizardStepScriptFindApplicationFrame::PlaceControls() {
    // The rows start 12 pixels below the help label's top when it is hidden and 12 below its
    // bottom when it is shown. With the constructor's geometry (y 42, height 54), hidden gives top
    // 54, so the path checkbox is at 94. Shown gives 95 + 1 + 12 = 108.
    const int top = Label_SubHeaderHelp->isHidden() ? Label_SubHeaderHelp->y() + 12
                                                    : Label_SubHeaderHelp->geometry().bottom() + 1 + 12;
    Label_ScriptName->move(20, top);
    Edit_ScriptName->setGeometry(278, top - 3, 460, Edit_ScriptName->sizeHint().height());
    CheckBox_ApplicationExePath->move(20, top + 40);
    Edit_ApplicationExePath->setGeometry(37, top + 63, 620, Edit_ApplicationExePath->sizeHint().height());
    Button_ApplicationExePathBrowse->setGeometry(663, top + 62, 75, 25);
    CheckBox_StartWhenNotActive->move(37, top + 87);
    CheckBox_StartWhenNotActive->resize(CheckBox_StartWhenNotActive->sizeHint());
    Label_StartWhenNotActive->move(55, top + 88);
    CheckBox_ApplicationCaption->move(20, top + 126);
    Edit_ApplicationCaption->setGeometry(37, top + 149, 701, Edit_ApplicationCaption->sizeHint().height());
    Button_ChooseFromAListOfActiveApplications->setGeometry(20, top + 190, 297, 25);
    // bottom() + 1 is the first row below the button, so the link sits 5 pixels under it.
    mActionResetDefaults->move(20, Button_ChooseFromAListOfActiveApplications->geometry().bottom() + 1 + 5);
}

void TWizardStepScriptFindApplicationFrame::ShowCheckStates() {
    // The path checkbox governs its edit, the Browse button and the start option. The caption
    // checkbox governs only its edit, so the list button stays enabled either way.
    const bool exe = CheckBox_ApplicationExePath->isChecked();
    for (QWidget* widget :
         std::initializer_list<QWidget*>{Edit_ApplicationExePath, Button_ApplicationExePathBrowse,
                                         CheckBox_StartWhenNotActive, Label_StartWhenNotActive})
        SetEnabledLook(widget, exe);
    SetEnabledLook(Edit_ApplicationCaption, CheckBox_ApplicationCaption->isChecked());
}

// The name is checked untrimmed, but search texts are trimmed. For example, a ticked path of only
// blanks with caption unticked gives false.
bool TWizardStepScriptFindApplicationFrame::GetReadyToProceed() const {
    if (Edit_ScriptName->text().isEmpty())
        return false;
    return (CheckBox_ApplicationCaption->isChecked() &&
            !Edit_ApplicationCaption->text().trimmed().isEmpty()) ||
           (CheckBox_ApplicationExePath->isChecked() && !Edit_ApplicationExePath->text().trimmed().isEmpty());
}

void TWizardStepScriptFindApplicationFrame::SetScriptRecord(
    const TVoxidra2014CommunicationReplicatorScriptRecord& aScriptRecord) {
    mScriptRecord = aScriptRecord;
    ShowCommonValues();
    Edit_ApplicationExePath->setText(mScriptRecord.ApplicationExePath);
    CheckBox_StartWhenNotActive->setChecked(mScriptRecord.ApplicationStartWhenNotActive);
    // A checkbox is ticked only when the record holds text for that search.
    CheckBox_ApplicationExePath->setChecked(!Edit_ApplicationExePath->text().isEmpty());
    Edit_ApplicationCaption->setText(mScriptRecord.ApplicationCaption);
    CheckBox_ApplicationCaption->setChecked(!Edit_ApplicationCaption->text().isEmpty());
    // A new script offers both ways of searching.
    if (Edit_ApplicationExePath->text().isEmpty() && Edit_ApplicationCaption->text().isEmpty()) {
        CheckBox_ApplicationExePath->setChecked(true);
        CheckBox_ApplicationCaption->setChecked(true);
    }
    // Cleared first, so a script with no XML file, an unfound file or no default elements leaves
    // the reset link hidden.
    mBaseSearchCaption.clear();
    mBaseSearchExe.clear();
    VisitScriptFileElements(mScriptRecord.XmlFile, mScriptsFolder, [this](const TXmlElement& aElement) {
        // A help element shows the help label, which moves the rows down; that is why
        // PlaceControls follows the visit.
        if (aElement.mName == u"help")
            ShowHelp(aElement);
        else if (aElement.mName == u"searchcaption")
            mBaseSearchCaption = aElement.mText;
        else if (aElement.mName == u"searchexe")
            mBaseSearchExe = aElement.mText;
    });
    PlaceControls();
    mActionResetDefaults->setVisible(!mBaseSearchCaption.isEmpty() || !mBaseSearchExe.isEmpty());
    // setChecked emits toggled only on a change, so the looks are refreshed here in every case.
    ShowCheckStates();
}

TVoxidra2014CommunicationReplicatorScriptRecord
TWizardStepScriptFindApplicationFrame::GetScriptRecord() const {
    TVoxidra2014CommunicationReplicatorScriptRecord record = mScriptRecord;
    ReadCommonValues(record);
    // An unticked search is stored empty, so reopening the record leaves it unticked.
    record.ApplicationCaption =
        CheckBox_ApplicationCaption->isChecked() ? Edit_ApplicationCaption->text() : QString();
    const bool exe = CheckBox_ApplicationExePath->isChecked();
    record.ApplicationExePath = exe ? Edit_ApplicationExePath->text() : QString();
    // The start option is kept only together with the path search.
    record.ApplicationStartWhenNotActive = exe && CheckBox_StartWhenNotActive->isChecked();
    return record;
}

// Only the texts are reset and the checkboxes are left as they are; the edits' textChanged raises
// StateChanged.
void TWizardStepScriptFindApplicationFrame::ActionResetDefaultsClick() {
    Edit_ApplicationCaption->setText(mBaseSearchCaption);
    Edit_ApplicationExePath->setText(mBaseSearchExe);
}

void TWizardStepScriptFindApplicationFrame::Button_ApplicationExePathBrowseClick() {
    // Cancelling the dialog leaves the edit unchanged.
    const QString chosen = ChooseProgramFileWithDialog(window(), Edit_ApplicationExePath->text());
    if (!chosen.isEmpty())
        Edit_ApplicationExePath->setText(chosen);
}

void TWizardStepScriptFindApplicationFrame::Button_ChooseFromAListOfActiveApplicationsClick() {
    // The mPickerShown hook, when set, supplies the dialog result instead of exec. On accept, both
    // searches are ticked and both texts replaced. StateChanged is raised even on cancel.
    TRunningApplicationsForm picker(this, mApplicationsSource);
    picker.SetOnTranslate([this](QObject*, const QString& aText) { return Translate(aText); });
    picker.Initialize();
    const int result = mPickerShown ? mPickerShown(picker) : picker.exec();
    if (result == QDialog::Accepted) {
        CheckBox_ApplicationCaption->setChecked(true);
        CheckBox_ApplicationExePath->setChecked(true);
        Edit_ApplicationCaption->setText(picker.SelectedApplicationCaption());
        Edit_ApplicationExePath->setText(picker.SelectedApplicationExePath());
    }
    StateChanged();
}
