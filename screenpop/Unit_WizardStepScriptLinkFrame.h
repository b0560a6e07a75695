#pragma once

#include "Unit_WizardStepScriptFrame.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class TKeyPressPanel;

// The part of aText from its first "[" up to and including the first "]" after it, as (start, length);
// length 0 when there is no such part.
std::pair<int, int> PlaceholderSelection(const QString& aText);

// What the start-application and the web-page pages share: a link edit (the program, or the web
// address), lists of recognition and call fields whose tokens a click inserts into a text at its caret,
// and a link that puts the predefined script's texts back.
class TWizardStepScriptLinkFrame : public TWizardStepScriptDetailsFrame {
    Q_OBJECT
public:
    TWizardStepScriptLinkFrame(
        QWidget* aParent, const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields);

    QLabel* Label_Link = nullptr;
    QLineEdit* Edit_Link = nullptr;
    QLabel* Label_RecognitionFields = nullptr;
    QListWidget* ListBox_RecognitionFields = nullptr;
    QLabel* Label_CallFields = nullptr;
    QListWidget* ListBox_CallFields = nullptr;
    TKeyPressPanel* ResetDefaultsLink() const { return mActionResetDefaults; }

    void Initialize() override;
    bool GetReadyToProceed() const override { return true; }

    // A click on a list item: its token goes into the token edit at the caret, over its selection.
    void ListBoxRecognitionFieldsClick(QListWidgetItem* aItem);
    void ListBoxCallFieldsClick(QListWidgetItem* aItem);
    virtual void ActionResetDefaultsClick() = 0;

protected:
    // The edit the field tokens go into.
    virtual QLineEdit* TokenEdit() const = 0;
    void InsertToken(const QString& aToken);
    // Places the lists (aListsTop below the label row at aLabelsTop) and the reset link below them.
    void PlaceLists(int aLabelsTop, int aListsHeight);
    int ScriptNameTop() const;
    void SetResetLinkCaption(const QString& aCaption);
    // Keeps what the user last selected in the token edit: a line edit forgets its selection when a
    // list takes the focus, and the token must still replace it.
    void RememberTokenEditSelection();

    TKeyPressPanel* mActionResetDefaults = nullptr;
    int mTokenSelectionStart = 0;
    int mTokenSelectionLength = 0;
};
