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

#include <algorithm>

namespace {

const QString kAreaCode = QStringLiteral("AreaCode");
const QString kCountryCode = QStringLiteral("CountryCode");

constexpr int kNextTagNext = 0;
constexpr int kNextTagFinish = 1;
constexpr int kNextTagOK = 2;
constexpr int kFocusMargin = 10;

template <typename T>
T* As(TWizardStepFrame* aStep) {
    return dynamic_cast<T*>(aStep);
}

QString NumberSettingText(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
                          const QString& aName) {
    return VariantValueToText(GetIdentifierValue(aSettings, aName, QString()));
}

// Stores what a data step holds into aRecord; false for steps whose choice the wizard keeps itself.
bool StoreDataStep(TWizardStepFrame* aStep, TVoxidra2014CommunicationCommandReplicatorInfoRecord& aRecord) {
    if (auto* page = AsSettingsPage(aStep)) {
        aRecord.DatasourceType = PageDatasourceIdentifier(page);
        CopyIdentifierValueArray(PageDatasourceSettings(page), aRecord.DatasourceSettings);
    } else if (auto* fields = As<IWizardDatasourceFieldsStep>(aStep)) {
        CopyDatasourceFieldArray(fields->DatasourceFields(), aRecord.DatasourceFields);
    } else if (auto* options = As<IWizardDatasourceOptionsStep>(aStep)) {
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
    resize(kWidth, kHeight);
    setMinimumSize(kMinimumWidth, kMinimumHeight);

    ScrollBox_Main = new QScrollArea(this);
    ScrollBox_Main->setObjectName(QStringLiteral("ScrollBox_Main"));
    ScrollBox_Main->setFrameShape(QFrame::NoFrame);
    // Only the steps' own controls take the focus; the scroll bars follow it.
    ScrollBox_Main->setFocusPolicy(Qt::NoFocus);
    ScrollBox_Main->setWidgetResizable(true);
    Panel_Main = new QWidget;
    Panel_Main->setObjectName(QStringLiteral("Panel_Main"));
    Panel_Main->setAutoFillBackground(true);
    QPalette white = Panel_Main->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel_Main->setPalette(white);
    ScrollBox_Main->viewport()->setPalette(white);
    // A step is laid out for the design's page: below that size the page scrolls rather than cut.
    Panel_Main->setMinimumSize(kWidth, kHeight - kBottomHeight);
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
        made->setAutoDefault(false);
        return made;
    };
    Button_Back = button("Button_Back", QStringLiteral("Back"));
    Button_Next = button("Button_Next", QStringLiteral("Next"));
    Button_Cancel = button("Button_Cancel", QStringLiteral("Cancel"));
    Button_Next->setDefault(true);
    Button_Next->setProperty("Tag", kNextTagNext);
    connect(Button_Back, &QPushButton::clicked, this, [this] { Button_BackClick(); });
    connect(Button_Next, &QPushButton::clicked, this, [this] { Button_NextClick(); });
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { Button_CancelClick(); });
    installEventFilter(this);

    mController.SetOnTranslate([this](const QString& aText) { return DoTranslate(aText); });
    mController.SetOnGetCurrentLanguageId([this] { return DoGetCurrentLanguageId(); });
    mController.SetOnShowError([this](const QString& aText) { ShowError(aText); });
    mController.SetCommands(&mFinishedCommand);
    LanguageChanged();
    // Placed for its screen's free area each time it opens: the wizard is opened again and again.
    new TScreenPlacement(this, QSize(kWidth, kHeight), QSize(kMinimumWidth, kMinimumHeight),
                         ScrollBox_Main->verticalScrollBar()->sizeHint().width(), true);
}

TVoxidraConfiguration2014WizardForm::~TVoxidraConfiguration2014WizardForm() {
    // The steps go before the factory and the events they were wired to.
    while (!mStepFrames.empty()) {
        delete mStepFrames.back();
        mStepFrames.pop_back();
    }
}

