#pragma once

#include "Unit_RecognitionWizardView.h"
#include "Unit_WindowPlacement.h"
#include "Unit_WizardController.h"
#include "Unit_WizardStepFactory.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <vector>

class QPushButton;
class QScrollArea;
class TWizardStepFrame;

// The modal window in which the user creates an integration or changes part of one. It owns its step
// pages: it makes and shows them as its controller walks the sequence, tells it what they hold and
// forwards the user's moves; the controller collects the record and finishes. Everything it needs
// from outside it asks through its events.
class TVoxidraConfiguration2014WizardForm : public QDialog,
                                            public IRecognitionWizardView,
                                            private IWizardStepHost {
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
    TFocusInView mFocusInView;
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
    void SetCommands(IWizardCommands* aCommands) override { mController.SetCommands(aCommands); }

    // The telephony area code and the country calling code of this computer, for the fields step when
    // the integration names none; the settings and the locale when unassigned.
    void SetOnGetComputerAreaCode(TGetStringEvent aEvent) {
        mController.SetOnGetComputerAreaCode([aEvent] { return aEvent ? aEvent(nullptr) : QString(); });
    }
    void SetOnGetComputerCountryCode(TGetStringEvent aEvent) {
        mController.SetOnGetComputerCountryCode([aEvent] { return aEvent ? aEvent(nullptr) : QString(); });
    }
    // Asks the user a yes/no question of its kind; a message box when unassigned.
    void SetOnConfirm(TConfirmEvent aEvent) { mConfirmEvent = std::move(aEvent); }
    // Tells the user of an error; a message box when unassigned.
    void SetOnShowError(std::function<void(const QString& aText)> aEvent) {
        mShowErrorEvent = std::move(aEvent);
    }

    // The state, for the owner's and the tests' checks.
    const std::vector<TWizardStepFrame*>& StepFrames() const { return mStepFrames; }
    int VisibleStep() const { return mController.VisibleStep(); }
    TWizardStepFrame* VisibleStepFrame() const;
    const TWizardController& Controller() const { return mController; }
    const TVoxidra2014CommunicationCommandReplicatorInfoRecord& CurrentSettings() const {
        return mController.Collected();
    }
    const QString& ApplicationXmlFile() const { return mController.ApplicationXmlFile(); }
    bool HasApplicationRecord() const { return mController.HasApplicationRecord(); }

    // The user's moves.
    void StepNext(bool aFlag) { mController.Next(aFlag); }
    void StepBack() { mController.Back(); }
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
    // IWizardStepHost.
    bool MakeStep(const TWizardStepPlan& aPlan) override;
    void DiscardSteps(size_t aFrom) override;
    TWizardStepHolding Holding(size_t aIndex) const override;
    bool StepCanGoOn(size_t aIndex, bool aFlag) override;
    bool StoreDataStep(size_t aIndex,
                       TVoxidra2014CommunicationCommandReplicatorInfoRecord& aRecord) const override;
    void ShowStep(size_t aIndex) override;
    void StepStays() override { UpdateNextButton(); }

    // Hands an answer to the visible step when it is the one that asked.
    void DeliverAnswer(const QString& aRequestId, const std::function<void(TWizardStepFrame&)>& aDeliver);
    void Reset();
    void AddStepFrame(TWizardStepFrame* aStep);
    void WireStepFrame(TWizardStepFrame* aStep);
    void ApplyPresetToStep(TWizardStepFrame* aStep);
    void LoadStepFromSettings(TWizardStepFrame* aStep);
    // The step aPlan names, made now; null when none is planned or it could not be made. aFrom is the
    // step it follows (the fields are made from its page's preview).
    TWizardStepFrame* CreateStepFrame(const TWizardStepPlan& aPlan, TWizardStepFrame* aFrom);
    TWizardStepFrame* CreateDatasourceSettingsFrame(const QString& aType);
    void UpdateNextButton();
    // Finish on the summary, or OK on a single-step change (aSingleStep).
    void FinishWizard(bool aSingleStep);
    bool CanClose();

    bool Confirm(const QString& aText, TQuestionKind aKind);
    void ShowError(const QString& aText);

    std::unique_ptr<IWizardStepFactory> mSteps;
    TWizardController mController;
    // The made steps, one for each step of the controller's sequence.
    std::vector<TWizardStepFrame*> mStepFrames;

    TConfirmEvent mConfirmEvent;
    std::function<void(const QString&)> mShowErrorEvent;
};
