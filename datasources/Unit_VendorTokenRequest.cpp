#include "Unit_VendorTokenRequest.h"

#include "records/Unit_IdentifierValueRecord.h"

#include <QMetaObject>

TVendorTokenRequest::TVendorTokenRequest(QObject* aReceiver, TVendorHttpRequest aRequest,
                                         TAnswerEvent aOnAnswer) {
    std::shared_ptr<bool> wanted = mWanted;
    mThread = std::thread(
        [this, receiver = aReceiver, wanted, request = std::move(aRequest), onAnswer = std::move(aOnAnswer)] {
            TVendorHttpResponse response;
            try {
                response = mClient.Perform(request);
            } catch (...) {
                response.mResult = eVendorHttpFailed;
                response.mErrorText = QStringLiteral("The request failed");
            }
            // The flag is read on the receiver's thread, where the request is freed, so a request freed in
            // the meantime delivers nothing; a receiver freed in the meantime gets nothing either (Qt drops
            // the call).
            QMetaObject::invokeMethod(
                receiver,
                [wanted, onAnswer, response] {
                    if (*wanted)
                        onAnswer(response);
                },
                Qt::QueuedConnection);
        });
}

TVendorTokenRequest::~TVendorTokenRequest() {
    *mWanted = false;
    mClient.Cancel();
    if (mThread.joinable())
        mThread.join();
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
