/*
 * Percent-encodes and decodes text through its UTF-8 bytes, builds form bodies with that encoder,
 * and reads query parameters either raw (ExtractUrlQueryParameter) or split and decoded
 * (QueryParameterValue).
 */
#include "Unit_UrlEncoding.h"

#include "json/Unit_JsonValue.h"

namespace {

// Every UTF-8 byte of a non-ASCII character falls outside these ranges, so each one is escaped.
bool IsUnreserved(char aChar) {
    return (aChar >= 'A' && aChar <= 'Z') || (aChar >= 'a' && aChar <= 'z') ||
           (aChar >= '0' && aChar <= '9') || aChar == '-' || aChar == '.' || aChar == '_' || aChar == '~';
}

} // namespace

QString PercentEncode(const QString& aText) {
    static const char cHex[] = "0123456789ABCDEF";
    const QByteArray bytes = aText.toUtf8();
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        if (IsUnreserved(c)) {
            out += QLatin1Char(c);
        } else {
            // char may be signed, and the cast keeps u in 0..255, so both table indices stay in
            // 0..15.
            const auto u = static_cast<unsigned char>(c);
            out += QLatin1Char('%');
            out += QLatin1Char(cHex[u >> 4]);
            out += QLatin1Char(cHex[u & 15]);
        }
    }
    return out;
}

QString PercentDecode(const QString& aText) {
    QByteArray bytes;
    bytes.reserve(aText.size());
    qsizetype plainFrom = 0; // start of the text not yet copied
    // A "%" in either of the last two characters has no room for two digits, so the loop stops
    // before it and it is copied as plain text.
    for (qsizetype i = 0; i + 2 < aText.size(); ++i) {
        if (aText[i] != QLatin1Char('%'))
            continue;
        const int high = HexDigitValue(aText[i + 1].unicode());
        const int low = HexDigitValue(aText[i + 2].unicode());
        if (high < 0 || low < 0)
            continue;
        // The text before the escape is copied in one piece, then the decoded byte; plainFrom then
        // points past the two digits.
        bytes += aText.mid(plainFrom, i - plainFrom).toUtf8();
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
        plainFrom = i + 1;
    }
    bytes += aText.mid(plainFrom).toUtf8();
    return QString::fromUtf8(bytes);
}

QByteArray FormEncode(const TFormFields& aFields) {
    QString out;
    for (const auto& [name, value] : aFields) {
        if (!out.isEmpty())
            out += QLatin1Char('&');
        out += PercentEncode(name) + QLatin1Char('=') + PercentEncode(value);
    }
    // Latin-1 conversion loses nothing, because PercentEncode emits only ASCII.
    return out.toLatin1();
}

QString ExtractUrlQueryParameter(const QString& aUrl, const QString& aName) {
    qsizetype at = aUrl.indexOf(QLatin1Char('?') + aName + QLatin1Char('='));
    if (at < 0)
        at = aUrl.indexOf(QLatin1Char('&') + aName + QLatin1Char('='));
    if (at < 0)
        return QString();
    // Skips the leading "?" or "&", the name and the "=". In x?id=5&y=6 with name id, at is 1,
    // start is 5 and end is 6, which gives 5.
    const qsizetype start = at + aName.size() + 2;
    const qsizetype end = aUrl.indexOf(QLatin1Char('&'), start);
    return aUrl.mid(start, end < 0 ? -1 : end - start);
}

QString QueryParameterValue(const QString& aUrl, const QString& aName, TQueryParameterPlace aPlace) {
    // The query ends at the fragment, and a "?" inside the fragment starts none.
    qsizetype end = aUrl.indexOf(QLatin1Char('#'));
    if (end < 0)
        end = aUrl.size();
    const qsizetype question = QStringView(aUrl).left(end).indexOf(QLatin1Char('?'));
    if (question < 0 || aName.isEmpty())
        return QString();
    const QStringView query = QStringView(aUrl).mid(question + 1, end - question - 1);
    const QString marker = aName + QLatin1Char('=');
    bool first = true;
    // With eFirstOnly the loop gives up after the first parameter. A parameter without "=" never
    // matches, because the marker needs it.
    for (const QStringView parameter : query.tokenize(QLatin1Char('&'))) {
        if (parameter.startsWith(marker))
            return PercentDecode(parameter.mid(marker.size()).toString());
        if (first && aPlace == TQueryParameterPlace::eFirstOnly)
            return QString();
        first = false;
    }
    return QString();
}
