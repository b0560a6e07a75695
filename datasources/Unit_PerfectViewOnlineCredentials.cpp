#include "Unit_PerfectViewOnlineCredentials.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <array>

std::optional<TPerfectViewOnlineCredentials> ReadPerfectViewOnlineCredentials(const QByteArray& aBytes) {
    TPerfectViewOnlineCredentials values;
    const std::array<std::pair<QStringView, QString*>, 5> fields = {
        {{u"ApiKey", &values.ApiKey},
         {u"DatabaseId", &values.DatabaseId},
         {u"UserId", &values.UserId},
         {u"ApplicationUrl", &values.ApplicationUrl},
         {u"ApiUrl", &values.ApiUrl}}};
    // QXmlStreamReader fetches no external entity and limits the expansion of internal ones.
    QXmlStreamReader reader(aBytes);
    std::array<bool, 5> seen{};
    bool credentials = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() != u"Credentials")
            return std::nullopt;
        credentials = true;
        while (reader.readNextStartElement()) {
            const auto at = std::find_if(fields.begin(), fields.end(),
                                         [&](const auto& aField) { return aField.first == reader.name(); });
            const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            // The first of a name counts, as a lookup by name would find it.
            if (at != fields.end() && !seen[at - fields.begin()]) {
                seen[at - fields.begin()] = true;
                *at->second = text;
            }
        }
        // Whatever follows the document element must still be well-formed.
        while (!reader.atEnd())
            reader.readNext();
    }
    if (reader.hasError() || !credentials)
        return std::nullopt;
    return values;
}
