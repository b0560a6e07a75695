/*
 * The base of each data source's settings page keeps one request at a time in mState.
 * RequestTestData or RequestDatasourceInfo sets the state, restarts the seconds counter and takes
 * a fresh request identifier; the matching Response method makes the page idle again, and
 * SecondTick or a non-spontaneous hideEvent abandons a request that is still waiting. Dialogs,
 * browsers and build values go through the services object handed in by SetServices, and each
 * falls back to a cancelled or empty answer without one. Inputs added with AddSettingEdit go into
 * mSettingEdits in call order, and that one list drives GetReadyToProceed, GetDatasourceSettings
 * and SetDatasourceSettings.
 */
#include "Unit_WizardStepDataSourceSettingsFrame.h"

#include "Unit_VoxidraConfiguration2014Datasource.h"

#include "https/Unit_FailureInWords.h"
#include "json/Unit_JsonValue.h"

#include <QComboBox>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

// One preview cell as text: strings and numbers as written, booleans as "true" or "false", and
// anything else (null, object, array) as an empty string, so a row keeps one cell per JSON
// element.
QString CellText(const TJsonValue& aCell) {
    switch (aCell.kind()) {
    case TJsonKind::String:
    case TJsonKind::Number:
        // Numbers keep every digit they were written with.
        return aCell.text();
    case TJsonKind::Boolean:
        return aCell.toBoolean() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QString();
    }
}

// The named member's text only when aObject is an object and the member is a string; otherwise
// empty, so a field description without a FieldLabel gives an empty label instead of failing the
// preview.
QString StringMemberOf(const TJsonValue& aObject, QStringView aName) {
    if (!aObject.isObject())
        return QString();
    const TJsonValue* member = aObject.member(aName);
    return member && member->isString() ? member->text() : QString();
}

} // namespace

QString TWizardStepDataSourceSettingsFrame::PlainFailReason(const QString& aFailReason) {
    // A cloud request's reason comes in words already; the local service's may be a JSON document, of
    // which only its message is words, or a database's diagnostics, which are words on several lines
    // ("[42501] ERROR: permission denied for table secret;" and the driver's own line after it): the
    // status line shows them as one.
    if (const QString message = MessageOfJsonBody(aFailReason); !message.isEmpty())
        return message;
    // An empty result makes the data response show only its own sentence; simplified() trims the
    // ends and turns each run of whitespace, line breaks included, into one space, so "denied;\n
    // driver line" becomes "denied; driver line".
    return LooksLikeMarkup(aFailReason) ? QString() : aFailReason.simplified();
}

// The help frame base gets an empty string and null; the status line sits at a fixed place below
// the settings grid.
TWizardStepDataSourceSettingsFrame::TWizardStepDataSourceSettingsFrame(QWidget* aOwner,
                                                                       const QString& aDatasourceIdentifier,
                                                                       const QString& aDatasourceHeader)
    : TWizardStepPresetHelpFrame(aOwner, QString(), nullptr)
    , mDatasourceIdentifier(aDatasourceIdentifier)
    , mDatasourceHeader(aDatasourceHeader) {
    Label_State = new QLabel(this);
    Label_State->setObjectName(QStringLiteral("Label_State"));
    Label_State->setGeometry(12, 440, 725, 55);
    Label_State->setWordWrap(true);
    Label_State->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Fail reasons come from outside: never rendered as rich text.
    Label_State->setTextFormat(Qt::PlainText);
    // Starts with an empty, still status line: ShowState with false sets mStateLabelDots to -1, so
    // SecondTick does not animate.
    ShowState(QString(), false);
}

TWizardStepDataSourceSettingsFrame::~TWizardStepDataSourceSettingsFrame() = default;

// The application folder and the help-document opener are copied out of the services; a null
// services pointer resets both to empty, and each forwarding method below then gives its cancelled
// or empty answer.
void TWizardStepDataSourceSettingsFrame::SetServices(
    std::shared_ptr<const TDatasourcePageServices> aServices) {
    mServices = std::move(aServices);
    mApplicationsFolder = mServices ? mServices->mApplicationsFolder : QString();
    mOpenHelpDocument = mServices ? mServices->mOpenHelpDocument : TOpenHelpDocument();
}

QString TWizardStepDataSourceSettingsFrame::ChooseOpenFileName(const QString& aFilter) {
    return mServices ? mServices->mDialogs.mOpenFile(this, aFilter) : QString();
}

QString TWizardStepDataSourceSettingsFrame::ChooseFolderName() {
    return mServices ? mServices->mDialogs.mChooseFolder(this) : QString();
}

std::optional<QString>
TWizardStepDataSourceSettingsFrame::PromptDataLinkConnectionString(const QString& aInitial) {
    if (!mServices)
        return std::nullopt;
    return mServices->mDialogs.mPromptConnectionString(
        this, aInitial, [this](const QString& aText) { return Translate(aText); });
}

