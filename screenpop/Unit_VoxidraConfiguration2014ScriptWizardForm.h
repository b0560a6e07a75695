#pragma once

#include "Unit_ScriptCatalogue.h"
#include "Unit_WindowPlacement.h"
#include "Unit_WizardQuestion.h"
#include "records/Unit_CommunicationRecords.h"
#include "records/Unit_ConfigurationTypes.h"
#include "records/Unit_IdentifierValueRecord.h"
#include "settings/Unit_ProgramSettings.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class TWizardStepScriptFrame;

// Where the script wizard's pages find what differs per installation.
struct TScriptWizardOptions {
    // The predefined script files; scripts/ beside the program when empty.
    QString mScriptsFolder;
    // What a new start-application script offers as its program; nothing unless set.
    QString mDefaultProgram;
    // What a new web-page script offers: a web search whose query follows.
    QString mWebSearchAddress = TProgramSettings().mWebSearchAddress;
};

// Resolves field-type tokens: "%(" + type + ")" becomes "$(" + the label of the integration's first
// field of that type + ")"; tokens of types the integration lacks are deleted (letter case ignored).
QString ResolveFieldTypeTokens(const QString& aText,
                               const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields);

// The role of the wizard's forward button, kept in its Tag.
enum TScriptWizardNextRole {
    eScriptWizardNextRoleNext = 0,
    eScriptWizardNextRoleFinish = 1,
    eScriptWizardNextRoleOK = 2
};

// The modal window in which the user makes one screen-pop script or changes one, page by page, and can
// test it on the spot. It runs nothing itself: the catalogue, the language and the test come through
// its events from whoever opened it.
class TVoxidraConfiguration2014ScriptWizardForm : public QDialog {
    Q_OBJECT
public:
    explicit TVoxidraConfiguration2014ScriptWizardForm(
        QWidget* aOwner = nullptr, TScriptWizardOptions aOptions = TScriptWizardOptions());
    ~TVoxidraConfiguration2014ScriptWizardForm() override;

    // The design's client area and bottom row; a smaller screen gets a smaller window, down to the
    // minimum, whose page scrolls.
    static constexpr int kWidth = 758;
    static constexpr int kHeight = 540;
    static constexpr int kBottomHeight = 43;
    static constexpr int kMinimumWidth = 480;
    static constexpr int kMinimumHeight = 320;

    // The pages lie in Panel_Main, which ScrollBox_Main scrolls where the window is smaller than the
    // design.
    QScrollArea* ScrollBox_Main = nullptr;
    TFocusInView mFocusInView;
    QWidget* Panel_Main = nullptr;
    QWidget* Panel_Bottom = nullptr;
    QPushButton* Button_TestScript = nullptr;
    QLabel* Label_TestScriptResult = nullptr;
    QPushButton* Button_Back = nullptr;
    QPushButton* Button_Next = nullptr;
    QPushButton* Button_Cancel = nullptr;

    void SetOnGetCurrentLanguageId(TGetCurrentLanguageIdEvent aEvent) {
        mGetCurrentLanguageIdEvent = std::move(aEvent);
    }
    // The scripts a new script may start from, for the script type page; none while unset. Set before
    // an entry operation; the catalogue outlives the wizard.
    void SetScriptCatalogue(const IScriptCatalogue* aScripts) { mScripts = aScripts; }
    void SetOnTestScript(TTestScriptEvent aEvent) { mTestScriptEvent = std::move(aEvent); }
    void SetOnTranslate(TStringToStringEvent aEvent) { mTranslateEvent = std::move(aEvent); }
    // Asks the user whether an unfinished script may go; a message box when unassigned.
    void SetOnConfirm(TConfirmEvent aEvent) { mConfirmEvent = std::move(aEvent); }
    bool AlwaysNext() const { return mAlwaysNext; }
    void SetAlwaysNext(bool aAlwaysNext);

    void ApplyStaticLanguage();
    // Each runs the window modally and returns its result (QDialog::Accepted when the user finished).
    int CreateScript();
    int CreateScript(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields,
                     const TVoxidra2014CommunicationIdentifierValueRecordArray& aDatasourceSettings);
    int UpdateScript(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields,
                     const TVoxidra2014CommunicationIdentifierValueRecordArray& aDatasourceSettings,
                     const TVoxidra2014CommunicationReplicatorScriptRecord& aScriptRecord, bool aSkipToKeys);
    // The same without the modal run, for callers that drive the window themselves.
    void PrepareCreateScript(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields,
                             const TVoxidra2014CommunicationIdentifierValueRecordArray& aDatasourceSettings);
    void PrepareUpdateScript(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields,
                             const TVoxidra2014CommunicationIdentifierValueRecordArray& aDatasourceSettings,
                             const TVoxidra2014CommunicationReplicatorScriptRecord& aScriptRecord,
                             bool aSkipToKeys);
    // Called with the window shown, instead of the modal run (tests answer it).
    void SetOnShown(std::function<int(TVoxidraConfiguration2014ScriptWizardForm&)> aEvent) {
        mShownEvent = std::move(aEvent);
    }

    // The edited script; call fields are handed to macro scripts only.
    TVoxidra2014CommunicationReplicatorScriptRecord GetScriptRecord() const;
    const std::vector<TWizardStepScriptFrame*>& StepFrames() const { return mStepFrames; }
    int VisibleStep() const { return mVisibleStep; }
    TWizardStepScriptFrame* VisibleStepFrame() const;

    void Button_NextClick();
    void Button_BackClick();
    void Button_TestScriptClick();
    void Next();

public slots:
    // Esc and the window's close button end here: an unfinished script is not thrown away without
    // asking, as the recognition wizard asks. Cancel closes at once, as it always did.
    void reject() override;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

    uint16_t GetCurrentLanguageId();
    bool TestScript(const TVoxidra2014CommunicationReplicatorScriptRecord& aScriptRecord,
                    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields);
    QString Translate(const QString& aText);

private:
    void ResetPages();
    void AddStepFrame(TWizardStepScriptFrame* aPage);
    void DropPagesAfterVisible();
    void ShowVisibleStep();
    void RefreshButtons();
    void ApplyTypeChoice(const QString& aScriptXml,
                         TVoxidra2014CommunicationReplicatorScriptTypeEnum aScriptType);
    void AddPageForRecordKind();
    void AddKeystrokesPage();
    void Finish();
    int RunModal();
    // The script as the pages hold it now: each page's values over the edited record.
    TVoxidra2014CommunicationReplicatorScriptRecord RecordOfPages() const;
    bool CanClose();

    TVoxidra2014CommunicationReplicatorScriptRecord mScriptRecord;
    // The stored script a change started from; none for a new script.
    std::optional<TVoxidra2014CommunicationReplicatorScriptRecord> mStoredRecord;
    TVoxidra2014CommunicationReplicatorDatasourceFieldArray mDatasourceFields;
    TVoxidra2014CommunicationIdentifierValueRecordArray mDatasourceSettings;
    std::vector<TWizardStepScriptFrame*> mStepFrames;
    int mVisibleStep = 0;
    bool mAlwaysNext = false;
    TScriptWizardOptions mOptions;
    TGetCurrentLanguageIdEvent mGetCurrentLanguageIdEvent;
    const IScriptCatalogue* mScripts = nullptr;
    TTestScriptEvent mTestScriptEvent;
    TStringToStringEvent mTranslateEvent;
    TConfirmEvent mConfirmEvent;
    std::function<int(TVoxidraConfiguration2014ScriptWizardForm&)> mShownEvent;
};
