/*
 * Hosts the configuration wizard as a dialog. A scrolling white panel holds one frame per step,
 * and a bottom bar holds Back, Next and Cancel. A controller, given this form as its step host,
 * decides the steps and keeps what has been collected. The host methods below work by index into
 * mStepFrames: they make, show, discard, read, check and store step frames. Each new frame is made
 * by the step factory, wired to the form's events, and filled with preset and stored values. Only
 * the visible frame gets answers or can move the wizard on. The owner starts a run with
 * CreateReplicator or UpdateReplicator, then calls ShowModal.
 */
#include "Unit_VoxidraConfiguration2014WizardForm.h"

#include "Unit_WindowPlacement.h"
#include "Unit_WizardSettingsPageAccess.h"
#include "Unit_WizardStepFrame.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// The names under which the options step's area and country codes are kept in NumberSettings.
const QString kAreaCode = QStringLiteral("AreaCode");
const QString kCountryCode = QStringLiteral("CountryCode");

// Values of Button_Next's "Tag" property. UpdateNextButton sets one together with the matching
// caption, and Button_NextClick branches on it.
constexpr int kNextTagNext = 0;
constexpr int kNextTagFinish = 1;
constexpr int kNextTagOK = 2;
// Passed to the focus follower as its margin, in pixels.
constexpr int kFocusMargin = 10;

template <typename T>
T* As(TWizardStepFrame* aStep) {
    // Null when the frame does not implement T, so callers try each interface in turn.
    return dynamic_cast<T*>(aStep);
}

QString NumberSettingText(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
                          const QString& aName) {
    // Gives empty text when the setting is missing, which LoadStepFromSettings reads as "not yet
    // stored".
    return VariantValueToText(GetIdentifierValue(aSettings, aName, QString()));
}

// Stores what a data step holds into aRecord; false for steps whose choice the wizard keeps itself.
bool StoreDataStep(TWizardStepFrame* aStep, TVoxidra2014CommunicationCommandReplicatorInfoRecord& aRecord) {
    // Only the first matching kind is stored. A settings page stores its type identifier and a
    // copy of its settings.
    if (auto* page = AsSettingsPage(aStep)) {
        aRecord.DatasourceType = PageDatasourceIdentifier(page);
        CopyIdentifierValueArray(PageDatasourceSettings(page), aRecord.DatasourceSettings);
    } else if (auto* fields = As<IWizardDatasourceFieldsStep>(aStep)) {
        CopyDatasourceFieldArray(fields->DatasourceFields(), aRecord.DatasourceFields);
    } else if (auto* options = As<IWizardDatasourceOptionsStep>(aStep)) {
        // The two codes are kept as named values in NumberSettings, not as fields of the record.
        aRecord.AutoUpdateFlags = options->Synchronization();
        aRecord.CloudSync = options->CloudSync();
        SetIdentifierValue(aRecord.NumberSettings, kAreaCode, options->AreaCode());
        SetIdentifierValue(aRecord.NumberSettings, kCountryCode, options->CountryCode());
    } else if (auto* notification = As<IWizardClientNotificationStep>(aStep)) {
        CopyNotificationTemplate(notification->NotificationTemplate(), aRecord.NotificationTemplate);
    } else if (auto* scripts = As<IWizardScriptsStep>(aStep)) {
        CopyReplicatorScriptArray(scripts->Scripts(), aRecord.Scripts);
    } else {
        return false;
    }
    return true;
}

} // namespace

