#include "Unit_FakeDemoConnectors.h"

#include <tuple>

const std::vector<TFakeDemoConnector>& FakeDemoConnectors() {
    static const std::vector<TFakeDemoConnector> connectors = {
        {"Voze", {{"InstanceDomain", "acme.voze.example"}}},
        {"Forth LIVE", {{"ClientID", "forth-client"}, {"ClientSecret", "s3cret"}}},
        {"AssistPlanner",
         {{"ClientID", "assist-client"},
          {"ClientSecret", "assist-secret"},
          {"TokenDomain", "token.assistplanner.example"},
          {"ApiDomain", "api.assistplanner.example"}}},
        {"Trengo", {{"Token", "trengo-demo-token"}}},
        {"freshdesk simple", {{"Url", "https://acme.freshdesk.example"}, {"ApiKey", "freshdesk-demo-key"}}},
        {"Gripp", {{"ApiToken", "gripp-demo-token"}, {"Domain", "acme"}}},
    };
    return connectors;
}

QString FakeDemoConnectorProblem(const QString& aDatasourceType, const TJsonValue* aSettings) {
    const TFakeDemoConnector* account = nullptr;
    for (const TFakeDemoConnector& connector : FakeDemoConnectors())
        if (aDatasourceType == QLatin1String(connector.mDatasourceType))
            account = &connector;
    if (!account)
        return QStringLiteral("The tenant has no account at the data source ") + aDatasourceType;
    if (!aSettings || !aSettings->isObject())
        return QStringLiteral("No settings for the data source ") + aDatasourceType;
    for (const auto& [key, expected] : account->mSettings) {
        const QString name = QString::fromLatin1(key);
        const TJsonValue* value = aSettings->member(name);
        if (!value || !value->isString() || value->text().isEmpty())
            return aDatasourceType + QStringLiteral(" refused the connection: ") + name +
                   QStringLiteral(" is missing");
        if (value->text() != QLatin1String(expected))
            return aDatasourceType + QStringLiteral(" refused the connection: ") + name +
                   QStringLiteral(" \"") + value->text() + QStringLiteral("\" is not valid");
    }
    return QString();
}

TJsonValue FakeDemoConnectorPreview(int aReturnSize) {
    static const std::vector<std::pair<const char*, const char*>> rows = {{"Jan Jansen", "+31201234567"},
                                                                          {"Piet Pieters", "+31307654321"}};
    TJsonValue preview = TJsonValue::Object();
    TJsonValue& fields = preview.add(QStringLiteral("DatasourceFields"), TJsonValue::Array());
    for (const auto& [label, identifier, type] :
         {std::tuple{"Name", "name", "string"}, std::tuple{"Phone", "phone", "phone"}}) {
        TJsonValue& field = fields.append(TJsonValue::Object());
        field.add(QStringLiteral("FieldLabel"), TJsonValue::String(QString::fromLatin1(label)));
        field.add(QStringLiteral("Identifier"), TJsonValue::String(QString::fromLatin1(identifier)));
        field.add(QStringLiteral("FieldType"), TJsonValue::String(QString::fromLatin1(type)));
    }
    TJsonValue& out = preview.add(QStringLiteral("DatasourceRows"), TJsonValue::Array());
    for (size_t i = 0; i < rows.size() && (aReturnSize <= 0 || i < static_cast<size_t>(aReturnSize)); ++i) {
        TJsonValue& row = out.append(TJsonValue::Array());
        row.append(TJsonValue::String(QString::fromLatin1(rows[i].first)));
        row.append(TJsonValue::String(QString::fromLatin1(rows[i].second)));
    }
    return preview;
}