// ---------------------------------------------------------------------------------------------------
// The owner's calls.

void TVoxidraConfiguration2014WizardForm::CreateReplicator() {
    Reset();
    AddStepFrame(MakeStep(mController.StartCreate()));
    mVisibleStep = 0;
    ShowVisibleStep();
    mCloseQuery = TCloseQuery::eCreateReplicator;
}

void TVoxidraConfiguration2014WizardForm::UpdateReplicator(
    const TVoxidra2014CommunicationEventReplicatorInfoRecord& aRecord,
    TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType) {
    Reset();
    const TWizardStepPlan first = mController.StartUpdate(aRecord, aUpdateType);
    mVisibleStep = 0;
    AddStepFrame(MakeStep(first));
    Button_Next->setProperty("Tag", first.mSingleStep ? kNextTagOK : kNextTagNext);
    ShowVisibleStep();
    mCloseQuery = TCloseQuery::eUpdateReplicator;
}

void TVoxidraConfiguration2014WizardForm::ShowModal() {
    // A change whose page cannot be made (a data source type this version has no page for) has
    // nothing to show.
    if (mStepFrames.empty())
        return;
    exec();
}

void TVoxidraConfiguration2014WizardForm::BringToFront() {
    raise();
    activateWindow();
}

void TVoxidraConfiguration2014WizardForm::SecondTick() {
    // A copy: a step's tick may make the wizard move on.
    const std::vector<QPointer<TWizardStepFrame>> steps(mStepFrames.begin(), mStepFrames.end());
    for (const QPointer<TWizardStepFrame>& step : steps)
        if (step)
            step->SecondTick();
}

void TVoxidraConfiguration2014WizardForm::LanguageChanged() {
    setWindowTitle(DoTranslate(QStringLiteral("Application pop-up installation")));
    Button_Back->setText(DoTranslate(QStringLiteral("Back")));
    Button_Cancel->setText(DoTranslate(QStringLiteral("Cancel")));
    Button_Next->setText(DoTranslate(QStringLiteral("Next")));
    if (VisibleStepFrame())
        UpdateNextButton();
}

void TVoxidraConfiguration2014WizardForm::DatasourceRequestDataResponse(const QString& aRequestId,
                                                                        const QString& aFailReason,
                                                                        const TJsonValue* aResult) {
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
    if (aRequestId.isEmpty() || !step || step->AsyncRequestIdentifier() != aRequestId)
        return;
    aDeliver(*step);
    // One answer is delivered once, also when the step moved the wizard on meanwhile.
    if (step && step->AsyncRequestIdentifier() == aRequestId)
        step->SetAsyncRequestIdentifier(QString());
}

TWizardStepFrame* TVoxidraConfiguration2014WizardForm::VisibleStepFrame() const {
    if (mVisibleStep < 0 || static_cast<size_t>(mVisibleStep) >= mStepFrames.size())
        return nullptr;
    return mStepFrames[static_cast<size_t>(mVisibleStep)];
}

// ---------------------------------------------------------------------------------------------------
// Presets.

void TVoxidraConfiguration2014WizardForm::ReadApplicationXml(QString aName) {
    mController.ReadApplicationXml(std::move(aName));
}

// ---------------------------------------------------------------------------------------------------
// Steps.

void TVoxidraConfiguration2014WizardForm::Reset() {
    mController.Reset();
    FreeSteps(0);
    mVisibleStep = -1;
    mCloseQuery = TCloseQuery::eNone;
    Button_Next->setEnabled(true);
    Button_Next->setProperty("Tag", kNextTagNext);
}

void TVoxidraConfiguration2014WizardForm::FreeSteps(size_t aFrom) {
    while (mStepFrames.size() > aFrom) {
        TWizardStepFrame* step = mStepFrames.back();
        mStepFrames.pop_back();
        // Steps may be discarded from inside another step's event, which may still be running on
        // this one's behalf: it goes when control is back in the event loop.
        step->hide();
        step->deleteLater();
    }
}

