#pragma once
// A fake OAuth server for a whole test suite, standing in for the cloud's relay (and the vendors'
// endpoints the suite maps onto it): started, its CA trusted by the program's HTTPS, and named as the
// relay host. Null when it could not be started.

#include "Unit_FakeOAuthVendor.h"

#include "https/Unit_HttpsWithCertCheck.h"
#include "oauth/Unit_OAuthEndpoints.h"

#include <QStringList>

inline TFakeOAuthServer* StartFakeOAuthRelay(const QStringList& aExtraHostNames = {}) {
    InitHttps();
    auto* server = new TFakeOAuthServer(aExtraHostNames);
    if (!server->Start()) {
        delete server;
        return nullptr;
    }
    SetHttpsExtraCaFile(server->CaFile());
    SetOAuthRelayHost(server->Host());
    return server;
}
