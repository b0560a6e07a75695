#pragma once

#include "Unit_KeyPressPanel.h"
#include "records/Unit_ConfigurationTypes.h"

#include <QColor>
#include <QPoint>
#include <QWidget>

class QLabel;
class TJsonValue;

// The base of every step page: the steps of both wizards and every data source's settings page. A step
// talks to nothing outside itself; it asks its wizard through the events below, which the wizard wires
// to itself, and answers to its data and information requests come back through the virtual
// operations. What a step only reads (the data source types, the script catalogue) it is given when it
// is made, by the step factory. Each event has a raising operation that supplies a fixed answer while it is
// unassigned, so a page also works on its own (in tests, or in a dialog that needs only a few of the events).
class TWizardStepFrame : public QWidget {
    Q_OBJECT
public:
    explicit TWizardStepFrame(QWidget* aParent = nullptr);
    ~TWizardStepFrame() override;

    QLabel* Label_Header = nullptr;

    // Properties.
    const QString& AsyncRequestIdentifier() const { return mAsyncRequestIdentifier; }
    void SetAsyncRequestIdentifier(const QString& aIdentifier) { mAsyncRequestIdentifier = aIdentifier; }
    bool SingleFrameWizard() const { return mSingleFrameWizard; }
    void SetSingleFrameWizard(bool aSingle) { mSingleFrameWizard = aSingle; }
    bool ReadyToProceed() const { return GetReadyToProceed(); }
    TVoxidra2014ConfigurationStepEnum StepType() const { return GetStepType(); }
    // PageHeader and PageSubHeader are written through the virtual setters below.

    // Events, assigned by the owning wizard.
    void SetOnCommandNext(TBooleanEvent aEvent) { mCommandNextEvent = std::move(aEvent); }
    void SetOnDatasourceRequestData(TDatasourceRequestDataEvent aEvent) {
        mDatasourceRequestDataEvent = std::move(aEvent);
    }
    void SetOnDatasourceRequestInfo(TDatasourceRequestInfoEvent aEvent) {
        mDatasourceRequestInfoEvent = std::move(aEvent);
    }
    void SetOnGetApplicationDatasourceCount(TGetIntegerEvent aEvent) {
        mGetApplicationDatasourceCountEvent = std::move(aEvent);
    }
    void SetOnGetApplicationDatasourceDescription(TStringToStringEvent aEvent) {
        mGetApplicationDatasourceDescriptionEvent = std::move(aEvent);
    }
    void SetOnGetApplicationDatasourceId(TIntegerToStringEvent aEvent) {
        mGetApplicationDatasourceIdEvent = std::move(aEvent);
    }
    void SetOnGetApplicationDatasourceHelpPdf(TGetStringEvent aEvent) {
        mGetApplicationDatasourceHelpPdfEvent = std::move(aEvent);
    }
    void SetOnGetCurrentLanguageId(TGetCurrentLanguageIdEvent aEvent) {
        mGetCurrentLanguageIdEvent = std::move(aEvent);
    }
    // Raised by the few steps that have something for the program's log.
    void SetOnLog(TStringEvent aEvent) { mLogEvent = std::move(aEvent); }
    void SetOnShowWizardForm(TBooleanEvent aEvent) { mShowWizardFormEvent = std::move(aEvent); }
    void SetOnStateChanged(TNotifyEvent aEvent) { mStateChangedEvent = std::move(aEvent); }
    void SetOnTestScript(TTestScriptEvent aEvent) { mTestScriptEvent = std::move(aEvent); }
    void SetOnTranslate(TStringToStringEvent aEvent) { mTranslateEvent = std::move(aEvent); }