void TVoxidraConfiguration2014WizardForm::AddStepFrame(TWizardStepFrame* aStep) {
    if (!aStep)
        return;
    mStepFrames.push_back(aStep);
    aStep->hide();
    aStep->setParent(Panel_Main);
    WireStepFrame(aStep);
    aStep->lower();
    aStep->Initialize();
    aStep->setGeometry(Panel_Main->rect());
    ApplyPresetToStep(aStep);
    LoadStepFromSettings(aStep);
}

void TVoxidraConfiguration2014WizardForm::WireStepFrame(TWizardStepFrame* aStep) {
    // Only the step on show moves the wizard: an answer that reaches a step the user has left (a
    // sign-in or a test read finishing late) must not move on from another one.
    aStep->SetOnCommandNext([this](QObject* aSender, bool aFlag) {
        if (aSender == VisibleStepFrame())
            StepNext(aFlag);
    });
    aStep->SetOnDatasourceRequestData(
        [this](QObject*, const QString& aType, const QString& aRequestId,
               const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings, int32_t aCount) {
            DoDatasourceRequestData(aType, aRequestId, aSettings, aCount, mController.Collected().CloudSync);
        });
    aStep->SetOnDatasourceRequestInfo(
        [this](QObject*, const QString& aType, const QString& aRequestId,
               const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings, const QString& aInfo) {
            DoDatasourceRequestInfo(aType, aRequestId, aSettings, aInfo, mController.Collected().CloudSync);
        });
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
        Button_Back->setVisible(mVisibleStep > 0);
        UpdateNextButton();
    });
    aStep->SetOnTestScript([this](QObject*, const TVoxidra2014CommunicationReplicatorScriptRecord& aScript,
                                  const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields) {
        return DoTestScript(mController.ScriptForTest(aScript), aFields);
    });
    aStep->SetOnTranslate([this](QObject*, const QString& aText) { return DoTranslate(aText); });
    if (auto* scripts = As<IWizardScriptsStep>(aStep)) {
        scripts->SetOnConfirm(
            [this](const QString& aText, TQuestionKind aKind) { return Confirm(aText, aKind); });
        scripts->SetOnShowError([this](const QString& aText) { ShowError(aText); });
    }
}

void TVoxidraConfiguration2014WizardForm::ApplyPresetToStep(TWizardStepFrame* aStep) {
    if (!mController.HasApplicationRecord())
        return;
    const auto& datasource = mController.CurrentPresetDatasource();
    const TVoxidra2014ConfigurationStepEnum type = aStep->StepType();
    for (const TStepHeaderRecord& header : datasource.StepHeaders)
        if (header.Step == type)
            aStep->SetPageHeader(header.Header);
    for (const TStepHeaderRecord& header : datasource.StepSubHeaders)
        if (header.Step == type)
            aStep->SetPageSubHeader(header.Header);
    if (auto* page = AsSettingsPage(aStep))
        SetPageDatasourceSettings(page, datasource.BaseSettings);
    if (auto* notification = As<IWizardClientNotificationStep>(aStep)) {
        if (datasource.DefaultClientNotification.isEmpty())
            return;
        for (const QString& required : datasource.DefaultClientNotificationRequiredFields) {
            bool present = false;
            for (const auto& field : mController.Collected().DatasourceFields)
                present = present || field.FieldLabel.compare(required, Qt::CaseInsensitive) == 0;
            if (!present)
                return;
        }
        TVoxidra2014CommunicationNotificationTemplateRecord defaults;
        defaults.Header = datasource.DefaultClientNotification.first();
        defaults.Body = datasource.DefaultClientNotification.mid(1);
        notification->SetNotificationTemplate(defaults);
    }
}

