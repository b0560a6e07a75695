/*
 * Builds the Zendesk settings page: a user name edit, a URL edit, a list choosing between password
 * and API key, and one masked edit holding that secret. Every edit reports its text changes
 * through SettingEditChanged. GetDatasourceSettings writes the secret under whichever key the list
 * selects. SetDatasourceSettings reverses this, so the list and the secret edit always agree after
 * a load.
 */
#include "Unit_WizardStepDataSourceSettingsZendeskFrame.h"

#include "Unit_WizardStepDataSourceSettingsFormFrame.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Position of "API Key" in ComboBox_Method. It must match the order passed to addItems in the
// constructor, because reading, writing and translating all use it.
constexpr int kApiKeyIndex = 1;

} // namespace

TWizardStepDataSourceSettingsZendeskFrame::TWizardStepDataSourceSettingsZendeskFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader) {
    // Places each label 3 px below its edit's top so the text lines up. The object names come from
    // aName, so "Url" at top 75 gives Label_Url at y 78 and Edit_Url at y 75.
    auto addEdit = [this](const QString& aName, int aTop, QLabel** aLabel) {
        *aLabel = new QLabel(aName, this);
        (*aLabel)->setObjectName(QStringLiteral("Label_") + aName);
        (*aLabel)->setGeometry(12, aTop + 3, 88, 17);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Edit_") + aName);
        edit->setGeometry(104, aTop, 313, 21);
        connect(edit, &QLineEdit::textChanged, this, [this] { SettingEditChanged(); });
        return edit;
    };
    Edit_Username = addEdit(QStringLiteral("Username"), 48, &Label_Username);
    Edit_Url = addEdit(QStringLiteral("Url"), 75, &Label_Url);
    // The shown text is changed after creation so the object name stays "Label_Url".
    Label_Url->setText(QStringLiteral("URL"));

    ComboBox_Method = new QComboBox(this);
    ComboBox_Method->setObjectName(QStringLiteral("ComboBox_Method"));
    ComboBox_Method->setGeometry(12, 102, 133, 21);
    ComboBox_Method->addItems({QStringLiteral("Password"), QStringLiteral("API Key")});
    ComboBox_Method->setCurrentIndex(0);
    Edit_Method = new QLineEdit(this);
    Edit_Method->setObjectName(QStringLiteral("Edit_Method"));
    Edit_Method->setGeometry(151, 102, 266, 21);
    Edit_Method->setEchoMode(QLineEdit::Password);
    AddRevealToggle(Edit_Method);
    // This edit is not made by addEdit, so its change signal is connected here.
    connect(Edit_Method, &QLineEdit::textChanged, this, [this] { SettingEditChanged(); });
    SetCheckingTop(159);
}

void TWizardStepDataSourceSettingsZendeskFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage();
    Label_Username->setText(Translate(QStringLiteral("Username")));
    // Renamed in place: the kind of secret chosen (or read back) stays chosen.
    ComboBox_Method->setItemText(0, Translate(QStringLiteral("Password")));
    ComboBox_Method->setItemText(kApiKeyIndex, Translate(QStringLiteral("API Key")));
}

bool TWizardStepDataSourceSettingsZendeskFrame::GetReadyToProceed() const {
    // The list needs no check: its index is set to 0 at construction and keeps an item selected.
    return AllFilled({Edit_Username, Edit_Method, Edit_Url});
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsZendeskFrame::GetDatasourceSettings() const {
    // Only one secret key is written. Index 1 gives {"ApiKey", text} and index 0 gives
    // {"Password", text}.
    const bool apiKey = ComboBox_Method->currentIndex() == kApiKeyIndex;
    return {{QStringLiteral("UserName"), Edit_Username->text()},
            {apiKey ? QStringLiteral("ApiKey") : QStringLiteral("Password"), Edit_Method->text()},
            {QStringLiteral("Url"), Edit_Url->text()}};
}

void TWizardStepDataSourceSettingsZendeskFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    Edit_Username->setText(SettingText(aSettings, QStringLiteral("UserName")));
    // ApiKey is checked first. If a stored record has both keys non-empty, it loads as an API key,
    // and an empty ApiKey falls back to Password with index 0.
    const QString apiKey = SettingText(aSettings, QStringLiteral("ApiKey"));
    if (!apiKey.isEmpty()) {
        Edit_Method->setText(apiKey);
        ComboBox_Method->setCurrentIndex(kApiKeyIndex);
    } else {
        Edit_Method->setText(SettingText(aSettings, QStringLiteral("Password")));
        ComboBox_Method->setCurrentIndex(0);
    }
    Edit_Url->setText(SettingText(aSettings, QStringLiteral("Url")));
    // Called once, after all fields and the list hold the loaded values.
    StateChanged();
}
