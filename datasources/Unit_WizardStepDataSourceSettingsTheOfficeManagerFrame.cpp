/*
 * Builds The Office Manager settings page with four edits in rows 0 to 3, the last one optional,
 * and an Auto-detect button beside the phone-field row. The button is enabled only while
 * GetReadyToProceed holds, and that is rechecked on each edit change and after settings are
 * restored. Pressing the button asks the data source for info under the PhoneFields key. When
 * WaitingForInfo matches that key, the response either writes its Result string into the
 * phone-field edit or shows the failure reason, and the base frame handles every response
 * afterwards.
 */
#include "Unit_WizardStepDataSourceSettingsTheOfficeManagerFrame.h"

#include "records/Unit_IdentifierValueRecord.h"
#include "json/Unit_JsonValue.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// The key sent by the button and compared against WaitingForInfo in the response, so answers to
// other requests leave the phone-field edit alone.
const QString kPhoneFields = QStringLiteral("PhoneFields");
} // namespace

TWizardStepDataSourceSettingsTheOfficeManagerFrame::TWizardStepDataSourceSettingsTheOfficeManagerFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader) {
    Edit_TenantApiGuid = AddSettingEdit(0, QStringLiteral("TenantApiGuid"), QStringLiteral("TenantApiGuid"),
                                        &Label_TenantApiGuid);
    Edit_UserApiGuid =
        AddSettingEdit(1, QStringLiteral("UserApiGuid"), QStringLiteral("UserApiGuid"), &Label_UserApiGuid);
    Edit_Domain = AddSettingEdit(2, QStringLiteral("Domain"), QStringLiteral("Domain"), &Label_Domain);
    Edit_Domain->setPlaceholderText(QStringLiteral("<domain>.theofficemanager.nl"));
    Edit_CustomPhoneFields =
        AddSettingEdit(3, QStringLiteral("CustomPhoneFields"), QStringLiteral("CustomPhoneFields"),
                       &Label_CustomPhoneFields, eSettingOptional);
    Edit_CustomPhoneFields->setPlaceholderText(QStringLiteral("eg: f200,f812"));
    Button_GetDefaultCustomPhoneFields = new QPushButton(QStringLiteral("Auto-detect"), this);
    Button_GetDefaultCustomPhoneFields->setObjectName(QStringLiteral("Button_GetDefaultCustomPhoneFields"));
    // Placed 287 to the right of the input column in row 3, one pixel higher, so that it sits
    // beside the phone-field edit.
    Button_GetDefaultCustomPhoneFields->setGeometry(kInputLeft + 287, RowTop(3) - 1, 100, 25);
    // Stays disabled until the required values are present; SettingEditChanged and
    // SetDatasourceSettings switch it on or off.
    Button_GetDefaultCustomPhoneFields->setEnabled(false);
    connect(Button_GetDefaultCustomPhoneFields, &QPushButton::clicked, this,
            [this] { Button_GetDefaultCustomPhoneFieldsClick(); });
    SetCheckingTop(159);
}

void TWizardStepDataSourceSettingsTheOfficeManagerFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage();
    Label_TenantApiGuid->setText(QStringLiteral("Tenant API GUID"));
    Label_UserApiGuid->setText(QStringLiteral("User API GUID"));
    Label_Domain->setText(Translate(QStringLiteral("Domain")));
    // The asterisk is appended after translation, so it never becomes part of the translated text.
    Label_CustomPhoneFields->setText(Translate(QStringLiteral("Custom phone fields")) + QStringLiteral(" *"));
}

void TWizardStepDataSourceSettingsTheOfficeManagerFrame::SettingEditChanged() {
    StateChanged();
    // Detecting needs the three values a preview needs; the phone fields are what it fills in.
    Button_GetDefaultCustomPhoneFields->setEnabled(GetReadyToProceed());
}

void TWizardStepDataSourceSettingsTheOfficeManagerFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    TWizardStepDataSourceSettingsFrame::SetDatasourceSettings(aSettings);
    // Restored values may make the page ready or not ready, so the button is set to match them.
    Button_GetDefaultCustomPhoneFields->setEnabled(GetReadyToProceed());
}

void TWizardStepDataSourceSettingsTheOfficeManagerFrame::Button_GetDefaultCustomPhoneFieldsClick() {
    RequestDatasourceInfo(kPhoneFields);
}

void TWizardStepDataSourceSettingsTheOfficeManagerFrame::DatasourceRequestInfoResponse(
    const QString& aFailReason, const TJsonValue* aInfoResult) {
    if (WaitingForInfo() == kPhoneFields) {
        // An object answer replaces whatever the user typed with its Result string. A missing or
        // non-object answer with an empty reason changes nothing on the page.
        if (aInfoResult && aInfoResult->isObject())
            Edit_CustomPhoneFields->setText(ReadJsonString(*aInfoResult, u"Result"));
        else if (!aFailReason.isEmpty())
            // Why detecting failed, where the status of the page is shown.
            ShowStateAt(aFailReason, false, QPoint(12, 159));
    }
    // Runs for every response, including the phone-field one, so the base frame's handling is
    // never skipped.
    TWizardStepDataSourceSettingsFrame::DatasourceRequestInfoResponse(aFailReason, aInfoResult);
}