bool TWizardStepDataSourceSettingsFrame::IsNetworkPath(const QString& aPath) const {
    // Without the check the path cannot be known to be local, and the service reads local files only.
    return !mServices || mServices->mDialogs.mIsOnNetwork(aPath);
}

std::unique_ptr<IAuthBrowserDialog> TWizardStepDataSourceSettingsFrame::CreateAuthBrowserDialog() {
    if (!mServices)
        return nullptr;
    return mServices->mCreateAuthBrowserDialog(this,
                                               [this](const QString& aText) { return Translate(aText); });
}

bool TWizardStepDataSourceSettingsFrame::OpenInDefaultBrowser(const QString& aUrl) const {
    return mServices && mServices->mBrowser.OpenInDefaultBrowser(aUrl);
}

bool TWizardStepDataSourceSettingsFrame::OpenInPrivateChrome(const QString& aUrl) const {
    return mServices && mServices->mBrowser.OpenInPrivateChrome(aUrl);
}

QString TWizardStepDataSourceSettingsFrame::BuildSecret(const QString& aName) const {
    return mServices ? mServices->mBuildSecret(aName) : QString();
}

void TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage() {
    TWizardStepPresetHelpFrame::ApplyStaticLanguage();
    ShowPageHeader(TranslateWithHeader(QStringLiteral("Configure the $Application connection")));
}

QString TWizardStepDataSourceSettingsFrame::TranslateWithHeader(const QString& aText) {
    return ReplaceFirstApplication(Translate(aText), mDatasourceHeader);
}

// With aVendorError "Invalid grant" the result is the translated sentence, ". " and "Invalid
// grant"; with an empty one it is the sentence alone.
QString TWizardStepDataSourceSettingsFrame::UnableToConnectText(const QString& aVendorError) {
    const QString text = Translate(QStringLiteral("Unable to connect. Please check your username/password"));
    return aVendorError.isEmpty() ? text : text + QStringLiteral(". ") + aVendorError;
}

// The text is kept without dots so ShowDots can rebuild it on each tick; aAnimate starts the count
// at 0, and false sets -1, which stops any animation that was running.
void TWizardStepDataSourceSettingsFrame::ShowState(const QString& aText, bool aAnimate) {
    mStateLabel = aText;
    mStateLabelDots = aAnimate ? 0 : -1;
    Label_State->setText(aText);
}

void TWizardStepDataSourceSettingsFrame::ShowStateAt(const QString& aText, bool aAnimate,
                                                     const QPoint& aPoint) {
    Label_State->move(aPoint);
    ShowState(aText, aAnimate);
}

int TWizardStepDataSourceSettingsFrame::GetStateLabelTop() const {
    return Label_State->y();
}

QString TWizardStepDataSourceSettingsFrame::GetSuccessText() {
    return Translate(QStringLiteral("Data read successfully"));
}

void TWizardStepDataSourceSettingsFrame::DoDatasourceClear() {
    if (mDatasourceClearEvent)
        mDatasourceClearEvent(this);
}

void TWizardStepDataSourceSettingsFrame::SecondTick() {
    TWizardStepPresetHelpFrame::SecondTick();
    // The counter only goes up while a request is out, because && skips the increment when the
    // page is idle; each request resets it, so the 130th tick after a request ends it.
    if (mState != eDataSourceSettingsFrameStateIdle && ++mSecondsWaiting >= kRequestTimeoutSeconds) {
        // An answer that never comes must not leave the page stuck: Next can try again, and a late
        // answer to the abandoned request is no longer delivered.
        mState = eDataSourceSettingsFrameStateIdle;
        mAsyncRequestIdentifier.clear();
        ShowState(Translate(QStringLiteral("An error occurred while executing this request")), false);
        StateChanged();
    }
    if (mStateLabelDots >= 0) {
        // Counts 1, 2, 3, 4, 0 and round again: starting from 0 the line shows ".", "..", "...",
        // "...." and then the bare text.
        mStateLabelDots = (mStateLabelDots + 1) % 5;
        ShowDots();
    }
}

void TWizardStepDataSourceSettingsFrame::hideEvent(QHideEvent* aEvent) {
    // Minimising the window is not leaving the page.
    if (!aEvent->spontaneous() && mState != eDataSourceSettingsFrameStateIdle) {
        mState = eDataSourceSettingsFrameStateIdle;
        mWaitingForInfo.clear();
        mAsyncRequestIdentifier.clear();
        // Only an animated line such as "Checking ..." is cleared; a still line, such as an
        // earlier failure reason, stays for when the user comes back.
        if (mStateLabelDots >= 0)
            ShowState(QString(), false);
    }
    TWizardStepPresetHelpFrame::hideEvent(aEvent);
}

