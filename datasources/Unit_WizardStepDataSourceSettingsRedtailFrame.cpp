#include "Unit_WizardStepDataSourceSettingsRedtailFrame.h"

#include "https/Unit_VendorHttpClient.h"
#include "oauth/Unit_OAuthEndpoints.h"
#include "records/Unit_IdentifierValueRecord.h"
#include "json/Unit_JsonValue.h"

#include <QLabel>
#include <QLineEdit>

TWizardStepDataSourceSettingsRedtailFrame::TWizardStepDataSourceSettingsRedtailFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader) {
    Edit_Username =
        AddSettingEdit(0, QStringLiteral("Username"), QStringLiteral("Username"), &Label_Username);
    Edit_Password = AddSettingEdit(1, QStringLiteral("Password"), QStringLiteral("Password"), &Label_Password,
                                   eSettingMasked);
    SetCheckingTop(kStatePoint.y());
}

void TWizardStepDataSourceSettingsRedtailFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage();
    Label_Username->setText(Translate(QStringLiteral("Username")));
    Label_Password->setText(Translate(QStringLiteral("Password")));
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsRedtailFrame::GetDatasourceSettings() const {
    return {{QStringLiteral("UserKey"), mUserKey}};
}

void TWizardStepDataSourceSettingsRedtailFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray&) {
    StateChanged();
}

bool TWizardStepDataSourceSettingsRedtailFrame::FinishConfiguration() {
    // A test read is on its way already: signing in again would only send the credentials once more.
    if (State() == eDataSourceSettingsFrameStateWaitingForData)
        return false;
    const QString failure = SignIn();
    if (failure.isEmpty())
        return TWizardStepDataSourceSettingsFrame::FinishConfiguration();
    ShowStateAt(failure, false, kStatePoint);
    return false;
}

QString TWizardStepDataSourceSettingsRedtailFrame::SignIn() {
    const QString failed = Translate(QStringLiteral("Unable to retrieve user key"));
    const QString apiKey = BuildSecret(QStringLiteral("Redtail.ApiKey"));
    if (apiKey.isEmpty())
        return TranslateWithHeader(
            QStringLiteral("Sign-in to $Application is not configured in this version"));
    TVendorHttpRequest request = TVendorHttpRequest::Get(
        QStringLiteral("https://") +
        VendorHost(QStringLiteral("RedtailApi"), QStringLiteral("api2.redtailtechnology.com")) +
        QStringLiteral("/api/public/v1/authentication"));
    request.mAccept = "application/json";
    request.mBasicAuth = true;
    // Taken as typed: a blank or a ":" in the name is part of it.
    request.mUser = apiKey + QLatin1Char(':') + Edit_Username->text();
    request.mPassword = Edit_Password->text();
    request.mConnectTimeoutMs = kSignInTimeoutMs;
    request.mTotalTimeoutMs = kSignInTimeoutMs;
    TVendorHttpClient client;
    const TVendorHttpResponse response = client.Perform(request);
    if (!response.Answered())
        return failed + QStringLiteral(". ") + response.mErrorText;
    if (response.mStatus >= 400)
        return failed + QStringLiteral(". Redtail returned [") + QString::number(response.mStatus) +
               QStringLiteral("] ") + response.mErrorText;
    TJsonParseError error;
    const std::optional<TJsonValue> answer = ParseJson(response.BodyText(), &error);
    if (!answer || !answer->isObject())
        return failed + QStringLiteral(". ") +
               (answer ? QStringLiteral("JSON object expected") : error.mMessage);
    if (const TJsonValue* user = answer->member(u"authenticated_user"); user && user->isObject()) {
        mUserKey = ReadJsonString(*user, u"user_key").trimmed();
        if (mUserKey.isEmpty())
            return failed + QStringLiteral(". Redtail returned an empty value");
        return QString();
    }
    const QString message = ReadJsonString(*answer, u"message").trimmed();
    return message.isEmpty() ? failed : failed + QStringLiteral(". ") + message;
}
