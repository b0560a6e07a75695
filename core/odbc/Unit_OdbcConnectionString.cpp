#include "odbc/Unit_OdbcConnectionString.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

bool IsBlank(QChar aChar) {
    return aChar == QLatin1Char(' ') || aChar == QLatin1Char('\t');
}

// One pair as it sits in the text: where its value was written (quotes or braces included) and how it
// was quoted ('{', '"', '\'' or none).
struct TPairSpan {
    TConnectionStringPair Pair;
    qsizetype ValueStart = 0;
    qsizetype ValueEnd = 0;
    QChar Quote;
};

// The text of a value that opens with aQuote at aStart, with its doubled closing character undone, and
// the position just after the closing character; none when it is never closed. aPositions, when given,
// gets where each character of the value was written: entry i is the position of the value's character
// i (a doubled closing character counts from its first half), and the last entry that of the closing
// character.
std::optional<std::pair<QString, qsizetype>> ReadQuoted(QStringView aText, qsizetype aStart, QChar aClose,
                                                        std::vector<qsizetype>* aPositions = nullptr) {
    QString value;
    for (qsizetype i = aStart + 1; i < aText.size(); ++i) {
        if (aPositions)
            aPositions->push_back(i);
        if (aText[i] != aClose) {
            value += aText[i];
            continue;
        }
        if (i + 1 < aText.size() && aText[i + 1] == aClose) {
            value += aClose;
            ++i;
            continue;
        }
        return std::make_pair(value, i + 1);
    }
    return std::nullopt;
}

std::optional<std::vector<TPairSpan>> Tokenize(QStringView aText) {
    std::vector<TPairSpan> spans;
    const qsizetype size = aText.size();
    qsizetype i = 0;
    while (i < size) {
        if (IsBlank(aText[i]) || aText[i] == QLatin1Char(';')) {
            ++i;
            continue;
        }
        qsizetype equals = i;
        while (equals < size && aText[equals] != QLatin1Char('=') && aText[equals] != QLatin1Char(';'))
            ++equals;
        if (equals >= size || aText[equals] != QLatin1Char('='))
            return std::nullopt;
        TPairSpan span;
        span.Pair.Key = aText.mid(i, equals - i).trimmed().toString();
        if (span.Pair.Key.isEmpty())
            return std::nullopt;
        qsizetype at = equals + 1;
        while (at < size && IsBlank(aText[at]))
            ++at;
        const QChar first = at < size ? aText[at] : QChar();
        if (first == QLatin1Char('{') || first == QLatin1Char('"') || first == QLatin1Char('\'')) {
            const QChar close = first == QLatin1Char('{') ? QLatin1Char('}') : first;
            const auto quoted = ReadQuoted(aText, at, close);
            if (!quoted)
                return std::nullopt;
            span.Pair.Value = quoted->first;
            span.ValueStart = at;
            span.ValueEnd = quoted->second;
            span.Quote = first;
            at = quoted->second;
            while (at < size && IsBlank(aText[at]))
                ++at;
            if (at < size && aText[at] != QLatin1Char(';'))
                return std::nullopt;
        } else {
            qsizetype end = at;
            while (end < size && aText[end] != QLatin1Char(';'))
                ++end;
            qsizetype last = end;
            while (last > at && IsBlank(aText[last - 1]))
                --last;
            span.Pair.Value = aText.mid(at, last - at).toString();
            span.ValueStart = at;
            span.ValueEnd = last;
            at = end;
        }
        spans.push_back(std::move(span));
        i = at;
    }
    return spans;
}

QString Requote(const QString& aValue, QChar aQuote) {
    if (aQuote == QLatin1Char('{'))
        return QLatin1Char('{') + QString(aValue).replace(QLatin1Char('}'), QStringLiteral("}}")) +
               QLatin1Char('}');
    return aQuote + QString(aValue).replace(aQuote, QString(2, aQuote)) + aQuote;
}

