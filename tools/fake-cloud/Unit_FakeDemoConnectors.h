#pragma once

// The accounts the demo tenant has at its connectors' vendors, and what the service answers when asked
// for a preview of one: the preview of that account when the settings name it, the service's error
// when a key, address or domain is wrong or missing. The fake cloud and the fake local service both
// answer connector previews through this, as the service and the local service reach the same vendors.

#include "json/Unit_JsonValue.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

struct TFakeDemoConnector {
    const char* mDatasourceType;
    // The settings the account is opened with, compared letter for letter; other settings a page sends
    // (options, versions of the layout) are the vendor's business and not checked.
    std::vector<std::pair<const char*, const char*>> mSettings;
};

// Every connector account of the demo tenant (the README lists them for the demo's users).
const std::vector<TFakeDemoConnector>& FakeDemoConnectors();

// Why the service refuses a preview of aDatasourceType with aSettings (the settings' object), in the
// service's words; empty when the settings open the demo account of that type.
QString FakeDemoConnectorProblem(const QString& aDatasourceType, const TJsonValue* aSettings);

// The preview of a demo account: its fields and at most aReturnSize of its rows (all of them for 0).
TJsonValue FakeDemoConnectorPreview(int aReturnSize);

// What the service answers to an information request (aInfo, such as "Collections") of aDatasourceType
// with aSettings (the settings' object), as it asks the vendor with them: the service's reason when the
// tenant's account does not answer that request for those settings, with aResult untouched; else the
// empty text and aResult the answer's Result (an array).
QString FakeDemoConnectorInfo(const QString& aDatasourceType, const QString& aInfo,
                              const TJsonValue* aSettings, TJsonValue& aResult);
