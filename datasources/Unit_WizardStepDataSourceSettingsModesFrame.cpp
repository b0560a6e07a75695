#include "Unit_WizardStepDataSourceSettingsModesFrame.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

namespace {

using I = TSettingsFormInput;

constexpr int kEditLeft = 128;
constexpr int kEditWidth = 313;

const std::vector<TSettingsModes>& AllModes() {
    static const std::vector<TSettingsModes> modes = [] {
        const I password{"Password", "Password", "Password", I::kMasked};
        std::vector<TSettingsModes> list;
        // A filled user or password means the integration signs in as a user.
        list.push_back({"HaloPSA",
                        {{{"RadioButton_AuthenticateClientSecret",
                           "Authenticate with a client ID and secret",
                           true,
                           50,
                           {{"SecretDomain", "Domain", "Domain"},
                            {"SecretClientId", "ClientID", "Client ID"},
                            {"ClientSecret", "ClientSecret", "Client secret", I::kMasked}}},
                          {"RadioButton_AuthenticateUsernamePassword",
                           "Authenticate with a username and password",
                           true,
                           178,
                           {{"UserPasswordDomain", "Domain", "Domain"},
                            {"UserPasswordClientId", "ClientID", "Client ID"},
                            {"Username", "Username", "Username"},
                            password}}}},
                        {{1, {"Username", "Password"}}},
                        0,
                        true,
                        320});
        // The company's token decides first, then the user's domain.
        list.push_back({"Flexkids LIVE",
                        {{{"RadioButton_ConnectorLogin",
                           "Signin with company credentials",
                           false,
                           50,
                           {{"ConnectorUsername", "Username", "Username"},
                            {"ConnectorPassword", "Password", "Password", I::kMasked},
                            {"ConnectorApiToken", "ConnectorApiToken", "API token", I::kMasked}}},
                          {"RadioButton_PersonLogin",
                           "Signin with user credentials",
                           false,
                           169,
                           {{"PersonUsername", "Username", "Username"},
                            {"PersonPassword", "Password", "Password", I::kMasked},
                            {"PersonDomain", "PersonDomain", "Domain"},
                            {"PersonApplicationType", "PersonApplicationType", "Application type"}}}}},
                        {{0, {"ConnectorApiToken"}}, {1, {"PersonDomain"}}},
                        0,
                        false,
                        300});
        return list;
    }();
    return modes;
}

} // namespace

const TSettingsModes* TWizardStepDataSourceSettingsModesFrame::FindModes(const QString& aIdentifier) {
    for (const TSettingsModes& modes : AllModes())
        if (aIdentifier == QLatin1String(modes.mIdentifier))
            return &modes;
    return nullptr;
}

TWizardStepDataSourceSettingsModesFrame::TWizardStepDataSourceSettingsModesFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader,
    const TSettingsModes& aModes)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader)
    , mModes(aModes) {
    QWidget* previous = nullptr;
    for (size_t mode = 0; mode < mControls.size(); ++mode) {
        const TSettingsMode& settingsMode = aModes.mModes[mode];
        TModeControls& controls = mControls[mode];
        controls.mRadio = new QRadioButton(QString::fromLatin1(settingsMode.mCaption), this);
        controls.mRadio->setObjectName(QString::fromLatin1(settingsMode.mRadioName));
        controls.mRadio->setGeometry(12, settingsMode.mTop, 429, 17);
        // A new mode (by mouse, keyboard or stored settings) changes what Next needs, so the wizard hears
        // of it at once.
        connect(controls.mRadio, &QRadioButton::toggled, this, [this](bool aChecked) {
            if (!aChecked)
                return;
            UpdateAuthenticationControls();
            StateChanged();
        });
        if (previous)
            setTabOrder(previous, controls.mRadio);
        previous = controls.mRadio;
        int top = settingsMode.mTop + 23;
        for (const TSettingsFormInput& input : settingsMode.mInputs) {
            const QString name = QString::fromLatin1(input.mName);
            auto* label = new QLabel(QString::fromLatin1(input.mCaption), this);
            label->setObjectName(QStringLiteral("Label_") + name);
            label->setGeometry(28, top + 3, kEditLeft - 32, 17);
            auto* edit = new QLineEdit(this);
            edit->setObjectName(QStringLiteral("Edit_") + name);
            edit->setGeometry(kEditLeft, top, kEditWidth, 21);
            if (input.mFlags & I::kMasked) {
                edit->setEchoMode(QLineEdit::Password);
                AddRevealToggle(edit);
            }
            connect(edit, &QLineEdit::textChanged, this, [this] { SettingEditChanged(); });
            setTabOrder(previous, edit);
            previous = edit;
            controls.mLabels.push_back(label);
            controls.mEdits.push_back(edit);
            top += 27;
        }
    }
    // A new page starts in the first mode with only its edits to fill, also when no settings come.
    mControls[0].mRadio->setChecked(true);
    UpdateAuthenticationControls();
    SetCheckingTop(aModes.mStatusTop);
}

