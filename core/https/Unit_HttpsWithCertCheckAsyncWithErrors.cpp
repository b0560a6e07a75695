/*
 * Builds the queued client whose error texts are meant for the user.
 */
#include "https/Unit_HttpsWithCertCheckAsyncWithErrors.h"

THttpsWithCertCheckAsyncWithErrors::THttpsWithCertCheckAsyncWithErrors(QObject* aParent)
    : THttpsWithCertCheckAsyncClientBase(THttpsWithCertCheckAsyncThread::TErrorText::eUser, aParent) {}

THttpsWithCertCheckAsyncWithErrors::~THttpsWithCertCheckAsyncWithErrors() {
    // Both events are cleared before Shutdown, as the base expects derived destructors to do.
    mLogEventHandler = nullptr;
    mResponseEvent = nullptr;
    Shutdown();
}
