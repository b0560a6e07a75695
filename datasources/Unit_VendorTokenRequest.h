#pragma once

#include "https/Unit_VendorHttpClient.h"
#include "oauth/Unit_VendorTokenAnswer.h"
#include "records/Unit_IdentifierValueRecord.h"
#include "threads/Unit_BackgroundWork.h"

#include <functional>
#include <memory>

// One request to a vendor's token endpoint, made in the background so that the window stays
// responsive while the vendor is slow; the answer comes back on the receiver's thread unless the
// request was freed before. Freeing it cancels the request and waits for it, which then ends at once.
// The receiver owns the request (or outlives it).
class QObject;

class TVendorTokenRequest {
public:
    using TAnswerEvent = std::function<void(const TVendorHttpResponse& aResponse)>;

    TVendorTokenRequest(QObject* aReceiver, TVendorHttpRequest aRequest, TAnswerEvent aOnAnswer);
    ~TVendorTokenRequest();
    TVendorTokenRequest(const TVendorTokenRequest&) = delete;
    TVendorTokenRequest& operator=(const TVendorTokenRequest&) = delete;

private:
    std::shared_ptr<TVendorHttpClient> mClient = std::make_shared<TVendorHttpClient>();
    // Cleared by the destructor; the answer is delivered only while it is set.
    std::shared_ptr<bool> mWanted = std::make_shared<bool>(true);
    TBackgroundTask mTask;
};

// The tokens of a token endpoint's answer (ReadVendorTokenAnswer); false, and both empty, when the
// request failed, the status is not a success or the answer holds no usable tokens.
bool ReadVendorTokens(const TVendorHttpResponse& aResponse, TVendorTokens& aTokens);

// The tokens a page cannot go on without.
enum class TNeededTokens { eAccess, eRefresh, eBoth };
bool HoldsNeededTokens(const TVendorTokens& aTokens, TNeededTokens aNeeded);

// Why a token request brought no tokens the page can use, in words, to follow the page's own sentence:
// what kept the answer away in the words of the cloud's failures ("The server did not answer in
// time"); "The vendor sent the sign-in elsewhere" for a redirect; else what the vendor said when it
// refused (its answer's "error" and "error_description", VendorErrorInWords), whatever the status, as
// some vendors refuse with 200; else what came instead ("The vendor's answer was not understood" for a
// page where tokens belong, "The answer held no access token" for an answer without the token the page
// needs, the reason phrase of an error status). Empty when the answer holds the needed tokens, usable,
// or nothing can be said.
QString VendorTokenFailureInWords(const TVendorHttpResponse& aResponse,
                                  TNeededTokens aNeeded = TNeededTokens::eAccess);

// OAuth 2 client authentication with HTTP Basic: the client id and secret are each form-encoded
// (letters and digits as they are, a blank as "+", every other byte of the UTF-8 form as "%XX") before
// they are joined with ":", as token endpoints decode them; a secret holding ":", "%", "+", "&" or a
// letter outside ASCII would otherwise reach the vendor as another secret or be refused outright.
void SetClientBasicAuth(TVendorHttpRequest& aRequest, const QString& aClientId, const QString& aClientSecret);

// A token a preview brought back in aSettings under aKey replaces aToken; a missing or empty one never
// does, so a preview without settings cannot wipe the integration's credential.
void KeepReturnedToken(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
                       const QString& aKey, QString& aToken);