int TWizardStepDataSourceSettingsModesFrame::GetMode() const {
    return mControls[1].mRadio->isChecked() ? 1 : 0;
}

void TWizardStepDataSourceSettingsModesFrame::UpdateAuthenticationControls() {
    const int chosen = GetMode();
    for (size_t mode = 0; mode < mControls.size(); ++mode) {
        const bool enabled = static_cast<int>(mode) == chosen;
        for (QLabel* label : mControls[mode].mLabels)
            label->setEnabled(enabled);
        for (QLineEdit* edit : mControls[mode].mEdits)
            edit->setEnabled(enabled);
    }
}

void TWizardStepDataSourceSettingsModesFrame::SelectMode(int aMode) {
    mControls[static_cast<size_t>(aMode)].mRadio->setChecked(true);
    // Already chosen: no toggle comes.
    UpdateAuthenticationControls();
}

void TWizardStepDataSourceSettingsModesFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage();
    for (size_t mode = 0; mode < mControls.size(); ++mode) {
        const TSettingsMode& settingsMode = mModes.mModes[mode];
        if (settingsMode.mCaptionTranslated)
            mControls[mode].mRadio->setText(Translate(QString::fromLatin1(settingsMode.mCaption)));
        for (size_t i = 0; i < settingsMode.mInputs.size(); ++i)
            mControls[mode].mLabels[i]->setText(
                Translate(QString::fromLatin1(settingsMode.mInputs[i].mCaption)));
    }
}

bool TWizardStepDataSourceSettingsModesFrame::GetReadyToProceed() const {
    const std::vector<QLineEdit*>& edits = mControls[static_cast<size_t>(GetMode())].mEdits;
    return std::all_of(edits.begin(), edits.end(),
                       [](const QLineEdit* aEdit) { return !aEdit->text().isEmpty(); });
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsModesFrame::GetDatasourceSettings() const {
    const size_t mode = static_cast<size_t>(GetMode());
    TVoxidra2014CommunicationIdentifierValueRecordArray settings;
    for (size_t i = 0; i < mControls[mode].mEdits.size(); ++i)
        settings.push_back(
            {QString::fromLatin1(mModes.mModes[mode].mInputs[i].mKey), mControls[mode].mEdits[i]->text()});
    return settings;
}

void TWizardStepDataSourceSettingsModesFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    int chosen = -1;
    for (const auto& [mode, keys] : mModes.mRules) {
        if (std::any_of(keys.begin(), keys.end(), [&](const char* aKey) {
                return !SettingText(aSettings, QString::fromLatin1(aKey)).isEmpty();
            })) {
            chosen = mode;
            break;
        }
    }
    const bool fill = chosen >= 0 || mModes.mFallbackFills;
    if (chosen < 0)
        chosen = mModes.mFallbackMode;
    // The other mode's edits keep their texts, so switching back shows them again.
    if (fill) {
        const size_t mode = static_cast<size_t>(chosen);
        for (size_t i = 0; i < mControls[mode].mEdits.size(); ++i)
            mControls[mode].mEdits[i]->setText(
                SettingText(aSettings, QString::fromLatin1(mModes.mModes[mode].mInputs[i].mKey)));
    }
    SelectMode(chosen);
    StateChanged();
}
