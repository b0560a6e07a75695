#pragma once

#include "Unit_RecognitionWizardView.h"
#include "Unit_WizardStepFactory.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <vector>

class QPushButton;
class QScrollArea;
class TWizardStepFrame;

// The modal window in which the user creates an integration or changes part of one. It owns its step
// pages, decides which step follows which, collects what each produced into one working record and
// hands that record to its owner with OnWizardFinished. Everything it needs from outside it asks
// through its events.
class TVoxidraConfiguration2014WizardForm : public QDialog, public IRecognitionWizardView {
    Q_OBJECT
public:
    // aSteps makes the wizard's own steps and holds the lists they read; the settings pages come from
    // its data source types.
    TVoxidraConfiguration2014WizardForm(QWidget* aParent, std::unique_ptr<IWizardStepFactory> aSteps,
                                        const QString& aApplicationsFolder);
    ~TVoxidraConfiguration2014WizardForm() override;

    // The design's client area and bottom row; a smaller screen gets a smaller window, down to the
    // minimum, whose step page scrolls.
    static constexpr int kWidth = 758;
    static constexpr int kHeight = 540;
    static constexpr int kBottomHeight = 43;
    static constexpr int kMinimumWidth = 480;
    static constexpr int kMinimumHeight = 320;

    // The step pages lie in Panel_Main, which ScrollBox_Main scrolls where the window is smaller
    // than the design.
    QScrollArea* ScrollBox_Main = nullptr;
    QWidget* Panel_Main = nullptr;
    QWidget* Panel_Bottom = nullptr;
    QPushButton* Button_Back = nullptr;
    QPushButton* Button_Next = nullptr;
    QPushButton* Button_Cancel = nullptr;

    // IRecognitionWizardView.
    void CreateReplicator() override;
    void UpdateReplicator(const TVoxidra2014CommunicationEventReplicatorInfoRecord& aReplicatorInfoRecord,
                          TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType) override;
    void ShowModal() override;
    bool IsOpen() const override { return isVisible(); }
    void BringToFront() override;
    void SecondTick() override;
    void LanguageChanged() override;
    void DatasourceRequestDataResponse(const QString& aRequestId, const QString& aFailReason,
                                       const TJsonValue* aResult) override;
    void DatasourceRequestInfoResponse(const QString& aRequestId, const QString& aFailReason,
                                       const TJsonValue* aResult) override;

    // The telephony area code and the country calling code of this computer, for the fields step when
    // the integration names none; the settings and the locale when unassigned.
    void SetOnGetComputerAreaCode(TGetStringEvent aEvent) { mGetComputerAreaCodeEvent = std::move(aEvent); }
    void SetOnGetComputerCountryCode(TGetStringEvent aEvent) {
        mGetComputerCountryCodeEvent = std::move(aEvent);
    }
    // Asks the user a yes/no question of its kind; a message box when unassigned.
    void SetOnConfirm(TConfirmEvent aEvent) { mConfirmEvent = std::move(aEvent); }
    // Tells the user of an error; a message box when unassigned.
    void SetOnShowError(std::function<void(const QString& aText)> aEvent) {
        mShowErrorEvent = std::move(aEvent);
    }

    // The state, for the owner's and the tests' checks.
    const std::vector<TWizardStepFrame*>& StepFrames() const { return mStepFrames; }
    int VisibleStep() const { return mVisibleStep; }
    TWizardStepFrame* VisibleStepFrame() const;
    const TVoxidra2014CommunicationCommandReplicatorInfoRecord& CurrentSettings() const {
        return mCurrentSettings;
    }
    const QString& ApplicationXmlFile() const { return mApplicationXmlFile; }
    bool HasApplicationRecord() const { return mApplicationRecord.has_value(); }

    // The user's moves.
    void StepNext(bool aFlag);
    void StepBack();
    void Button_NextClick();
    void Button_BackClick() { StepBack(); }
    void Button_CancelClick() { reject(); }

    // Reads the preset aName from the applications folder; see the presets' reader.
    void ReadApplicationXml(QString aName);

public slots:
    // Esc, Cancel and the window's close button all end here; the close query decides.
    void reject() override;

protected:
    QObject* EventSender() override { return this; }
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    enum class TCloseQuery { eNone, eCreateReplicator, eUpdateReplicator };

    // Hands an answer to the visible step when it is the one that asked.
    void DeliverAnswer(const QString& aRequestId, const std::function<void(TWizardStepFrame&)>& aDeliver);
    void Reset();
    void FreeSteps(size_t aFrom);
    void AddStepFrame(TWizardStepFrame* aStep);
    void WireStepFrame(TWizardStepFrame* aStep);
    void ApplyPresetToStep(TWizardStepFrame* aStep);
    void LoadStepFromSettings(TWizardStepFrame* aStep);
    void StoreStep(TWizardStepFrame* aStep);
    // The step that follows aStep in the usual order, made now; null when none follows or it could
    // not be made. aGoOn is false when aStep's condition to go on fails.
    TWizardStepFrame* CreateNextStep(TWizardStepFrame* aStep, bool aFlag, bool& aGoOn);
    TWizardStepFrame* CreateDatasourceSettingsFrame(const QString& aType);
    void DatasourceClear();
    bool IsVisibleStepSkipped();
    // aSelected, an application step's choice, is the preset (or the custom configuration) in use.
    bool IsChosenApplication(const QString& aSelected) const;
    void DiscardLaterStepsIfChanged();
    void ResetCollectedSettings();
    void ShowVisibleStep();
    void UpdateNextButton();
    void FinishWizard();
    bool StepFrameTestScript(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript,
                             const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields);
    bool CanClose();

    const TVoxidra2014ConfigurationApplicationDatasourceRecord& CurrentPresetDatasource() const;
    bool PresetDatasourceIsNone() const;
    QString XmlApplication() const;
    QString HelpPdf() const;
    QString AreaCodeForFields() const;
    QString CountryCodeForFields() const;
    TWizardPresetScripts PresetScripts() const;
    bool Confirm(const QString& aText, TQuestionKind aKind);
    void ShowError(const QString& aText);

    std::unique_ptr<IWizardStepFactory> mSteps;
    QString mApplicationsFolder;

    QString mApplicationXmlFile;
    std::optional<TVoxidra2014ConfigurationApplicationRecord> mApplicationRecord;
    QString mApplicationDatasourceId;
    TVoxidra2014CommunicationCommandReplicatorInfoRecord mCurrentSettings;
    std::optional<TVoxidra2014CommunicationCommandReplicatorInfoRecord> mExistingSettings;
    std::vector<TWizardStepFrame*> mStepFrames;
    int mVisibleStep = 0;
    TCloseQuery mCloseQuery = TCloseQuery::eNone;

    TGetStringEvent mGetComputerAreaCodeEvent;
    TGetStringEvent mGetComputerCountryCodeEvent;
    TConfirmEvent mConfirmEvent;
    std::function<void(const QString&)> mShowErrorEvent;
};