void TWizardStepDataSourceSettingsFrame::ShowDots() {
    // With mStateLabel "Checking X" and a count of 3 the label reads "Checking X...".
    Label_State->setText(mStateLabel + QString(mStateLabelDots, QLatin1Char('.')));
}

void TWizardStepDataSourceSettingsFrame::RequestTestData() {
    // The state is set before the call, so an answer that arrives during DatasourceRequestData
    // finds the page waiting; the new identifier is what SecondTick and hideEvent clear to give
    // the request up.
    mState = eDataSourceSettingsFrameStateWaitingForData;
    mSecondsWaiting = 0;
    mAsyncRequestIdentifier = NewAsyncRequestIdentifier();
    DatasourceRequestData(mDatasourceIdentifier, mAsyncRequestIdentifier, GetDatasourceSettings(),
                          GetPreviewRowCount());
    // The "Checking" line shows only after a connector has called SetCheckingTop; otherwise the
    // status line stays as it was.
    if (mCheckingTop >= 0)
        ShowStateAt(TranslateWithHeader(QStringLiteral("Checking $Application")), true,
                    QPoint(12, mCheckingTop));
}

void TWizardStepDataSourceSettingsFrame::RequestDatasourceInfo(const QString& aInfo) {
    mState = eDataSourceSettingsFrameStateWaitingForInfo;
    // The name stays in mWaitingForInfo, so a connector's response handler can tell which answer
    // came back; the status line is not touched.
    mWaitingForInfo = aInfo;
    mSecondsWaiting = 0;
    mAsyncRequestIdentifier = NewAsyncRequestIdentifier();
    DatasourceRequestInfo(mDatasourceIdentifier, mAsyncRequestIdentifier, GetDatasourceSettings(), aInfo);
}

bool TWizardStepDataSourceSettingsFrame::FinishConfiguration() {
    // While a request is outstanding, pressing Next again starts nothing.
    if (mState == eDataSourceSettingsFrameStateIdle)
        RequestTestData();
    return false;
}

void TWizardStepDataSourceSettingsFrame::ClearPreviewsAndFail(const QString& aText) {
    // Both previews are dropped, so a failed read never leaves an older preview to read;
    // StateChanged lets the wizard check readiness again.
    ClearPreviewFields();
    ClearPreviewRows();
    ShowState(aText, false);
    StateChanged();
}

void TWizardStepDataSourceSettingsFrame::DatasourceRequestDataResponse(const QString& aFailReason,
                                                                       const TJsonValue* aDataResult) {
    // The state goes idle before any check, so each return below leaves the page ready for another
    // Next.
    mState = eDataSourceSettingsFrameStateIdle;
    const QString malformed = Translate(QStringLiteral("An error occurred while executing this request"));
    if (!aFailReason.isEmpty()) {
        // The page's own sentence first, then why in words: a status name or a JSON body tells the
        // user nothing.
        const QString reason = PlainFailReason(aFailReason);
        // A reason "permission denied" gives the translated sentence, ": " and the translated
        // reason; an empty plain reason leaves the sentence alone.
        ClearPreviewsAndFail(reason.isEmpty() ? malformed
                                              : malformed + QStringLiteral(": ") + Translate(reason));
        return;
    }
    if (!aDataResult || !aDataResult->isObject()) {
        ClearPreviewsAndFail(malformed);
        return;
    }
    const TJsonValue* fields = aDataResult->member(u"DatasourceFields");
    const TJsonValue* rows = aDataResult->member(u"DatasourceRows");
    if (!fields || !fields->isArray() || !rows || !rows->isArray()) {
        ClearPreviewsAndFail(malformed);
        return;
    }
    TVoxidra2014CommunicationReplicatorDatasourceFieldArray previewFields;
    // A field element that is not an object still yields a record, with all three texts empty;
    // only a row that is not an array fails the whole answer.
    for (const TJsonValue& element : fields->items()) {
        TVoxidra2014CommunicationReplicatorDatasourceFieldRecord field;
        field.FieldLabel = StringMemberOf(element, u"FieldLabel");
        field.Identifier = StringMemberOf(element, u"Identifier");
        field.FieldType = StringMemberOf(element, u"FieldType");
        previewFields.push_back(std::move(field));
    }
    std::vector<QStringList> previewRows;
    for (const TJsonValue& row : rows->items()) {
        if (!row.isArray()) {
            ClearPreviewsAndFail(malformed);
            return;
        }
        QStringList cells;
        for (const TJsonValue& cell : row.items())
            cells << CellText(cell);
        previewRows.push_back(std::move(cells));
    }
    // The previews are replaced only once every row has parsed, so a malformed answer never leaves
    // half a preview.
    mPreviewFields = std::move(previewFields);
    mPreviewRows = std::move(previewRows);
    TVoxidra2014CommunicationIdentifierValueRecordArray returned;
    if (const TJsonValue* settings = aDataResult->member(u"DatasourceSettings");
        settings && settings->isObject())
        IdentifierValueArrayFromJson(*settings, returned);
    // An answer without settings keeps what the page holds: an empty bag must never replace a token.
    if (!returned.empty())
        ApplyReturnedDatasourceSettings(returned);
    ShowState(GetSuccessText(), false);
    StateChanged();
    // FinishConfiguration returned false, so moving the wizard on happens here, after the success
    // text and the settings the answer brought back.
    CommandNext(true);
}

