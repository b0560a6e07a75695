#include "Unit_VendorTokenRequest.h"

#include "records/Unit_IdentifierValueRecord.h"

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
            if (*wanted)
                onAnswer(aResponse);
        },
        std::move(failed));
}

TVendorTokenRequest::~TVendorTokenRequest() {
    *mWanted = false;
    mClient->Cancel();
    mTask.Wait();
}

bool ReadVendorTokens(const TVendorHttpResponse& aResponse, TVendorTokens& aTokens) {
    aTokens = {};
    return aResponse.IsSuccessStatus() && ReadVendorTokenAnswer(aResponse.BodyText(), aTokens);
}

void KeepReturnedToken(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
                       const QString& aKey, QString& aToken) {
    const QString returned = VariantValueToText(GetIdentifierValue(aSettings, aKey, QString()));
    if (!returned.isEmpty())
        aToken = returned;
}
