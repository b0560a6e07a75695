/*
 * Runs one token request on a background task and turns its answer into tokens, or into a sentence
 * saying why none came. The constructor hands copies of the shared client and of the request to
 * StartInBackground, and wraps the answer callback in a check of the shared mWanted flag. The
 * destructor clears that flag, cancels the client and waits for the task, in that order. The free
 * functions read tokens from a response, test them against what a page needs, put a failure into
 * words, form-encode Basic client credentials and keep a returned token.
 */
#include "Unit_VendorTokenRequest.h"

#include "https/Unit_FailureInWords.h"
#include "records/Unit_IdentifierValueRecord.h"
#include "json/Unit_JsonValue.h"

TVendorTokenRequest::TVendorTokenRequest(QObject* aReceiver, TVendorHttpRequest aRequest,
                                         TAnswerEvent aOnAnswer) {
    TVendorHttpResponse failed;
    failed.mResult = eVendorHttpFailed;
    failed.mErrorText = QStringLiteral("The request failed");
    // The flag is read on the receiver's thread, where the request is freed, so a request freed in the
    // meantime delivers nothing.
    mTask = StartInBackground(
        "A vendor's token request", aReceiver,
        [client = mClient, request = std::move(aRequest)] { return client->Perform(request); },
        [wanted = mWanted, onAnswer = std::move(aOnAnswer)](const TVendorHttpResponse& aResponse) {
            // wanted is the lambda's own copy of the shared pointer, so reading it stays valid
            // after the destructor has run and this object is gone.
            if (*wanted)
                onAnswer(aResponse);
        },
        std::move(failed));
}

TVendorTokenRequest::~TVendorTokenRequest() {
    *mWanted = false;
    // The flag is cleared before Cancel and Wait, so an answer that the cancelled work still
    // produces during the wait is dropped.
    mClient->Cancel();
    mTask.Wait();
}

bool ReadVendorTokens(const TVendorHttpResponse& aResponse, TVendorTokens& aTokens) {
    // Emptied first because && short-circuits: with a failed or non-success status
    // ReadVendorTokenAnswer is never called, and aTokens must still end empty.
    aTokens = {};
    return aResponse.IsSuccessStatus() && ReadVendorTokenAnswer(aResponse.BodyText(), aTokens);
}

namespace {

QString ClientCredentialEncode(const QString& aText) {
    static const char kHex[] = "0123456789ABCDEF";
    QString encoded;
    for (const char byte : aText.toUtf8()) {
        // The cast keeps bytes above 0x7F from going negative, so c >> 4 and c & 0xF both index
        // kHex within 0..15. For "a b:é" the result is "a+b%3A%C3%A9".
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            encoded += QLatin1Char(static_cast<char>(c));
        else if (c == ' ')
            encoded += QLatin1Char('+');
        else {
            encoded += QLatin1Char('%');
            encoded += QLatin1Char(kHex[c >> 4]);
            encoded += QLatin1Char(kHex[c & 0xF]);
        }
    }
    return encoded;
}

} // namespace

bool HoldsNeededTokens(const TVendorTokens& aTokens, TNeededTokens aNeeded) {
    const bool access = !aTokens.mAccessToken.isEmpty();
    const bool refresh = !aTokens.mRefreshToken.isEmpty();
    switch (aNeeded) {
    case TNeededTokens::eAccess:
        return access;
    case TNeededTokens::eRefresh:
        return refresh;
    case TNeededTokens::eBoth:
        return access && refresh;
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

QString VendorTokenFailureInWords(const TVendorHttpResponse& aResponse, TNeededTokens aNeeded) {
    if (!aResponse.Answered())
        return StateInWords(aResponse.mState);
    // A token request is never sent on: a redirect, to another host above all, would carry the code
    // and the client's secret there.
    if (aResponse.mStatus >= 300 && aResponse.mStatus < 400)
        return QStringLiteral("The vendor sent the sign-in elsewhere");
    TVendorTokens tokens;
    const bool read = ReadVendorTokens(aResponse, tokens);
    // Tokens that were read but lack the needed one still fall through, so the vendor's own error
    // text is preferred over the generic messages below.
    if (read && HoldsNeededTokens(tokens, aNeeded))
        return QString();
    // The error object is checked whatever the status, so a refusal sent with status 200 is still
    // worded by the vendor.
    if (const std::optional<TJsonValue> answer = ParseJson(aResponse.BodyText());
        answer && answer->isObject()) {
        const QString said = VendorErrorInWords(ReadJsonString(*answer, u"error"),
                                                ReadJsonString(*answer, u"error_description"));
        if (!said.isEmpty())
            return said;
    }
    if (!aResponse.IsSuccessStatus())
        return OutsideTextInWords(aResponse.mErrorText);
    if (!read)
        return QStringLiteral("The vendor's answer was not understood");
    // For eBoth a missing access token is reported before a missing refresh token. For example,
    // with eBoth, an access token present and the refresh token empty, the answer is "The answer
    // held no refresh token".
    return aNeeded != TNeededTokens::eRefresh && tokens.mAccessToken.isEmpty()
               ? QStringLiteral("The answer held no access token")
               : QStringLiteral("The answer held no refresh token");
}

void SetClientBasicAuth(TVendorHttpRequest& aRequest, const QString& aClientId,
                        const QString& aClientSecret) {
    aRequest.mBasicAuth = true;
    aRequest.mUser = ClientCredentialEncode(aClientId);
    aRequest.mPassword = ClientCredentialEncode(aClientSecret);
}

void KeepReturnedToken(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
                       const QString& aKey, QString& aToken) {
    const QString returned = VariantValueToText(GetIdentifierValue(aSettings, aKey, QString()));
    if (!returned.isEmpty())
        aToken = returned;
}
