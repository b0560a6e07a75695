#include "Unit_WizardStepScriptOpenApplicationFrame.h"

#include "Unit_KeyPressPanel.h"
#include "Unit_ScreenpopExecuter2014.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

TWizardStepScriptOpenApplicationFrame::TWizardStepScriptOpenApplicationFrame(
    QWidget* aParent, const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields,
    const QString& aDefaultProgram)
    : TWizardStepScriptLinkFrame(aParent, aDatasourceFields)
    , mDefaultProgram(aDefaultProgram) {
    Button_LinkBrowse = new QPushButton(QStringLiteral("Browse"), this);
    Button_LinkBrowse->setObjectName(QStringLiteral("Button_LinkBrowse"));
    connect(Button_LinkBrowse, &QPushButton::clicked, this, [this] { Button_LinkBrowseClick(); });
    Label_Arguments = new QLabel(this);
    Label_Arguments->setObjectName(QStringLiteral("Label_Arguments"));
    Edit_Arguments = new QLineEdit(this);
    Edit_Arguments->setObjectName(QStringLiteral("Edit_Arguments"));
    connect(Edit_Link, &QLineEdit::textChanged, this, [this] { ShowProgramTokenHint(); });
    RememberTokenEditSelection();
    PlaceControls();
    ChainTabOrder({Edit_Link, Button_LinkBrowse, Edit_Arguments, ListBox_RecognitionFields,
                   ListBox_CallFields, mActionResetDefaults});
}

void TWizardStepScriptOpenApplicationFrame::ApplyStaticLanguage() {
    TWizardStepFrame::ApplyStaticLanguage();
    SetPageHeader(Translate(QStringLiteral("Configure the application you want to start")));
    Label_ScriptName->setText(Translate(QStringLiteral("Script name")));
    Label_Link->setText(Translate(QStringLiteral("Program")));
    Button_LinkBrowse->setText(Translate(QStringLiteral("Browse")));
    Label_Arguments->setText(Translate(QStringLiteral("Arguments")));
    Label_RecognitionFields->setText(
        Translate(QStringLiteral("Click on a recognition field to add it to the arguments")));
    Label_CallFields->setText(Translate(QStringLiteral("Click on a call field to add it to the arguments")));
    SetResetLinkCaption(Translate(QStringLiteral("Restore the default program and arguments")));
    ApplyAutoExecuteCaption(
        Translate(QStringLiteral("Automatically execute this action when there is a single match")));
    ApplyEnabledTexts();
    for (QLabel* label :
         {Label_ScriptName, Label_Link, Label_Arguments, Label_RecognitionFields, Label_CallFields})
        label->adjustSize();
}

void TWizardStepScriptOpenApplicationFrame::ShowProgramTokenHint() {
    // Data of a call never chooses which program runs, so a program with field tokens never starts.
    const bool tokens = ContainsFieldTokens(Edit_Link->text());
    QPalette colours = Edit_Link->palette();
    colours.setColor(QPalette::Text, tokens ? QColor(Qt::red) : QColor(Qt::black));
    Edit_Link->setPalette(colours);
    Edit_Link->setToolTip(
        tokens ? Translate(QStringLiteral(
                     "A program with field tokens is never started; put the fields in the arguments"))
               : QString());
}

void TWizardStepScriptOpenApplicationFrame::PlaceControls() {
    const int top = ScriptNameTop();
    Label_ScriptName->move(20, top);
    Edit_ScriptName->setGeometry(278, top - 3, 460, Edit_ScriptName->sizeHint().height());
    Label_Link->move(20, top + 33);
    Edit_Link->setGeometry(278, top + 30, 381, Edit_Link->sizeHint().height());
    Button_LinkBrowse->setGeometry(663, top + 29, 75, 25);
    Label_Arguments->move(20, top + 66);
    Edit_Arguments->setGeometry(278, top + 63, 460, Edit_Arguments->sizeHint().height());
    PlaceLists(top + 110, 190);
}

void TWizardStepScriptOpenApplicationFrame::SetScriptRecord(
    const TVoxidra2014CommunicationReplicatorScriptRecord& aScriptRecord) {
    mScriptRecord = aScriptRecord;
    ShowCommonValues();
    Edit_Link->setText(mScriptRecord.ApplicationExePath.isEmpty() ? mDefaultProgram
                                                                  : mScriptRecord.ApplicationExePath);
    Edit_Arguments->setText(mScriptRecord.ApplicationArguments);
    mTokenSelectionStart = static_cast<int>(Edit_Arguments->text().size());
    mTokenSelectionLength = 0;
    mBaseLink.clear();
    mBaseArguments.clear();
    VisitScriptFileElements(mScriptRecord.XmlFile, mScriptsFolder, [this](const TXmlElement& aElement) {
        if (aElement.mName == u"help")
            ShowHelp(aElement);
        else if (aElement.mName == u"openlink")
            mBaseLink = aElement.mText;
        else if (aElement.mName == u"openarguments")
            mBaseArguments = aElement.mText;
    });
    PlaceControls();
    mActionResetDefaults->setVisible(!mBaseLink.isEmpty() || !mBaseArguments.isEmpty());
}

TVoxidra2014CommunicationReplicatorScriptRecord
TWizardStepScriptOpenApplicationFrame::GetScriptRecord() const {
    TVoxidra2014CommunicationReplicatorScriptRecord record = mScriptRecord;
    ReadCommonValues(record);
    record.ApplicationExePath = Edit_Link->text();
    record.ApplicationArguments = Edit_Arguments->text();
    return record;
}

void TWizardStepScriptOpenApplicationFrame::ActionResetDefaultsClick() {
    Edit_Link->setText(mBaseLink);
    Edit_Arguments->setText(mBaseArguments);
}

void TWizardStepScriptOpenApplicationFrame::Button_LinkBrowseClick() {
    const QString chosen = ChooseProgramFileWithDialog(window(), Edit_Link->text());
    if (!chosen.isEmpty())
        Edit_Link->setText(chosen);
}
