// The PerfectView Online credentials file, as the vendor writes it and as any file the user picks may
// be: the reader never fails on it, and values it found, written into a fresh file, read back the
// same.
#include "FuzzSupport.h"

#include "Unit_PerfectViewOnlineCredentials.h"

#include <QXmlStreamWriter>

namespace {

// Characters that an XML text holds as they are; others (controls, a carriage return, which readers
// turn into a line feed, lone surrogates) prove nothing about the reader.
bool WritableAsIs(const QString& aText) {
    for (qsizetype i = 0; i < aText.size(); ++i) {
        const QChar c = aText[i];
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n')) ||
            c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            return false;
        if (c.isHighSurrogate() && i + 1 < aText.size() && aText[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    const auto read = ReadPerfectViewOnlineCredentials(FuzzBytes(aData, aSize));
    if (!read)
        return 0;
    const QString* values[] = {&read->ApiKey, &read->DatabaseId, &read->UserId, &read->ApplicationUrl,
                               &read->ApiUrl};
    for (const QString* value : values)
        if (!WritableAsIs(*value))
            return 0;
    QByteArray file;
    QXmlStreamWriter writer(&file);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("Credentials"));
    const char* names[] = {"ApiKey", "DatabaseId", "UserId", "ApplicationUrl", "ApiUrl"};
    for (size_t i = 0; i < std::size(names); ++i)
        writer.writeTextElement(QString::fromLatin1(names[i]), *values[i]);
    writer.writeEndElement();
    writer.writeEndDocument();
    const auto again = ReadPerfectViewOnlineCredentials(file);
    if (!again || again->ApiKey != read->ApiKey || again->DatabaseId != read->DatabaseId ||
        again->UserId != read->UserId || again->ApplicationUrl != read->ApplicationUrl ||
        again->ApiUrl != read->ApiUrl)
        FuzzFinding("credentials written anew read back otherwise", QString::fromUtf8(file));
    return 0;
}