void TVoxidraConfiguration2014WizardForm::LoadStepFromSettings(TWizardStepFrame* aStep) {
    const auto& settings = mController.Collected();
    // A new integration's steps start empty, unless they are made again after the page's source was
    // chosen anew: then what the user had made on them is given back.
    const bool isNew = settings.ReplicatorId.isEmpty();
    if (auto* notification = As<IWizardClientNotificationStep>(aStep)) {
        if (!isNew || !settings.NotificationTemplate.Header.isEmpty() ||
            !settings.NotificationTemplate.Body.isEmpty())
            notification->SetNotificationTemplate(settings.NotificationTemplate);
    } else if (auto* fields = As<IWizardDatasourceFieldsStep>(aStep)) {
        if (!settings.DatasourceFields.empty())
            fields->ApplyStoredFields(settings.DatasourceFields);
    } else if (auto* scripts = As<IWizardScriptsStep>(aStep)) {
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
        SetPageDatasourceSettings(page, settings.DatasourceSettings);
    }
}

void TVoxidraConfiguration2014WizardForm::StoreStep(TWizardStepFrame* aStep) {
    if (auto* application = As<IWizardApplicationStep>(aStep))
        mController.StoreApplication(application->SelectedApplication());
    else if (auto* presetDatasource = As<IWizardApplicationDatasourceStep>(aStep))
        mController.StorePresetDatasource(presetDatasource->DatasourceId());
    else if (aStep->StepType() == eVoxidra2014ConfigurationStepDatasourceInformation)
        mController.StoreInformation();
    else
        StoreDataStep(aStep, mController.Collected());
}

TWizardStepFrame* TVoxidraConfiguration2014WizardForm::CreateDatasourceSettingsFrame(const QString& aType) {
    TWizardStepDataSourceSettingsFrame* page =
        mSteps->DatasourceTypes().CreateWizardStepFrame(aType, Panel_Main);
    if (!page)
        return nullptr;
    SetPageOnDatasourceClear(page, [this](QObject*) { DatasourceClear(); });
    DoDatasourceConfigurationStarted(aType);
    return AsStep(page);
}

void TVoxidraConfiguration2014WizardForm::DatasourceClear() {
    // Another file, folder or connection changes what the preview holds, so the steps after the page
    // are made again from the new one. What the user made on them stays collected: the scripts and the
    // template go to the new steps as they are (a field they name that the new source lacks is marked
    // there), and the fields find their columns again by identifier. Emptying them here lost a whole
    // integration's scripts and template when the same file was only chosen again.
    mController.ClearDatasourceSettings();
    FreeSteps(static_cast<size_t>(std::max(mVisibleStep + 1, 0)));
    UpdateNextButton();
}

QString TVoxidraConfiguration2014WizardForm::DatasourceTypeOf(TWizardStepFrame* aStep) const {
    if (auto* type = As<IWizardDatasourceTypeStep>(aStep))
        return type->SelectedDatasourceType();
    if (auto* page = AsSettingsPage(aStep))
        return PageDatasourceIdentifier(page);
    if (auto* fields = As<IWizardDatasourceFieldsStep>(aStep))
        return fields->DatasourceIdentifier();
    return QString();
}

bool TVoxidraConfiguration2014WizardForm::CanGoOn(TWizardStepFrame* aStep, bool aFlag) {
    // A settings page goes on once its test read has succeeded (aFlag) or it finishes now; the fields
    // when they can be taken, or when a live search needs none.
    if (auto* page = AsSettingsPage(aStep))
        return aFlag || AsStep(page)->FinishConfiguration();
    if (auto* fields = As<IWizardDatasourceFieldsStep>(aStep))
        return fields->FieldsOK() || mController.IsLiveSearch(fields->DatasourceIdentifier());
    return true;
}