std::vector<TTextRange> UnparsedPasswordRanges(QStringView aText) {
    // Only blanks may stand before an opening quote or brace, as the reader has it: a value that starts
    // with a line break (or a form feed) is not quoted, so a quote after the break is part of it and
    // the password runs on to the ";".
    static const QRegularExpression key(QStringLiteral("(?:\\bpwd|password)\\s*=[ \\t]*"),
                                        QRegularExpression::CaseInsensitiveOption);
    std::vector<TTextRange> ranges;
    qsizetype last = 0;
    auto it = key.globalMatch(aText);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype start = match.capturedEnd(0);
        if (start < last)
            continue;
        qsizetype end = aText.size();
        const QChar first = start < aText.size() ? aText[start] : QChar();
        if (first == QLatin1Char('{') || first == QLatin1Char('"') || first == QLatin1Char('\'')) {
            // A quote or brace may hold a ";": the password runs to its close, or to the end when it
            // is never closed.
            const auto quoted =
                ReadQuoted(aText, start, first == QLatin1Char('{') ? QLatin1Char('}') : first);
            if (quoted)
                end = quoted->second;
        } else {
            end = aText.indexOf(QLatin1Char(';'), start);
            if (end < 0)
                end = aText.size();
        }
        if (end > start)
            ranges.push_back({start, end});
        last = end;
    }
    return ranges;
}

} // namespace

std::optional<TConnectionStringPairs> ParseConnectionString(QStringView aText) {
    const auto spans = Tokenize(aText);
    if (!spans)
        return std::nullopt;
    TConnectionStringPairs pairs;
    pairs.reserve(spans->size());
    for (const TPairSpan& span : *spans)
        pairs.push_back(span.Pair);
    return pairs;
}

QString QuoteConnectionStringValue(const QString& aValue) {
    const bool outerBlank = !aValue.isEmpty() && (IsBlank(aValue.front()) || IsBlank(aValue.back()));
    // A leading quote would read back as OLE DB quoting.
    const bool leadingQuote =
        !aValue.isEmpty() && (aValue.front() == QLatin1Char('"') || aValue.front() == QLatin1Char('\''));
    bool special = outerBlank || leadingQuote;
    for (QChar c : aValue)
        special = special || c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}') ||
                  c == QLatin1Char('=');
    return special ? Requote(aValue, QLatin1Char('{')) : aValue;
}

QString SerializeConnectionString(const TConnectionStringPairs& aPairs) {
    QStringList parts;
    for (const TConnectionStringPair& pair : aPairs)
        parts << pair.Key + QLatin1Char('=') + QuoteConnectionStringValue(pair.Value);
    return parts.join(QLatin1Char(';'));
}

QString ConnectionStringValue(const TConnectionStringPairs& aPairs, QStringView aKey) {
    for (const TConnectionStringPair& pair : aPairs)
        if (pair.Key.compare(aKey, Qt::CaseInsensitive) == 0)
            return pair.Value;
    return QString();
}

bool HasConnectionStringKey(const TConnectionStringPairs& aPairs, QStringView aKey) {
    return std::any_of(aPairs.begin(), aPairs.end(), [aKey](const TConnectionStringPair& aPair) {
        return aPair.Key.compare(aKey, Qt::CaseInsensitive) == 0;
    });
}

bool IsConnectionStringPasswordKey(QStringView aKey) {
    const QStringView key = aKey.trimmed();
    // OLE DB providers name theirs freely: "Jet OLEDB:Database Password", "SSLPassword", ...
    return key.compare(u"PWD", Qt::CaseInsensitive) == 0 || key.endsWith(u"password", Qt::CaseInsensitive);
}

std::vector<TTextRange> ConnectionStringPasswordRanges(QStringView aText) {
    const auto spans = Tokenize(aText);
    if (!spans)
        return UnparsedPasswordRanges(aText);
    std::vector<TTextRange> ranges;
    for (const TPairSpan& span : *spans) {
        if (IsConnectionStringPasswordKey(span.Pair.Key)) {
            // An empty password gives nothing away; the mask would suggest there is one.
            if (!span.Pair.Value.isEmpty())
                ranges.push_back({span.ValueStart, span.ValueEnd});
        } else if (!span.Quote.isNull()) {
            const auto inner = ConnectionStringPasswordRanges(span.Pair.Value);
            if (inner.empty())
                continue;
            const QChar close = span.Quote == QLatin1Char('{') ? QLatin1Char('}') : span.Quote;
            std::vector<qsizetype> positions;
            ReadQuoted(aText, span.ValueStart, close, &positions);
            for (const TTextRange& range : inner)
                ranges.push_back(
                    {positions[static_cast<size_t>(range.Start)], positions[static_cast<size_t>(range.End)]});
        }
    }
    return ranges;
}

QString MaskConnectionStringPasswords(const QString& aText) {
    const auto ranges = ConnectionStringPasswordRanges(aText);
    QString result = aText;
    for (auto range = ranges.rbegin(); range != ranges.rend(); ++range)
        result.replace(range->Start, range->End - range->Start,
                       QLatin1String(kMaskedConnectionStringPassword));
    return result;
}