// The base ignores the answer; a connector overrides this, reads the answer and then calls it to
// go idle and notify the wizard.
void TWizardStepDataSourceSettingsFrame::DatasourceRequestInfoResponse(const QString&, const TJsonValue*) {
    mState = eDataSourceSettingsFrameStateIdle;
    StateChanged();
}

// RowTop(aRow) is 51 + 27 * aRow, so row 2 sits at 105; the label is 3 pixels lower to line up
// with the edit's text and is kInputLeft - 18 = 122 wide. The masked and optional bits are
// independent, so eSettingMasked | eSettingOptional gives a hidden input that is not needed to go
// on.
QLineEdit* TWizardStepDataSourceSettingsFrame::AddSettingEdit(int aRow, const QString& aName,
                                                              const QString& aKey, QLabel** aLabel,
                                                              unsigned aKind) {
    auto* label = new QLabel(aName, this);
    label->setObjectName(QStringLiteral("Label_") + aName);
    label->setGeometry(12, RowTop(aRow) + 3, kInputLeft - 18, 17);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("Edit_") + aName);
    edit->setGeometry(kInputLeft, RowTop(aRow), 281, 23);
    if (aKind & eSettingMasked)
        edit->setEchoMode(QLineEdit::Password);
    // The call goes through the virtual SettingEditChanged, so a connector's override sees every
    // change too.
    connect(edit, &QLineEdit::textChanged, this, [this] { SettingEditChanged(); });
    // Call order is kept here, and GetDatasourceSettings reports the settings in that order.
    mSettingEdits.push_back({aKey, edit, (aKind & eSettingOptional) == 0});
    if (aLabel)
        *aLabel = label;
    return edit;
}

// A choice is not put into mSettingEdits, and no signal of it is connected here: it counts neither
// for readiness nor in the settings unless the connector adds it itself.
QComboBox* TWizardStepDataSourceSettingsFrame::AddSettingChoice(int aRow, const QString& aName,
                                                                QLabel** aLabel) {
    auto* label = new QLabel(aName, this);
    label->setObjectName(QStringLiteral("Label_") + aName);
    label->setGeometry(12, RowTop(aRow) + 3, kInputLeft - 18, 17);
    auto* choice = new QComboBox(this);
    choice->setObjectName(QStringLiteral("ComboBox_") + aName);
    choice->setGeometry(kInputLeft, RowTop(aRow), 281, 23);
    if (aLabel)
        *aLabel = label;
    return choice;
}

void TWizardStepDataSourceSettingsFrame::SettingEditChanged() {
    StateChanged();
}

bool TWizardStepDataSourceSettingsFrame::GetReadyToProceed() const {
    return std::all_of(mSettingEdits.begin(), mSettingEdits.end(), [](const TSettingEdit& aSetting) {
        // A page without inputs is ready; a required input holding only spaces counts as filled.
        return !aSetting.mRequired || !aSetting.mEdit->text().isEmpty();
    });
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsFrame::GetDatasourceSettings() const {
    TVoxidra2014CommunicationIdentifierValueRecordArray settings;
    // One record for each input, optional and empty ones included.
    for (const TSettingEdit& setting : mSettingEdits)
        settings.push_back({setting.mKey, setting.mEdit->text()});
    return settings;
}

void TWizardStepDataSourceSettingsFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    // A page without inputs returns here, without raising StateChanged.
    if (mSettingEdits.empty())
        return;
    for (const TSettingEdit& setting : mSettingEdits)
        setting.mEdit->setText(SettingText(aSettings, setting.mKey));
    StateChanged();
}

bool TWizardStepDataSourceSettingsFrame::AllFilled(std::initializer_list<const QLineEdit*> aEdits) {
    // An empty list gives true; spaces count as text.
    return std::all_of(aEdits.begin(), aEdits.end(),
                       [](const QLineEdit* aEdit) { return !aEdit->text().isEmpty(); });
}

QString TWizardStepDataSourceSettingsFrame::SettingText(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings, const QString& aKey) {
    // An empty string is the default when aKey is absent, and VariantValueToText turns the value
    // found into its text.
    return VariantValueToText(GetIdentifierValue(aSettings, aKey, QString()));
}
