#pragma once

#include <QWidget>

#include <vector>

class IConfigurationCommands;
class IConfigurationModel;
class IConfigurationPageHost;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TKeyPressPanel;

// The configuration window's page of one unlinked script (Panel_UnlinkedScript): a plain-text summary,
// a button to enable or disable it, "Configure" for the script wizard and "Delete". The selection is
// the window's; every change goes back through the window's events.
class TConfigurationUnlinkedScriptPage : public QWidget {
    Q_OBJECT
public:
    TConfigurationUnlinkedScriptPage(IConfigurationPageHost& aHost, const IConfigurationModel& aModel,
                                     IConfigurationCommands& aCommands, QWidget* aParent);

    // Fills the summary for the window's selected script.
    void ShowScriptSettings();
    // Re-translates the fixed texts; the summary keeps its lines until the page is shown again.
    void LanguageChanged();
    // The page's link, box and buttons in their Tab order.
    std::vector<QWidget*> TabOrder() const;

private:
    void FitScriptSettingsMemo();
    void ScriptDeleteClick();

    IConfigurationPageHost& mHost;
    const IConfigurationModel& mModel;
    IConfigurationCommands& mCommands;
    TKeyPressPanel* mActionCallFieldScriptInfo = nullptr;
    QLabel* Label_CallFieldScriptInfoHeader = nullptr;
    QFrame* Bevel_CallFieldScriptSettings = nullptr;
    QPlainTextEdit* Memo_CallFieldScriptSettings = nullptr;
    QPushButton* Button_ScriptEnable = nullptr;
    QPushButton* BitBtn_CallFieldScriptDelete = nullptr;
};
