#include "Unit_WizardStepScriptOpenWebpageFrame.h"

#include "Unit_KeyPressPanel.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

TWizardStepScriptOpenWebpageFrame::TWizardStepScriptOpenWebpageFrame(
    QWidget* aParent, const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields,
    const QString& aSearchAddress)
    : TWizardStepScriptLinkFrame(aParent, aDatasourceFields)
    , mSearchAddress(aSearchAddress) {
    RememberTokenEditSelection();
    PlaceControls();
    ChainTabOrder({Edit_Link, ListBox_RecognitionFields, ListBox_CallFields, mActionResetDefaults});
}

void TWizardStepScriptOpenWebpageFrame::ApplyStaticLanguage() {
    TWizardStepFrame::ApplyStaticLanguage();
    SetPageHeader(Translate(QStringLiteral("Enter the webpage you want to open")));
    Label_ScriptName->setText(Translate(QStringLiteral("Script name")));
    Label_Link->setText(Translate(QStringLiteral("Webpage")));
    Label_RecognitionFields->setText(
        Translate(QStringLiteral("Click on a recognition field to add it to the webpage")));
    Label_CallFields->setText(Translate(QStringLiteral("Click on a call field to add it to the webpage")));
    SetResetLinkCaption(Translate(QStringLiteral("Restore the default webpage")));
    ApplyAutoExecuteCaption(Translate(QStringLiteral(
        "Automatically execute this action when the phone number has a single match in this CRM")));
    ApplyEnabledTexts();
    for (QLabel* label : {Label_ScriptName, Label_Link, Label_RecognitionFields, Label_CallFields})
        label->adjustSize();
}

void TWizardStepScriptOpenWebpageFrame::PlaceControls() {
    const int top = ScriptNameTop();
    Label_ScriptName->move(20, top);
    Edit_ScriptName->setGeometry(278, top - 3, 460, Edit_ScriptName->sizeHint().height());
    Label_Link->move(20, top + 33);
    Edit_Link->setGeometry(278, top + 30, 460, Edit_Link->sizeHint().height());
    PlaceLists(top + 77, 217);
}

void TWizardStepScriptOpenWebpageFrame::SetScriptRecord(
    const TVoxidra2014CommunicationReplicatorScriptRecord& aScriptRecord) {
    mScriptRecord = aScriptRecord;
    ShowCommonValues();
    Edit_Link->setText(mScriptRecord.WebPage.isEmpty() ? mSearchAddress : mScriptRecord.WebPage);
    mTokenSelectionStart = static_cast<int>(Edit_Link->text().size());
    mTokenSelectionLength = 0;
    mBaseWebpage.clear();
    VisitScriptFileElements(mScriptRecord.XmlFile, mScriptsFolder, [this](const TXmlElement& aElement) {
        if (aElement.mName == u"help")
            ShowHelp(aElement);
        else if (aElement.mName == u"webpage")
            // The script's own address as it came to this page, its field types already filled in.
            mBaseWebpage = mScriptRecord.WebPage;
    });
    PlaceControls();
    mActionResetDefaults->setVisible(!mBaseWebpage.isEmpty());
}

TVoxidra2014CommunicationReplicatorScriptRecord TWizardStepScriptOpenWebpageFrame::GetScriptRecord() const {
    TVoxidra2014CommunicationReplicatorScriptRecord record = mScriptRecord;
    ReadCommonValues(record);
    record.WebPage = Edit_Link->text();
    return record;
}

void TWizardStepScriptOpenWebpageFrame::ActionResetDefaultsClick() {
    Edit_Link->setText(mBaseWebpage);
}
