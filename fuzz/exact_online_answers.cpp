// The service's answers for the Exact Online page, as it or a hostile peer may send them: the server
// list keeps only https addresses with a host and no user information (they receive the client
// secret), every division element gives one division, and nothing else is read.
#include "FuzzSupport.h"

#include "Unit_ExactOnlineAnswers.h"

#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    const auto answer = ParseJson(FuzzText(aData, aSize));
    const TJsonValue* value = answer ? &*answer : nullptr;
    const TJsonValue* result = value && value->isObject() ? value->member(u"Result") : nullptr;
    const qsizetype elements = result && result->isArray() ? result->size() : 0;

    const auto servers = ReadExactOnlineServers(value);
    if (static_cast<qsizetype>(servers.size()) > elements)
        FuzzFinding("more servers than elements", value ? value->toText() : QString());
    for (const TExactOnlineServerRecord& server : servers) {
        const QUrl url(server.ServerUrl, QUrl::StrictMode);
        if (url.scheme() != QLatin1String("https") || url.host().isEmpty() || !url.userInfo().isEmpty())
            FuzzFinding("a server address that would receive the secret unguarded", server.ServerUrl);
    }

    const auto divisions = ReadExactOnlineDivisions(value);
    if (divisions.has_value() != (result && result->isArray()))
        FuzzFinding("divisions read from an answer without a Result array",
                    value ? value->toText() : QString());
    if (divisions && static_cast<qsizetype>(divisions->size()) != elements)
        FuzzFinding("not one division per element", value->toText());
    (void)IsExactOnlineServerUrl(FuzzText(aData, aSize));
    return 0;
}
