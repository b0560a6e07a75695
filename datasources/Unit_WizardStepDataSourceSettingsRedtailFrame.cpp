#include "Unit_WizardStepDataSourceSettingsRedtailFrame.h"

#include "Unit_VendorTokenRequest.h"

#include "https/Unit_FailureInWords.h"
#include "https/Unit_VendorHttpClient.h"
#include "oauth/Unit_OAuthEndpoints.h"
#include "oauth/Unit_VendorTokenAnswer.h"
#include "records/Unit_IdentifierValueRecord.h"
#include "json/Unit_JsonValue.h"

#include <QHideEvent>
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

TWizardStepDataSourceSettingsRedtailFrame::~TWizardStepDataSourceSettingsRedtailFrame() = default;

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
    if (State() == eDataSourceSettingsFrameStateWaitingForData || mSignInRequest)
        return false;
    const QString apiKey = BuildSecret(QStringLiteral("Redtail.ApiKey"));
    if (apiKey.isEmpty()) {
        ShowStateAt(
            TranslateWithHeader(QStringLiteral("Sign-in to $Application is not configured in this version")),
            false, kStatePoint);
        return false;
    }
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
    ShowStateAt(TranslateWithHeader(QStringLiteral("Checking $Application")), true, kStatePoint);
    mSignInRequest = std::make_unique<TVendorTokenRequest>(
        this, std::move(request), [this](const TVendorHttpResponse& aResponse) { SignInAnswer(aResponse); });
    return false;
}

void TWizardStepDataSourceSettingsRedtailFrame::hideEvent(QHideEvent* aEvent) {
    if (!aEvent->spontaneous() && mSignInRequest) {
        mSignInRequest.reset();
        ShowStateAt(QString(), false, kStatePoint);
    }
    TWizardStepDataSourceSettingsFrame::hideEvent(aEvent);
}

void TWizardStepDataSourceSettingsRedtailFrame::SignInAnswer(const TVendorHttpResponse& aResponse) {
    // The request is freed once its answer has been taken: its thread has ended by now.
    const std::unique_ptr<TVendorTokenRequest> finished = std::move(mSignInRequest);
    const QString failure = ReadSignInAnswer(aResponse);
    if (failure.isEmpty())
        TWizardStepDataSourceSettingsFrame::FinishConfiguration();
    else
        ShowStateAt(failure, false, kStatePoint);
}

QString TWizardStepDataSourceSettingsRedtailFrame::ReadSignInAnswer(const TVendorHttpResponse& aResponse) {
    const QString failed = Translate(QStringLiteral("Unable to retrieve user key"));
    const auto because = [&](const char* aWhy) {
        return failed + QStringLiteral(". ") + Translate(QLatin1String(aWhy));
    };
    // What kept the answer away is said in the words every page has for the same failure state, never
    // in libcurl's English ("Timeout was reached").
    if (!aResponse.Answered()) {
        const QString words = StateInWords(aResponse.mState);
        return words.isEmpty() ? failed : failed + QStringLiteral(". ") + Translate(words);
    }
    // What Redtail sends is shown as one line of plain text, cut to length: a hostile answer could
    // otherwise fill the page with any length of text, line breaks and characters that turn it around.
    if (aResponse.mStatus >= 400)
        return failed + QStringLiteral(". Redtail returned [") + QString::number(aResponse.mStatus) +
               QStringLiteral("] ") + OutsideTextInWords(aResponse.mErrorText);
    // The credentials are sent nowhere else.
    if (aResponse.mStatus >= 300)
        return because("The vendor sent the sign-in elsewhere");
    const QString body = aResponse.BodyText();
    if (body.trimmed().isEmpty())
        return because("The answer was empty");
    const std::optional<TJsonValue> answer = ParseJson(body);
    if (!answer || !answer->isObject())
        return because("The vendor's answer was not understood");
    if (const TJsonValue* user = answer->member(u"authenticated_user"); user && user->isObject()) {
        const QString key = ReadJsonString(*user, u"user_key").trimmed();
        if (key.isEmpty()) {
            mUserKey.clear();
            return failed + QStringLiteral(". Redtail returned an empty value");
        }
        // The key goes into the test read, the stored settings and the service's requests to Redtail,
        // so only what a token may be is kept; the key from an earlier sign-in stays.
        if (!IsUsableOAuthToken(key))
            return failed;
        mUserKey = key;
        return QString();
    }
    const QString message = OutsideTextInWords(ReadJsonString(*answer, u"message"));
    return message.isEmpty() ? failed : failed + QStringLiteral(". ") + message;
}
