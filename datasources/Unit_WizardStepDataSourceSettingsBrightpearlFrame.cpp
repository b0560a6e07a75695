/*
 * Builds the Brightpearl settings page from three edits and a domain list that only the data
 * source can fill. Initialize asks for the "Domains" info, and InitializeFocus asks again while
 * the list is still empty and the page is idle. SetDatasourceSettings keeps the stored domain in
 * mSettingDomain, so the answer handler can select it once the list arrives. GetDatasourceSettings
 * sends the chosen domain by its text, next to the base's settings.
 */
#include "Unit_WizardStepDataSourceSettingsBrightpearlFrame.h"

#include "records/Unit_IdentifierValueRecord.h"
#include "json/Unit_JsonValue.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {
// The same name is sent with the request and compared with WaitingForInfo, which is how the answer
// is recognised.
const QString kDomains = QStringLiteral("Domains");
} // namespace

TWizardStepDataSourceSettingsBrightpearlFrame::TWizardStepDataSourceSettingsBrightpearlFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader) {
    Edit_Reference =
        AddSettingEdit(0, QStringLiteral("Reference"), QStringLiteral("AppReference"), &Label_Reference);
    Edit_Token =
        AddSettingEdit(1, QStringLiteral("Token"), QStringLiteral("AppToken"), &Label_Token, eSettingMasked);
    Edit_Account = AddSettingEdit(2, QStringLiteral("Account"), QStringLiteral("Account"), &Label_Account);
    ComboBox_Domain = AddSettingChoice(3, QStringLiteral("Domain"), &Label_Domain);
    SetCheckingTop(159);
}

void TWizardStepDataSourceSettingsBrightpearlFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage();
    Label_Reference->setText(QStringLiteral("Reference"));
    Label_Token->setText(Translate(QStringLiteral("Token")));
    Label_Account->setText(QStringLiteral("Account"));
    Label_Domain->setText(QStringLiteral("Domain"));
}

// The base is initialised before the request goes out.
void TWizardStepDataSourceSettingsBrightpearlFrame::Initialize() {
    TWizardStepDataSourceSettingsFrame::Initialize();
    RequestDomains();
}

void TWizardStepDataSourceSettingsBrightpearlFrame::InitializeFocus() {
    TWizardStepDataSourceSettingsFrame::InitializeFocus();
    // A list that did not come (the service was not reachable) is asked for again when the user comes
    // back to the page, instead of leaving it unable to become ready.
    if (ComboBox_Domain->count() == 0 && State() == eDataSourceSettingsFrameStateIdle)
        RequestDomains();
}

// Initialize and InitializeFocus both ask for the list through here.
void TWizardStepDataSourceSettingsBrightpearlFrame::RequestDomains() {
    RequestDatasourceInfo(kDomains);
}

bool TWizardStepDataSourceSettingsBrightpearlFrame::GetReadyToProceed() const {
    // An empty list has current index -1, so the page cannot become ready until domains have come
    // and one is chosen.
    return AllFilled({Edit_Reference, Edit_Token, Edit_Account}) && ComboBox_Domain->currentIndex() >= 0;
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsBrightpearlFrame::GetDatasourceSettings() const {
    auto settings = TWizardStepDataSourceSettingsFrame::GetDatasourceSettings();
    // The domain goes out by its text, not by its place in the list.
    settings.push_back({QStringLiteral("Domain"), ComboBox_Domain->currentText()});
    return settings;
}

void TWizardStepDataSourceSettingsBrightpearlFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    // A missing Domain gives an empty text, which no domain matches, so the first domain is chosen
    // later.
    mSettingDomain = VariantValueToText(GetIdentifierValue(aSettings, QStringLiteral("Domain"), QString()));
    TWizardStepDataSourceSettingsFrame::SetDatasourceSettings(aSettings);
}

void TWizardStepDataSourceSettingsBrightpearlFrame::DatasourceRequestInfoResponse(
    const QString& aFailReason, const TJsonValue* aInfoResult) {
    // Only the domains answer refills the list. Any other answer goes straight to the base.
    if (WaitingForInfo() == kDomains) {
        ComboBox_Domain->clear();
        // Only an object's "Result" array is read. Any other answer leaves the list cleared, so
        // InitializeFocus asks again.
        const TJsonValue* result =
            aInfoResult && aInfoResult->isObject() ? aInfoResult->member(u"Result") : nullptr;
        if (result && result->isArray()) {
            for (const TJsonValue& domain : result->items())
                ComboBox_Domain->addItem(domain.text());
            const int stored =
                ComboBox_Domain->findText(mSettingDomain, Qt::MatchExactly | Qt::MatchCaseSensitive);
            // findText gives -1 when the stored domain is absent, and index 0 is the first item
            // anyway. Example: with the list eu1, use1 and "use1" stored, stored is 1. With "xx"
            // stored, stored is -1 and item 0 is chosen.
            ComboBox_Domain->setCurrentIndex(stored > 0 ? stored : 0);
        }
    }
    // The base gets every answer, after the list has been refilled.
    TWizardStepDataSourceSettingsFrame::DatasourceRequestInfoResponse(aFailReason, aInfoResult);
}