TWizardStepFrame* TVoxidraConfiguration2014WizardForm::MakeStep(const TWizardStepPlan& aPlan,
                                                                TWizardStepFrame* aFrom) {
    QWidget* parent = Panel_Main;
    const auto& collected = mController.Collected();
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
        if (!page)
            return nullptr;
        TWizardStepFrame* fields = mSteps->CreateDatasourceFieldsStep(
            parent, PagePreviewFields(page), PagePreviewRows(page), PageDatasourceIdentifier(page),
            mController.PresetFieldTypes());
        if (auto* contract = As<IWizardDatasourceFieldsStep>(fields)) {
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

void TVoxidraConfiguration2014WizardForm::StepNext(bool aFlag) {
    TWizardStepFrame* visible = VisibleStepFrame();
    if (!visible)
        return;
    DiscardLaterStepsIfChanged();
    const bool last = static_cast<size_t>(mVisibleStep) + 1 == mStepFrames.size();
    // The choice of the type step is stored with its settings page; the other steps are stored when
    // their condition to go on holds. Only the last step makes the one after it; a kept one follows.
    if (CanGoOn(visible, aFlag)) {
        if (visible->StepType() != eVoxidra2014ConfigurationStepDatasourceType)
            StoreStep(visible);
        if (last)
            AddStepFrame(
                MakeStep(mController.StepAfter(visible->StepType(), DatasourceTypeOf(visible)), visible));
    }
    if (static_cast<size_t>(mVisibleStep) + 1 >= mStepFrames.size()) {
        UpdateNextButton();
        return;
    }
    ++mVisibleStep;
    TWizardStepFrame* shown = VisibleStepFrame();
    // The summary shows what will be saved now, also when it was kept from an earlier pass.
    if (auto* summary = As<IWizardSummaryStep>(shown)) {
        const auto& collected = mController.Collected();
        summary->ShowSummary(collected.ApplicationName,
                             DoGetDatasourceSummary(collected.DatasourceType, collected.DatasourceSettings),
                             collected.Scripts);
    }
    if (IsVisibleStepSkipped()) {
        const int skipped = mVisibleStep;
        StepNext(false);
        if (mVisibleStep != skipped)
            return;
    }
    ShowVisibleStep();
}

bool TVoxidraConfiguration2014WizardForm::IsVisibleStepSkipped() {
    TWizardStepFrame* step = VisibleStepFrame();
    return step && mController.IsSkipped(step->StepType(), DatasourceTypeOf(step));
}

void TVoxidraConfiguration2014WizardForm::DiscardLaterStepsIfChanged() {
    TWizardStepFrame* step = VisibleStepFrame();
    if (!step || static_cast<size_t>(mVisibleStep) + 1 >= mStepFrames.size())
        return;
    bool same = true;
    if (auto* application = As<IWizardApplicationStep>(step))
        same = mController.IsChosenApplication(application->SelectedApplication());
    else if (auto* presetDatasource = As<IWizardApplicationDatasourceStep>(step))
        same = presetDatasource->DatasourceId() == mController.ApplicationDatasourceId();
    else if (auto* type = As<IWizardDatasourceTypeStep>(step))
        // The page that follows is the choice made before, also while it has not read its data yet
        // (only then does the working record learn its type): what was typed into it stays.
        if (auto* next = AsSettingsPage(mStepFrames[static_cast<size_t>(mVisibleStep) + 1]))
            same = type->SelectedDatasourceType() == PageDatasourceIdentifier(next);
        else
            same = type->SelectedDatasourceType() == mController.Collected().DatasourceType;
    else if (auto* page = AsSettingsPage(step))
        same = IdentifierValueArraysEqual(PageDatasourceSettings(page),
                                          mController.Collected().DatasourceSettings);
    else if (auto* fields = As<IWizardDatasourceFieldsStep>(step))
        same =
            DatasourceFieldArraysEqual(fields->DatasourceFields(), mController.Collected().DatasourceFields);
    if (same)
        return;
    FreeSteps(static_cast<size_t>(mVisibleStep) + 1);
    ResetCollectedSettings();
}

void TVoxidraConfiguration2014WizardForm::ResetCollectedSettings() {
    mController.ResetCollectedSettings();
    for (TWizardStepFrame* step : mStepFrames)
        if (As<IWizardApplicationStep>(step) || AsSettingsPage(step))
            StoreStep(step);
}

void TVoxidraConfiguration2014WizardForm::StepBack() {
    TWizardStepFrame* step = VisibleStepFrame();
    if (step && As<IWizardDatasourceOptionsStep>(step))
        StoreStep(step);
    while (mVisibleStep > 0) {
        --mVisibleStep;
        if (!IsVisibleStepSkipped() || mVisibleStep == 0)
            break;
    }
    ShowVisibleStep();
}

void TVoxidraConfiguration2014WizardForm::ShowVisibleStep() {
    TWizardStepFrame* visible = VisibleStepFrame();
    for (TWizardStepFrame* step : mStepFrames)
        if (step != visible)
            step->hide();
    if (visible) {
        visible->setGeometry(Panel_Main->rect());
        visible->show();
        visible->InitializeFocus();
    }
    Button_Back->setVisible(mVisibleStep > 0);
    UpdateNextButton();
}

void TVoxidraConfiguration2014WizardForm::UpdateNextButton() {
    TWizardStepFrame* step = VisibleStepFrame();
    if (!step) {
        Button_Next->hide();
        return;
    }
    if (step->StepType() == eVoxidra2014ConfigurationStepApplication) {
        Button_Next->hide();
        return;
    }
    Button_Next->show();
    Button_Next->setEnabled(step->ReadyToProceed());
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
    switch (Button_Next->property("Tag").toInt()) {
    case kNextTagNext:
        StepNext(false);
        break;
    case kNextTagFinish:
        FinishWizard();
        break;
    case kNextTagOK:
        if (TWizardStepFrame* step = VisibleStepFrame())
            if (As<IWizardScriptsStep>(step) || As<IWizardClientNotificationStep>(step))
                StoreStep(step);
        FinishWizard();
        break;
    default:
        break;
    }
}

void TVoxidraConfiguration2014WizardForm::FinishWizard() {
    Button_Next->setEnabled(false);
    if (!mController.Finish()) {
        UpdateNextButton();
        return;
    }
    mCloseQuery = TCloseQuery::eNone;
    accept();
}

// ---------------------------------------------------------------------------------------------------
// Closing.

void TVoxidraConfiguration2014WizardForm::ShowError(const QString& aText) {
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
    switch (mCloseQuery) {
    case TCloseQuery::eCreateReplicator:
        if (mStepFrames.size() < 2)
            return true;
        return Confirm(
            DoTranslate(QStringLiteral("The installation is not finished. Are you sure you want to exit?")),
            TQuestionKind::eDiscard);
    case TCloseQuery::eUpdateReplicator: {
        // A single-step change keeps its edits in the step until OK: they count too, or closing
        // would drop them without a word.
        TVoxidra2014CommunicationCommandReplicatorInfoRecord probe = mController.Collected();
        if (TWizardStepFrame* step = VisibleStepFrame(); step && step->SingleFrameWizard())
            StoreDataStep(step, probe);
        if (mController.IsUnchanged(probe))
            return true;
        return Confirm(DoTranslate(QStringLiteral(
                           "You have not finished changing the settings. Are you sure you want to exit?")),
                       TQuestionKind::eDiscard);
    }
    case TCloseQuery::eNone:
        break;
    }
    return true;
}

void TVoxidraConfiguration2014WizardForm::reject() {
    if (CanClose())
        QDialog::reject();
}

bool TVoxidraConfiguration2014WizardForm::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aEvent->type() == QEvent::Resize) {
        if (aWatched == this) {
            Panel_Bottom->setGeometry(0, height() - kBottomHeight, width(), kBottomHeight);
            ScrollBox_Main->setGeometry(0, 0, width(), height() - kBottomHeight);
            const int shift = width() - kWidth;
            Button_Back->move(509 + shift, 11);
            Button_Next->move(590 + shift, 11);
            Button_Cancel->move(671 + shift, 11);
        } else if (aWatched == Panel_Main) {
            for (TWizardStepFrame* step : mStepFrames)
                step->setGeometry(Panel_Main->rect());
        }
    }
    return QDialog::eventFilter(aWatched, aEvent);
}