// mController is built from the factory's data source types and script catalogue. That needs
// mSteps to be declared, and so initialised, before mController.
TVoxidraConfiguration2014WizardForm::TVoxidraConfiguration2014WizardForm(
    QWidget* aParent, std::unique_ptr<IWizardStepFactory> aSteps, const QString& aApplicationsFolder)
    : QDialog(aParent)
    , mSteps(std::move(aSteps))
    , mController(mSteps->DatasourceTypes(), mSteps->ScriptCatalogue(), aApplicationsFolder) {
    setObjectName(QStringLiteral("TVoxidraConfiguration2014WizardForm"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont formFont(QStringLiteral("Segoe UI"));
    formFont.setPixelSize(12);
    setFont(formFont);
    // Starts at the design size, and the minimum lets it shrink. Below the design size the step
    // panel scrolls.
    resize(kWidth, kHeight);
    setMinimumSize(kMinimumWidth, kMinimumHeight);

    ScrollBox_Main = new QScrollArea(this);
    ScrollBox_Main->setObjectName(QStringLiteral("ScrollBox_Main"));
    ScrollBox_Main->setFrameShape(QFrame::NoFrame);
    // Only the steps' own controls take the focus; the scroll bars follow it.
    ScrollBox_Main->setFocusPolicy(Qt::NoFocus);
    ScrollBox_Main->setWidgetResizable(true);
    // Made without a parent; setWidget below hands it to the scroll area.
    Panel_Main = new QWidget;
    Panel_Main->setObjectName(QStringLiteral("Panel_Main"));
    Panel_Main->setAutoFillBackground(true);
    // White is set on both the panel and the viewport, so the area behind the steps is white
    // either way.
    QPalette white = Panel_Main->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel_Main->setPalette(white);
    ScrollBox_Main->viewport()->setPalette(white);
    // A step is laid out for the design's page: below that size the page scrolls rather than cut.
    Panel_Main->setMinimumSize(kWidth, kHeight - kBottomHeight);
    // Resizes of the panel reach eventFilter, which stretches every step frame to the panel.
    Panel_Main->installEventFilter(this);
    ScrollBox_Main->setWidget(Panel_Main);
    // A control that takes the focus out of view is scrolled into it, however the focus came there.
    mFocusInView.Follow(ScrollBox_Main, kFocusMargin);

    Panel_Bottom = new QWidget(this);
    Panel_Bottom->setObjectName(QStringLiteral("Panel_Bottom"));
    auto button = [this](const char* aName, const QString& aCaption) {
        auto* made = new QPushButton(aCaption, Panel_Bottom);
        made->setObjectName(QLatin1String(aName));
        made->resize(75, 23);
        // Without auto-default, only Next, made default below, answers Enter.
        made->setAutoDefault(false);
        return made;
    };
    Button_Back = button("Button_Back", QStringLiteral("Back"));
    Button_Next = button("Button_Next", QStringLiteral("Next"));
    Button_Cancel = button("Button_Cancel", QStringLiteral("Cancel"));
    Button_Next->setDefault(true);
    // Starts as plain Next until a step is shown and UpdateNextButton chooses the tag.
    Button_Next->setProperty("Tag", kNextTagNext);
    connect(Button_Back, &QPushButton::clicked, this, [this] { Button_BackClick(); });
    connect(Button_Next, &QPushButton::clicked, this, [this] { Button_NextClick(); });
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { Button_CancelClick(); });
    // The form's own resizes go to eventFilter too, which lays out the bottom bar and the scroll
    // area by hand.
    installEventFilter(this);

    // The controller's texts, language and errors go through the form's own handlers, the same
    // ones the steps use.
    mController.SetOnTranslate([this](const QString& aText) { return DoTranslate(aText); });
    mController.SetOnGetCurrentLanguageId([this] { return DoGetCurrentLanguageId(); });
    mController.SetOnShowError([this](const QString& aText) { ShowError(aText); });
    mController.SetStepHost(this);
    // No step exists yet, so this only sets the title and the plain captions.
    LanguageChanged();
    // Placed for its screen's free area each time it opens: the wizard is opened again and again.
    new TScreenPlacement(this, QSize(kWidth, kHeight), QSize(kMinimumWidth, kMinimumHeight),
                         ScrollBox_Main->verticalScrollBar()->sizeHint().width(), true);
}

TVoxidraConfiguration2014WizardForm::~TVoxidraConfiguration2014WizardForm() {
    // The steps go before the factory and the events they were wired to.
    while (!mStepFrames.empty()) {
        // Frames are deleted from the back, in the reverse order of their creation.
        delete mStepFrames.back();
        mStepFrames.pop_back();
    }
}

// ---------------------------------------------------------------------------------------------------
// The owner's calls.

void TVoxidraConfiguration2014WizardForm::CreateReplicator() {
    // The previous run is cleared first, because the same form serves run after run.
    Reset();
    mController.StartCreate();
}

void TVoxidraConfiguration2014WizardForm::UpdateReplicator(
    const TVoxidra2014CommunicationEventReplicatorInfoRecord& aRecord,
    TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType) {
    Reset();
    mController.StartUpdate(aRecord, aUpdateType);
}

void TVoxidraConfiguration2014WizardForm::ShowModal() {
    // A change whose page cannot be made (a data source type this version has no page for) has
    // nothing to show.
    if (mStepFrames.empty())
        return;
    // exec blocks until accept (after a successful finish) or until reject, once CanClose agrees.
    exec();
}

// Brings an already open wizard to the front and gives it the focus.
void TVoxidraConfiguration2014WizardForm::BringToFront() {
    raise();
    activateWindow();
}

void TVoxidraConfiguration2014WizardForm::SecondTick() {
    // A copy: a step's tick may make the wizard move on.
    const std::vector<QPointer<TWizardStepFrame>> steps(mStepFrames.begin(), mStepFrames.end());
    // A frame that an earlier step's tick deleted reads as null here and is skipped.
    for (const QPointer<TWizardStepFrame>& step : steps)
        if (step)
            step->SecondTick();
}

void TVoxidraConfiguration2014WizardForm::LanguageChanged() {
    setWindowTitle(DoTranslate(QStringLiteral("Application pop-up installation")));
    Button_Back->setText(DoTranslate(QStringLiteral("Back")));
    Button_Cancel->setText(DoTranslate(QStringLiteral("Cancel")));
    Button_Next->setText(DoTranslate(QStringLiteral("Next")));
    // With a visible step, UpdateNextButton retranslates Next's caption as OK, Finish or Next.
    if (VisibleStepFrame())
        UpdateNextButton();
}

void TVoxidraConfiguration2014WizardForm::DatasourceRequestDataResponse(const QString& aRequestId,
                                                                        const QString& aFailReason,
                                                                        const TJsonValue* aResult) {
    // Only the visible step that asked with this identifier gets the answer; DeliverAnswer applies
    // the rules.
    DeliverAnswer(aRequestId, [&](TWizardStepFrame& aStep) {
        aStep.DatasourceRequestDataResponse(aFailReason, aResult);
    });
}

void TVoxidraConfiguration2014WizardForm::DatasourceRequestInfoResponse(const QString& aRequestId,
                                                                        const QString& aFailReason,
                                                                        const TJsonValue* aResult) {
    DeliverAnswer(aRequestId, [&](TWizardStepFrame& aStep) {
        aStep.DatasourceRequestInfoResponse(aFailReason, aResult);
    });
}

void TVoxidraConfiguration2014WizardForm::DeliverAnswer(
    const QString& aRequestId, const std::function<void(TWizardStepFrame&)>& aDeliver) {
    // An empty identifier is never delivered, for information answers as for data answers: it would
    // reach a step that asked nothing.
    QPointer<TWizardStepFrame> step = VisibleStepFrame();
    // Drops answers for a step no longer shown, and for a request the step has since replaced. For
    // example, if the step now waits for "r2", a late "r1" is ignored.
    if (aRequestId.isEmpty() || !step || step->AsyncRequestIdentifier() != aRequestId)
        return;
    // The step may move the wizard on here. QPointer then lets the check below skip a frame that
    // was deleted meanwhile.
    aDeliver(*step);
    // One answer is delivered once, also when the step moved the wizard on meanwhile.
    if (step && step->AsyncRequestIdentifier() == aRequestId)
        step->SetAsyncRequestIdentifier(QString());
}

TWizardStepFrame* TVoxidraConfiguration2014WizardForm::VisibleStepFrame() const {
    const int visible = mController.VisibleStep();
    // An index out of range, negative ones included, gives null, so callers treat it as "no step
    // shown".
    if (visible < 0 || static_cast<size_t>(visible) >= mStepFrames.size())
        return nullptr;
    return mStepFrames[static_cast<size_t>(visible)];
}

// ---------------------------------------------------------------------------------------------------
// Presets.

void TVoxidraConfiguration2014WizardForm::ReadApplicationXml(QString aName) {
    mController.ReadApplicationXml(std::move(aName));
}

// ---------------------------------------------------------------------------------------------------
// Steps.

void TVoxidraConfiguration2014WizardForm::Reset() {
    // Next is enabled again because FinishWizard disables it. Its tag goes back to plain Next.
    mController.Reset();
    Button_Next->setEnabled(true);
    Button_Next->setProperty("Tag", kNextTagNext);
}

void TVoxidraConfiguration2014WizardForm::DiscardSteps(size_t aFrom) {
    // Frames from aFrom on are removed from the back. With 5 frames and aFrom 3, frames 4 and then
    // 3 go, which leaves 0 to 2.
    while (mStepFrames.size() > aFrom) {
        TWizardStepFrame* step = mStepFrames.back();
        mStepFrames.pop_back();
        // Steps may be discarded from inside another step's event, which may still be running on
        // this one's behalf: it goes when control is back in the event loop.
        step->hide();
        step->deleteLater();
    }
}

bool TVoxidraConfiguration2014WizardForm::MakeStep(const TWizardStepPlan& aPlan) {
    // The last frame is passed because a fields step is built from the settings page just before
    // it.
    TWizardStepFrame* step = CreateStepFrame(aPlan, mStepFrames.empty() ? nullptr : mStepFrames.back());
    if (!step)
        return false;
    AddStepFrame(step);
    return true;
}

void TVoxidraConfiguration2014WizardForm::AddStepFrame(TWizardStepFrame* aStep) {
    mStepFrames.push_back(aStep);
    // Hidden before it is reparented, so it never shows over the step on view; lower keeps it
    // beneath that step.
    aStep->hide();
    aStep->setParent(Panel_Main);
    WireStepFrame(aStep);
    aStep->lower();
    // Initialize runs after wiring, so events a step raises while it initialises already reach the
    // form. Preset values are applied before stored ones, so stored values win where both apply.
    aStep->Initialize();
    aStep->setGeometry(Panel_Main->rect());
    ApplyPresetToStep(aStep);
    LoadStepFromSettings(aStep);
}

// Connects each step event to the form or the controller. Every lambda captures this, which is why
// the destructor deletes the frames itself before the form's members go.
void TVoxidraConfiguration2014WizardForm::WireStepFrame(TWizardStepFrame* aStep) {
    // Only the step on show moves the wizard: an answer that reaches a step the user has left (a
    // sign-in or a test read finishing late) must not move on from another one.
    aStep->SetOnCommandNext([this](QObject* aSender, bool aFlag) {
        if (aSender == VisibleStepFrame())
            mController.Next(aFlag);
    });
    aStep->SetOnDatasourceRequestData(
        [this](QObject*, const QString& aType, const QString& aRequestId,
               const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings, int32_t aCount) {
            // Data and information requests carry the cloud sync choice collected so far.
            DoDatasourceRequestData(aType, aRequestId, aSettings, aCount, mController.Collected().CloudSync);
        });
    aStep->SetOnDatasourceRequestInfo(
        [this](QObject*, const QString& aType, const QString& aRequestId,
               const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings, const QString& aInfo) {
            DoDatasourceRequestInfo(aType, aRequestId, aSettings, aInfo, mController.Collected().CloudSync);
        });
    // Steps read the preset application's data sources and its help file through the controller.
    aStep->SetOnGetApplicationDatasourceCount(
        [this](QObject*) { return mController.ApplicationDatasourceCount(); });
    aStep->SetOnGetApplicationDatasourceDescription(
        [this](QObject*, const QString& aId) { return mController.ApplicationDatasourceDescription(aId); });
    aStep->SetOnGetApplicationDatasourceId(
        [this](QObject*, int32_t aIndex) { return mController.ApplicationDatasourceId(aIndex); });
    aStep->SetOnGetApplicationDatasourceHelpPdf([this](QObject*) { return mController.HelpPdf(); });
    aStep->SetOnGetCurrentLanguageId([this](QObject*) { return DoGetCurrentLanguageId(); });
    aStep->SetOnLog([this](QObject*, const QString& aLine) { DoLog(aLine); });
    // Hiding a modal window ends its modal loop, so the wizard stays where it is while a nested
    // wizard, modal in its turn, is open over it.
    aStep->SetOnShowWizardForm([](QObject*, bool) {});
    aStep->SetOnStateChanged([this](QObject*) {
        // Back shows on every step except the first.
        Button_Back->setVisible(mController.VisibleStep() > 0);
        UpdateNextButton();
    });
    aStep->SetOnTestScript([this](QObject*, const TVoxidra2014CommunicationReplicatorScriptRecord& aScript,
                                  const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields) {
        return DoTestScript(mController.ScriptForTest(aScript), aFields);
    });
    aStep->SetOnTranslate([this](QObject*, const QString& aText) { return DoTranslate(aText); });
    // Only script steps get Confirm and ShowError. They go through the form, so the owner's events
    // apply to them as well.
    if (auto* scripts = As<IWizardScriptsStep>(aStep)) {
        scripts->SetOnConfirm(
            [this](const QString& aText, TQuestionKind aKind) { return Confirm(aText, aKind); });
        scripts->SetOnShowError([this](const QString& aText) { ShowError(aText); });
    }
}

// Gives a new frame the current preset data source: any headers meant for its step type, base
// settings for a settings page, and a default notification template.
void TVoxidraConfiguration2014WizardForm::ApplyPresetToStep(TWizardStepFrame* aStep) {
    // Without an application preset, steps keep their own headers and defaults.
    if (!mController.HasApplicationRecord())
        return;
    const auto& datasource = mController.CurrentPresetDatasource();
    const TVoxidra2014ConfigurationStepEnum type = aStep->StepType();
    // Every matching header is applied in turn, so when one step has several, the last one is the
    // one shown.
    for (const TStepHeaderRecord& header : datasource.StepHeaders)
        if (header.Step == type)
            aStep->SetPageHeader(header.Header);
    for (const TStepHeaderRecord& header : datasource.StepSubHeaders)
        if (header.Step == type)
            aStep->SetPageSubHeader(header.Header);
    if (auto* page = AsSettingsPage(aStep))
        SetPageDatasourceSettings(page, datasource.BaseSettings);
    if (auto* notification = As<IWizardClientNotificationStep>(aStep)) {
        // With no default template, the notification is left as the step made it.
        if (datasource.DefaultClientNotification.isEmpty())
            return;
        // The default template is applied only when every required field is among the collected
        // fields, in any letter case. One missing field leaves the step unchanged.
        for (const QString& required : datasource.DefaultClientNotificationRequiredFields) {
            bool present = false;
            for (const auto& field : mController.Collected().DatasourceFields)
                present = present || field.FieldLabel.compare(required, Qt::CaseInsensitive) == 0;
            if (!present)
                return;
        }
        TVoxidra2014CommunicationNotificationTemplateRecord defaults;
        // The first line becomes the header and the rest the body. Lines ["Call", "From x", "At
        // y"] give header "Call" and a body of the last two.
        defaults.Header = datasource.DefaultClientNotification.first();
        defaults.Body = datasource.DefaultClientNotification.mid(1);
        notification->SetNotificationTemplate(defaults);
    }
}

// Gives a new frame what has been collected so far, which overrides the preset where the rules
// below allow it.
void TVoxidraConfiguration2014WizardForm::LoadStepFromSettings(TWizardStepFrame* aStep) {
    const auto& settings = mController.Collected();
    // A new integration's steps start empty, unless they are made again after the page's source was
    // chosen anew: then what the user had made on them is given back.
    const bool isNew = settings.ReplicatorId.isEmpty();
    if (auto* notification = As<IWizardClientNotificationStep>(aStep)) {
        // A new integration's template is set only once it holds text; until then the preset
        // default applied earlier stays.
        if (!isNew || !settings.NotificationTemplate.Header.isEmpty() ||
            !settings.NotificationTemplate.Body.isEmpty())
            notification->SetNotificationTemplate(settings.NotificationTemplate);
        notification->ShowFieldsTakenOut(mController.FieldsTakenOutOfTemplate());
    } else if (auto* fields = As<IWizardDatasourceFieldsStep>(aStep)) {
        // Stored fields are applied only when there are any, so an empty list keeps the step's own
        // fields.
        if (!settings.DatasourceFields.empty())
            fields->ApplyStoredFields(settings.DatasourceFields);
    } else if (auto* scripts = As<IWizardScriptsStep>(aStep)) {
        scripts->ShowFieldsTakenOut(mController.FieldsTakenOutOfScripts());
        // Stored scripts win. Only a new integration with none opens the preset's opening script,
        // and only if the preset has one.
        if (!isNew || !settings.Scripts.empty()) {
            scripts->SetScripts(settings.Scripts);
        } else if (mController.HasApplicationRecord()) {
            const auto& datasource = mController.CurrentPresetDatasource();
            if (!datasource.OpenScript.isEmpty())
                scripts->OpenScript(datasource.OpenScript, datasource.OpenScriptKeys);
        }
    } else if (auto* options = As<IWizardDatasourceOptionsStep>(aStep)) {
        // A new integration's options start as this computer's; once stored (the country code is
        // never empty then) they are the user's, given back like the template and the scripts.
        if (isNew && NumberSettingText(settings.NumberSettings, kCountryCode).isEmpty())
            return;
        options->SetSynchronization(settings.AutoUpdateFlags);
        options->SetAreaCode(NumberSettingText(settings.NumberSettings, kAreaCode));
        options->SetCountryCode(NumberSettingText(settings.NumberSettings, kCountryCode));
        if (isNew)
            options->SetCloudSync(settings.CloudSync);
        else
            options->FixCloudSync(settings.CloudSync);
    } else if (auto* page = AsSettingsPage(aStep); page && !isNew) {
        // A settings page gets stored settings only for an existing integration; a new one keeps
        // the preset base settings from ApplyPresetToStep.
        SetPageDatasourceSettings(page, settings.DatasourceSettings);
    }
}

TWizardStepHolding TVoxidraConfiguration2014WizardForm::Holding(size_t aIndex) const {
    TWizardStepFrame* step = mStepFrames[aIndex];
    // Holds the step's application or preset data source choice, its data source type, and for
    // pages and fields steps their settings or fields. Other steps give an empty holding.
    TWizardStepHolding holds;
    if (auto* application = As<IWizardApplicationStep>(step)) {
        holds.mChoice = application->SelectedApplication();
    } else if (auto* presetDatasource = As<IWizardApplicationDatasourceStep>(step)) {
        holds.mChoice = presetDatasource->DatasourceId();
    } else if (auto* type = As<IWizardDatasourceTypeStep>(step)) {
        holds.mDatasourceType = type->SelectedDatasourceType();
    } else if (auto* page = AsSettingsPage(step)) {
        holds.mDatasourceType = PageDatasourceIdentifier(page);
        holds.mSettings = PageDatasourceSettings(page);
    } else if (auto* fields = As<IWizardDatasourceFieldsStep>(step)) {
        holds.mDatasourceType = fields->DatasourceIdentifier();
        holds.mFields = fields->DatasourceFields();
    }
    return holds;
}

bool TVoxidraConfiguration2014WizardForm::StepCanGoOn(size_t aIndex, bool aFlag) {
    TWizardStepFrame* step = mStepFrames[aIndex];
    // A settings page goes on when aFlag is set, and otherwise only when FinishConfiguration
    // succeeds. A fields step needs FieldsOK. Every other step always goes on.
    if (auto* page = AsSettingsPage(step))
        return aFlag || AsStep(page)->FinishConfiguration();
    if (auto* fields = As<IWizardDatasourceFieldsStep>(step))
        return fields->FieldsOK();
    return true;
}

bool TVoxidraConfiguration2014WizardForm::StoreDataStep(
    size_t aIndex, TVoxidra2014CommunicationCommandReplicatorInfoRecord& aRecord) const {
    // The :: prefix calls the free function from the unnamed namespace above, not this member.
    return ::StoreDataStep(mStepFrames[aIndex], aRecord);
}

TWizardStepFrame* TVoxidraConfiguration2014WizardForm::CreateDatasourceSettingsFrame(const QString& aType) {
    // Null for a data source type that has no page, which makes MakeStep return false.
    TWizardStepDataSourceSettingsFrame* page =
        mSteps->DatasourceTypes().CreateWizardStepFrame(aType, Panel_Main);
    if (!page)
        return nullptr;
    // Clearing the page's data source tells the controller that the source is being chosen anew.
    SetPageOnDatasourceClear(page, [this](QObject*) { mController.DatasourceChosenAnew(); });
    // Reported only once a page has actually been made.
    DoDatasourceConfigurationStarted(aType);
    return AsStep(page);
}

TWizardStepFrame* TVoxidraConfiguration2014WizardForm::CreateStepFrame(const TWizardStepPlan& aPlan,
                                                                       TWizardStepFrame* aFrom) {
    QWidget* parent = Panel_Main;
    const auto& collected = mController.Collected();
    // Each planned step maps to one factory call. An unknown step gives null, and MakeStep then
    // fails.
    switch (aPlan.mStep) {
    case eVoxidra2014ConfigurationStepApplication:
        return mSteps->CreateApplicationStep(parent);
    case eVoxidra2014ConfigurationStepApplicationDatasource:
        return mSteps->CreateApplicationDatasourceStep(parent);
    case eVoxidra2014ConfigurationStepDatasourceInformation:
        return mSteps->CreateDatasourceInformationStep(parent);
    case eVoxidra2014ConfigurationStepDatasourceType:
        return mSteps->CreateDatasourceTypeStep(parent);
    case eVoxidra2014ConfigurationStepDatasourceSettings:
        return CreateDatasourceSettingsFrame(aPlan.mDatasourceType);
    case eVoxidra2014ConfigurationStepDatasourceFields: {
        // The fields are made from the preview of the page they follow.
        auto* page = AsSettingsPage(aFrom);
        // Without a settings page directly before it, no fields step is made.
        if (!page)
            return nullptr;
        TWizardStepFrame* fields = mSteps->CreateDatasourceFieldsStep(
            parent, PagePreviewFields(page), PagePreviewRows(page), PageDatasourceIdentifier(page),
            mController.PresetFieldTypes());
        if (auto* contract = As<IWizardDatasourceFieldsStep>(fields)) {
            // The fields step gets its area and country codes from the controller when it asks for
            // them.
            contract->SetOnGetAreaCode([this](QObject*) { return mController.AreaCodeForFields(); });
            contract->SetOnGetCountryCode([this](QObject*) { return mController.CountryCodeForFields(); });
        }
        return fields;
    }
    case eVoxidra2014ConfigurationStepDatasourceOptions:
        return mSteps->CreateDatasourceOptionsStep(parent, aPlan.mDatasourceType);
    case eVoxidra2014ConfigurationStepClientNotification:
        return mSteps->CreateClientNotificationStep(parent, aPlan.mSingleStep, collected.DatasourceFields);
    case eVoxidra2014ConfigurationStepScripts:
        // A step without recognition gets the preset scripts but no fields and no settings.
        if (aPlan.mWithoutRecognition)
            return mSteps->CreateScriptsStep(parent, false, mController.PresetScripts(), {}, {},
                                             mController.XmlApplication());
        // A single-step change offers no preset scripts.
        return mSteps->CreateScriptsStep(
            parent, aPlan.mSingleStep,
            aPlan.mSingleStep ? TWizardPresetScripts() : mController.PresetScripts(),
            collected.DatasourceFields, collected.DatasourceSettings, mController.XmlApplication());
    case eVoxidra2014ConfigurationStepFinish:
        return mSteps->CreateSummaryStep(parent);
    default:
        return nullptr;
    }
}

void TVoxidraConfiguration2014WizardForm::ShowStep(size_t aIndex) {
    TWizardStepFrame* visible = mStepFrames[aIndex];
    // Every other frame is hidden, so only aIndex shows, even when frames were kept from an
    // earlier pass.
    for (TWizardStepFrame* step : mStepFrames)
        if (step != visible)
            step->hide();
    // The summary shows what will be saved now, also when it was kept from an earlier pass.
    if (auto* summary = As<IWizardSummaryStep>(visible)) {
        const auto& collected = mController.Collected();
        summary->ShowSummary(collected.ApplicationName,
                             DoGetDatasourceSummary(collected.DatasourceType, collected.DatasourceSettings),
                             collected.Scripts);
    }
    visible->setGeometry(Panel_Main->rect());
    visible->show();
    // Focus is set after show, because a hidden widget cannot take it.
    visible->InitializeFocus();
    Button_Back->setVisible(aIndex > 0);
    UpdateNextButton();
}

// Next's visibility, enabled state, caption and tag all follow the visible step; with no visible
// step it is hidden.
void TVoxidraConfiguration2014WizardForm::UpdateNextButton() {
    TWizardStepFrame* step = VisibleStepFrame();
    if (!step) {
        Button_Next->hide();
        return;
    }
    // The application step has no Next button; it can still move on through its command-next
    // event.
    if (step->StepType() == eVoxidra2014ConfigurationStepApplication) {
        Button_Next->hide();
        return;
    }
    Button_Next->show();
    Button_Next->setEnabled(step->ReadyToProceed());
    // A single-frame wizard takes precedence over the finish step: OK first, then Finish, else
    // Next.
    if (step->SingleFrameWizard()) {
        Button_Next->setProperty("Tag", kNextTagOK);
        Button_Next->setText(DoTranslate(QStringLiteral("OK")));
    } else if (step->StepType() == eVoxidra2014ConfigurationStepFinish) {
        Button_Next->setProperty("Tag", kNextTagFinish);
        Button_Next->setText(DoTranslate(QStringLiteral("Finish")));
    } else {
        Button_Next->setProperty("Tag", kNextTagNext);
        Button_Next->setText(DoTranslate(QStringLiteral("Next")));
    }
}

void TVoxidraConfiguration2014WizardForm::Button_NextClick() {
    // The tag chooses the action that UpdateNextButton set up. An unknown value does nothing.
    switch (Button_Next->property("Tag").toInt()) {
    case kNextTagNext:
        mController.Next(false);
        break;
    case kNextTagFinish:
        FinishWizard(false);
        break;
    case kNextTagOK:
        FinishWizard(true);
        break;
    default:
        break;
    }
}

void TVoxidraConfiguration2014WizardForm::FinishWizard(bool aSingleStep) {
    // Disabled while finishing, so a second click cannot finish twice. On failure,
    // UpdateNextButton restores it from the step's ReadyToProceed.
    Button_Next->setEnabled(false);
    if (!(aSingleStep ? mController.FinishSingleStep() : mController.Finish())) {
        UpdateNextButton();
        return;
    }
    // Only a successful finish closes the wizard, through accept, so the close question in reject
    // is not asked.
    accept();
}

// ---------------------------------------------------------------------------------------------------
// Closing.

void TVoxidraConfiguration2014WizardForm::ShowError(const QString& aText) {
    // When the owner's event is set, it replaces the message box.
    if (mShowErrorEvent)
        mShowErrorEvent(aText);
    else
        QMessageBox::critical(this, windowTitle(), aText, QMessageBox::Ok);
}

bool TVoxidraConfiguration2014WizardForm::Confirm(const QString& aText, TQuestionKind aKind) {
    // A step's question keeps its own kind: a deletion asked through here used to get the question
    // icon and Yes as its default, so Enter deleted.
    return mConfirmEvent ? mConfirmEvent(aText, aKind) : AskYesNo(this, aText, aKind);
}

bool TVoxidraConfiguration2014WizardForm::CanClose() {
    const QString question = mController.CloseQuestion();
    // With no question from the controller, the wizard closes at once; otherwise the user has to
    // confirm discarding.
    return question.isEmpty() || Confirm(question, TQuestionKind::eDiscard);
}

// Escape and the window's close button reach reject, so both ask CanClose first.
void TVoxidraConfiguration2014WizardForm::reject() {
    if (CanClose())
        QDialog::reject();
}

bool TVoxidraConfiguration2014WizardForm::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aEvent->type() == QEvent::Resize) {
        if (aWatched == this) {
            // The bottom bar keeps kBottomHeight at the foot of the window, and the scroll area
            // takes the rest.
            Panel_Bottom->setGeometry(0, height() - kBottomHeight, width(), kBottomHeight);
            ScrollBox_Main->setGeometry(0, 0, width(), height() - kBottomHeight);
            // The buttons keep their distance from the right edge. At design width shift is 0 and
            // Cancel sits at 671; at 100 pixels wider all three move 100 to the right.
            const int shift = width() - kWidth;
            Button_Back->move(509 + shift, 11);
            Button_Next->move(590 + shift, 11);
            Button_Cancel->move(671 + shift, 11);
        } else if (aWatched == Panel_Main) {
            // Each frame, hidden or not, is stretched to the panel, which is never smaller than
            // the design page.
            for (TWizardStepFrame* step : mStepFrames)
                step->setGeometry(Panel_Main->rect());
        }
    }
    return QDialog::eventFilter(aWatched, aEvent);
}