    // The operations every step may override, in the order descendants rely on.
    // Sets the translated header and captions.
    virtual void ApplyStaticLanguage();
    // Lays the content out again after a resize.
    virtual void ResizeContent();
    virtual void ShowPageHeader(const QString& aText);
    virtual bool GetReadyToProceed() const;
    virtual TVoxidra2014ConfigurationStepEnum GetStepType() const = 0;
    virtual void SetPageHeader(const QString& aText);
    virtual void SetPageSubHeader(const QString& aText);
    // The answers to the step's data (preview) and information requests; aResult is none when the
    // answer carried no JSON object.
    virtual void DatasourceRequestDataResponse(const QString& aFailReason, const TJsonValue* aDataResult);
    virtual void DatasourceRequestInfoResponse(const QString& aFailReason, const TJsonValue* aInfoResult);
    // False keeps the wizard on this step.
    virtual bool FinishConfiguration();
    // Every override calls the inherited one first.
    virtual void Initialize();
    // Called each time the step becomes the visible one. By default the step's first input takes the
    // keyboard (FocusFirstInput): left where the last key was, it stayed on the wizard's buttons.
    virtual void InitializeFocus();
    // The first input in Tab order, or the first control that takes the focus when the step has no
    // input.
    void FocusFirstInput();
    virtual void SecondTick();

    int GetPageHeaderWidth() const;

    // A fresh identifier for the next data or information request, as decimal text. Identifiers come
    // from one counter for the whole process that only ever increases: two requests within the same
    // millisecond must not share one, or the first answer would reach the newer request and the real
    // answer would be dropped.
    static QString NewAsyncRequestIdentifier();

    // A keyboard-operable link: a panel holding one label whose click runs aOnClick (with the label
    // as sender). Focus and hover live in bits 0 and 1 of the panel's tag, which starts at aTag; the
    // caption is underlined while either is set. Enter and Space click the link once.
    static TKeyPressPanel* CreateLinkPanel(QWidget* aParent, const QString& aCaption, const QColor& aColor,
                                           const QColor& aFontColor, const QPoint& aPosition, int aTag,
                                           TNotifyEvent aOnClick);

    // Handlers for the events of a nested dialog or wizard, so that its questions reach this step's
    // owner.
    uint16_t ForwardGetCurrentLanguageId(QObject* aSender);
    bool ForwardTestScript(QObject* aSender, const TVoxidra2014CommunicationReplicatorScriptRecord& aScript,
                           const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields);
    QString ForwardTranslate(QObject* aSender, const QString& aText);

protected:
    void resizeEvent(QResizeEvent* aEvent) override;
    void FrameResize();

    // Raising operations; each answers its fixed default while its event is unassigned.
    void CommandNext(bool aFlag);
    void DatasourceRequestData(const QString& aDatasourceIdentifier, const QString& aRequestIdentifier,
                               const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
                               int32_t aCount);
    void DatasourceRequestInfo(const QString& aDatasourceIdentifier, const QString& aRequestIdentifier,
                               const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
                               const QString& aInfo);
    int32_t GetApplicationDatasourceCount();
    QString GetApplicationDatasourceDescription(const QString& aId);
    QString GetApplicationDatasourceId(int32_t aIndex);
    QString GetApplicationDatasourceHelpPdf();
    uint16_t GetCurrentLanguageId();
    void ShowWizardForm(bool aFlag);
    void StateChanged();
    void Log(const QString& aLine);
    bool TestScript(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript,
                    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields);
    QString Translate(const QString& aText);

    QString mAsyncRequestIdentifier;
    bool mSingleFrameWizard = false;

private:
    TBooleanEvent mCommandNextEvent;
    TDatasourceRequestDataEvent mDatasourceRequestDataEvent;
    TDatasourceRequestInfoEvent mDatasourceRequestInfoEvent;
    TGetIntegerEvent mGetApplicationDatasourceCountEvent;
    TStringToStringEvent mGetApplicationDatasourceDescriptionEvent;
    TIntegerToStringEvent mGetApplicationDatasourceIdEvent;
    TGetStringEvent mGetApplicationDatasourceHelpPdfEvent;
    TGetCurrentLanguageIdEvent mGetCurrentLanguageIdEvent;
    TStringEvent mLogEvent;
    TBooleanEvent mShowWizardFormEvent;
    TNotifyEvent mStateChangedEvent;
    TTestScriptEvent mTestScriptEvent;
    TStringToStringEvent mTranslateEvent;
};
