/*
 * Reads the servers and the divisions out of the service's information answers. Both go through
 * ResultArray, which yields the "Result" array or nothing. Each server is checked by
 * IsExactOnlineServerUrl before it is kept.
 */
#include "Unit_ExactOnlineAnswers.h"

#include "records/Unit_IdentifierValueRecord.h"

#include <QUrl>

namespace {

// A null answer, a non-object answer, or a "Result" that is not an array all give null.
// ReadExactOnlineServers turns that into an empty list and ReadExactOnlineDivisions into nullopt.
const TJsonValue* ResultArray(const TJsonValue* aInfoResult) {
    const TJsonValue* result =
        aInfoResult && aInfoResult->isObject() ? aInfoResult->member(u"Result") : nullptr;
    return result && result->isArray() ? result : nullptr;
}

} // namespace

bool IsExactOnlineServerUrl(const QString& aUrl) {
    const QUrl url(aUrl, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() &&
           url.userInfo().isEmpty();
}

std::vector<TExactOnlineServerRecord> ReadExactOnlineServers(const TJsonValue* aInfoResult) {
    std::vector<TExactOnlineServerRecord> servers;
    if (const TJsonValue* result = ResultArray(aInfoResult))
        for (const TJsonValue& element : result->items()) {
            if (!element.isObject())
                continue;
            TExactOnlineServerRecord server{
                ReadJsonString(element, u"Country"), ReadJsonString(element, u"ServerUrl"),
                ReadJsonString(element, u"ClientId"), ReadJsonString(element, u"ClientSecret"),
                ReadJsonString(element, u"RedirectUri")};
            if (IsExactOnlineServerUrl(server.ServerUrl))
                servers.push_back(std::move(server));
        }
    return servers;
}

std::optional<std::vector<TExactOnlineDivisionRecord>>
ReadExactOnlineDivisions(const TJsonValue* aInfoResult) {
    const TJsonValue* result = ResultArray(aInfoResult);
    if (!result)
        return std::nullopt;
    std::vector<TExactOnlineDivisionRecord> divisions;
    // Unlike the servers, every element is kept, whether it is an object or not, and no value is
    // checked.
    for (const TJsonValue& element : result->items())
        divisions.push_back({ReadJsonString(element, u"Name"), ReadJsonString(element, u"Division")});
    return divisions;
}
