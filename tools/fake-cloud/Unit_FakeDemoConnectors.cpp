/*
 * Keeps the demo tenant's vendor accounts and information answers in fixed tables and checks a
 * request's settings object against them, giving the service's refusal text, or an empty string
 * when the settings match. FakeDemoConnectorProblem and FakeDemoConnectorInfo both go through
 * SettingsProblem, which walks the required pairs in table order and stops at the first one that
 * fails. FakeDemoConnectorPreview builds the same two-field, two-row preview whatever the account.
 * Each table is a function-local static, built on the first call and returned by reference.
 */
#include "Unit_FakeDemoConnectors.h"

#include <tuple>

// Returned by reference to a static, so pointers into it stay valid for the program's life;
// FakeDemoConnectorProblem keeps one.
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
        {"Kinabase", {{"AppID", "kinabase-app"}, {"Secret", "kinabase-secret"}}},
    };
    return connectors;
}

namespace {

// What is wrong with aSettings for a request that needs aNeeded, in the service's words.
QString SettingsProblem(const QString& aDatasourceType,
                        const std::vector<std::pair<const char*, const char*>>& aNeeded,
                        const TJsonValue* aSettings) {
    // Checked before any key, so even a request that needs no settings (ExactOnline "Servers") is
    // refused when the settings are null or not an object.
    if (!aSettings || !aSettings->isObject())
        return QStringLiteral("No settings for the data source ") + aDatasourceType;
    // The first failing pair decides the text. For example, Forth LIVE with a correct ClientID and
    // ClientSecret "x" gives: Forth LIVE refused the connection: ClientSecret "x" is not valid.
    for (const auto& [key, expected] : aNeeded) {
        const QString name = QString::fromLatin1(key);
        const TJsonValue* value = aSettings->member(name);
        // An absent key, a value that is not a string and an empty string all count as missing.
        if (!value || !value->isString() || value->text().isEmpty())
            return aDatasourceType + QStringLiteral(" refused the connection: ") + name +
                   QStringLiteral(" is missing");
        if (value->text() != QLatin1String(expected))
            return aDatasourceType + QStringLiteral(" refused the connection: ") + name +
                   QStringLiteral(" \"") + value->text() + QStringLiteral("\" is not valid");
    }
    // Keys in aSettings beyond those in aNeeded are never looked at.
    return QString();
}

// The information requests of the demo accounts: what each needs of the settings, compared letter for
// letter, and the Result it answers.
struct TFakeDemoInfo {
    const char* mDatasourceType;
    const char* mInfo;
    std::vector<std::pair<const char*, const char*>> mSettings;
    const char* mResult;
};

// A datasource type can appear more than once, once for each information name; ExactOnline has two
// entries.
const std::vector<TFakeDemoInfo>& FakeDemoInfos() {
    static const std::vector<TFakeDemoInfo> infos = {
        {"Kinabase",
         "Collections",
         {{"AppID", "kinabase-app"}, {"Secret", "kinabase-secret"}},
         R"([{"Slug":"contacts","Caption":"Contacts","Count":2},{"Slug":"companies","Caption":"Companies","Count":1}])"},
        // The regional servers are the same for everybody.
        {"ExactOnline",
         "Servers",
         {},
         R"([{"Country":"Netherlands","ServerUrl":"https://start.exactonline.example","ClientId":"exact-client",)"
         R"("ClientSecret":"exact-secret","RedirectUri":"https://relay.voxidra.example/oauth"}])"},
        {"ExactOnline",
         "Divisions",
         {{"AccessToken", "exact-demo-token"}, {"ServerUrl", "https://start.exactonline.example"}},
         R"([{"Name":"Acme BV","Division":"1001"},{"Name":"Acme Holding","Division":"1002"}])"},
    };
    return infos;
}

} // namespace

QString FakeDemoConnectorInfo(const QString& aDatasourceType, const QString& aInfo,
                              const TJsonValue* aSettings, TJsonValue& aResult) {
    // Tells a type with no entry at all apart from a known type that lacks the asked-for
    // information.
    bool known = false;
    for (const TFakeDemoInfo& info : FakeDemoInfos()) {
        if (aDatasourceType != QLatin1String(info.mDatasourceType))
            continue;
        known = true;
        if (aInfo != QLatin1String(info.mInfo))
            continue;
        // The settings are only checked once both the type and the information name match.
        if (QString problem = SettingsProblem(aDatasourceType, info.mSettings, aSettings); !problem.isEmpty())
            return problem;
        // aResult is only written here, so it keeps its value on every refusal.
        aResult = *ParseJson(QString::fromUtf8(info.mResult));
        return QString();
    }
    // ("Kinabase", "Divisions") finds the type but not the name and gets "Kinabase has no
    // information Divisions". ("Trengo", "Collections") gets the no-account text, because this
    // table is separate from FakeDemoConnectors.
    if (!known)
        return QStringLiteral("The tenant has no account at the data source ") + aDatasourceType;
    return aDatasourceType + QStringLiteral(" has no information ") + aInfo;
}

QString FakeDemoConnectorProblem(const QString& aDatasourceType, const TJsonValue* aSettings) {
    const TFakeDemoConnector* account = nullptr;
    // The loop does not break, so a later entry of the same type would win; the table's types are
    // all different.
    for (const TFakeDemoConnector& connector : FakeDemoConnectors())
        if (aDatasourceType == QLatin1String(connector.mDatasourceType))
            account = &connector;
    if (!account)
        return QStringLiteral("The tenant has no account at the data source ") + aDatasourceType;
    return SettingsProblem(aDatasourceType, account->mSettings, aSettings);
}

// aReturnSize 1 gives only the Jan Jansen row; 0, a negative value or 5 gives both rows. The two
// fields are the same on every call.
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
    // A size of zero or less removes the row limit. Otherwise the loop stops at the smaller of
    // aReturnSize and the number of rows.
    for (size_t i = 0; i < rows.size() && (aReturnSize <= 0 || i < static_cast<size_t>(aReturnSize)); ++i) {
        TJsonValue& row = out.append(TJsonValue::Array());
        row.append(TJsonValue::String(QString::fromLatin1(rows[i].first)));
        row.append(TJsonValue::String(QString::fromLatin1(rows[i].second)));
    }
    return preview;
}
