#pragma once

#include "https/Unit_HttpsWithCertCheckAsync.h"

// The queued client whose error text is meant for the user: "Connect timeout", the reason phrase with
// the body of an HTTP error, or the status name with the body.
class THttpsWithCertCheckAsyncWithErrors : public THttpsWithCertCheckAsyncClientBase {
public:
    explicit THttpsWithCertCheckAsyncWithErrors(QObject* aParent = nullptr);
    ~THttpsWithCertCheckAsyncWithErrors() override;

    void SetOnLog(TWebapiClient2018AsyncWithErrorsLogEvent aEvent) { mLogEventHandler = std::move(aEvent); }
    void SetOnResponse(TWebapiClient2018AsyncWithErrorsResponseEvent aEvent) {
        mResponseEvent = std::move(aEvent);
    }
};
