#pragma once

// What the pages of the script wizard share: the script record each page edits a copy of, the call
// fields they offer, and, for the pages that edit a script's details, the name, the help of a
// predefined script, the automatic-execution box and the enable toggle.

#include "Unit_WizardStepFrame.h"

#include "cloudapi/Unit_XmlElement.h"
#include "records/Unit_CommunicationRecords.h"

#include <QStringList>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TScriptNameEdit;

// The call fields a script can use, in their table order; the last ("Application name") only when the
// script belongs to an integration.
inline constexpr int kScriptCallFieldCount = 9;
QString ScriptCallFieldName(int aIndex);
int OfferedScriptCallFieldCount(bool aHasRecognitionFields);

// "$(" + label + ")" or "#(" + name + ")": the text between, when aText starts with one of the two and
// its first ")" is its last character; otherwise aText unchanged.
QString FieldTokenContent(const QString& aText);

class QFileDialog;

// Sets aDialog up to pick a program. Programs here are known by the right to run them, not by a name
// ending: the first filter, "Programs", shows the files the user may run (and the folders on the way);
// "All files" shows every file.
void OfferProgramFiles(QFileDialog& aDialog);

// Visits the children of the script element of a predefined script file (a bare name, looked up
// ignoring case in aScriptsFolder); nothing when there is no such file or it cannot be read.
void VisitScriptFileElements(const QString& aXmlFile, const QString& aScriptsFolder,
                             const std::function<void(const TXmlElement&)>& aVisit);

class TWizardStepScriptFrame : public TWizardStepFrame {
    Q_OBJECT
public:
    explicit TWizardStepScriptFrame(
        QWidget* aParent,
        const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields = {});

    // Write gives the page a copy and fills its controls; read returns a copy with the page's input.
    virtual TVoxidra2014CommunicationReplicatorScriptRecord GetScriptRecord() const { return mScriptRecord; }
    virtual void SetScriptRecord(const TVoxidra2014CommunicationReplicatorScriptRecord& aScriptRecord) {
        mScriptRecord = aScriptRecord;
    }

    // The folder of the predefined script files (scripts/ beside the program unless set).
    void SetScriptsFolder(const QString& aFolder) { mScriptsFolder = aFolder; }
    const QString& ScriptsFolder() const { return mScriptsFolder; }

protected:
    TVoxidra2014CommunicationReplicatorScriptRecord mScriptRecord;
    TVoxidra2014CommunicationReplicatorDatasourceFieldArray mDatasourceFields;
    // The script belongs to no integration (there are no recognition fields).
    bool mCallfieldScript = true;
    QString mScriptsFolder;
};

// The find-application, start-application, web-page and macro parameters pages.
class TWizardStepScriptDetailsFrame : public TWizardStepScriptFrame {
    Q_OBJECT
public:
    TWizardStepScriptDetailsFrame(
        QWidget* aParent, const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields);

    QLabel* Label_SubHeaderHelp = nullptr;
    QLabel* Label_ScriptName = nullptr;
    // Selects the default name whenever it takes the focus, so that what the user types replaces it.
    QLineEdit* Edit_ScriptName = nullptr;
    QCheckBox* CheckBox_AutoExecute = nullptr;
    QPushButton* Button_Disable = nullptr;
    QLabel* Label_Disable = nullptr;

    void Button_DisableClick();

protected:
    // The automatic-execution caption: aWithIntegration follows the plain caption for a script of an
    // integration, with the note on the client update.
    void ApplyAutoExecuteCaption(const QString& aWithIntegration);
    void ApplyEnabledTexts();
    // Name, automatic execution and enabled state from the record, and the help label hidden.
    void ShowCommonValues();
    // Name, automatic execution and enabled state into aRecord.
    void ReadCommonValues(TVoxidra2014CommunicationReplicatorScriptRecord& aRecord) const;
    // Shows the help text of a predefined script's help element.
    void ShowHelp(const TXmlElement& aHelp);
    // Tab goes from the script name through aControls in their order, then to the automatic-execution
    // box and the enable button.
    void ChainTabOrder(const std::vector<QWidget*>& aControls);

    bool mScriptEnabled = true;

private:
    TScriptNameEdit* mScriptNameEdit = nullptr;
};
