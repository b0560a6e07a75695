#include "winutil/Unit_SecretRedaction.h"

#include "odbc/Unit_OdbcConnectionString.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace {

const QString& Masked() {
    static const QString text = QString::fromLatin1(kRedactedValue);
    return text;
}

// Containers whose every value is a credential or may be one: the names stay readable, the values go.
bool IsSecretContainerName(const QString& aName) {
    return aName == QLatin1String("DatasourceSettings") || aName == QLatin1String("CSDParams");
}

void MaskAllValues(TJsonValue& aValue);

void MaskStringHoldingJson(TJsonValue& aValue) {
    // The settings of SetDatasourceSettingsLocal and LocalDatasourceSettings travel as a JSON text
    // inside a string.
    if (auto inner = ParseJson(aValue.text()); inner && (inner->isObject() || inner->isArray())) {
        MaskAllValues(*inner);
        aValue = TJsonValue::String(inner->toText());
        return;
    }
    aValue = TJsonValue::String(Masked());
}

void MaskAllValues(TJsonValue& aValue) {
    switch (aValue.kind()) {
    case TJsonKind::Object:
        for (int i = 0; i < aValue.size(); ++i) {
            // A bag written as records keeps which setting it is.
            if (aValue.nameAt(i) == QLatin1String("Identifier") && aValue.at(i).isString())
                continue;
            MaskAllValues(aValue.at(i));
        }
        break;
    case TJsonKind::Array:
        for (int i = 0; i < aValue.size(); ++i)
            MaskAllValues(aValue.at(i));
        break;
    case TJsonKind::String:
        if (!aValue.text().isEmpty())
            MaskStringHoldingJson(aValue);
        break;
    case TJsonKind::Number:
    case TJsonKind::Boolean:
        aValue = TJsonValue::String(Masked());
        break;
    case TJsonKind::Null:
        break;
    }
}

void MaskSecretsInText(TJsonValue& aString);

void MaskMember(const QString& aName, TJsonValue& aValue) {
    if (IsSecretContainerName(aName)) {
        MaskAllValues(aValue);
    } else if (aName == QLatin1String("Request") && aValue.isObject()) {
        // The settings of an information request (WizardGetInfo) travel as a bag beside the one
        // member that names what is asked.
        for (int i = 0; i < aValue.size(); ++i)
            if (aValue.nameAt(i) != QLatin1String("Resource"))
                MaskAllValues(aValue.at(i));
    } else if (IsSecretMemberName(aName)) {
        if (!aValue.isNull() && !(aValue.isString() && aValue.text().isEmpty()))
            aValue = TJsonValue::String(Masked());
    } else {
        RedactSecretsInJson(aValue);
    }
}

// The closing quote of the JSON string that opens at aStart, or -1 when the text ends first.
qsizetype ClosingQuote(QStringView aText, qsizetype aStart) {
    for (qsizetype i = aStart + 1; i < aText.size(); ++i) {
        if (aText[i] == QLatin1Char('\\'))
            ++i;
        else if (aText[i] == QLatin1Char('"'))
            return i;
    }
    return -1;
}

// The value that follows a name in a broken or cut JSON text: a string, a nested object or array up to
// its end (or the end of the text), or a bare word.
qsizetype EndOfValue(QStringView aText, qsizetype aStart) {
    const qsizetype size = aText.size();
    if (aStart >= size)
        return size;
    const QChar first = aText[aStart];
    if (first == QLatin1Char('"')) {
        const qsizetype close = ClosingQuote(aText, aStart);
        return close < 0 ? size : close + 1;
    }
    if (first == QLatin1Char('{') || first == QLatin1Char('[')) {
        int depth = 0;
        bool inString = false;
        for (qsizetype i = aStart; i < size; ++i) {
            const QChar c = aText[i];
            if (inString) {
                if (c == QLatin1Char('\\'))
                    ++i;
                else if (c == QLatin1Char('"'))
                    inString = false;
            } else if (c == QLatin1Char('"')) {
                inString = true;
            } else if (c == QLatin1Char('{') || c == QLatin1Char('[')) {
                ++depth;
            } else if ((c == QLatin1Char('}') || c == QLatin1Char(']')) && --depth == 0) {
                return i + 1;
            }
        }
        return size;
    }
    qsizetype i = aStart;
    while (i < size && aText[i] != QLatin1Char(',') && aText[i] != QLatin1Char('}') &&
           aText[i] != QLatin1Char(']') && !aText[i].isSpace())
        ++i;
    return i;
}

// A part of a text to mask: [Start, End) of the text as it was given, and what takes its place.
struct TMask {
    qsizetype Start = 0;
    qsizetype End = 0;
    QLatin1String Replacement;
};

const QLatin1String kMask(kRedactedValue);
const QLatin1String kQuotedMask("\"***\"");

// Every pass below reads the same text and only says what to mask, so no pass can hide a pair from
// another by masking a quote that both read (a connection string's quoted password that ends where a
// JSON name begins).
using TMasks = std::vector<TMask>;

void AddMask(TMasks& aMasks, qsizetype aStart, qsizetype aEnd, QLatin1String aReplacement = kMask) {
    if (aEnd > aStart)
        aMasks.push_back({aStart, aEnd, aReplacement});
}

// The patterns below read a text that CollectPlainTextMasks has checked for valid UTF-16 once: checked
// again at every call, as a match does by default, a line's cost grew with the square of its length.
QRegularExpressionMatch MatchChecked(const QRegularExpression& aPattern, QStringView aText, qsizetype aFrom) {
    return aPattern.match(aText, aFrom, QRegularExpression::NormalMatch,
                          QRegularExpression::DontCheckSubjectStringMatchOption);
}

void MaskCaptures(QStringView aText, const QRegularExpression& aPattern, int aGroup, TMasks& aMasks) {
    for (qsizetype from = 0;;) {
        const QRegularExpressionMatch match = MatchChecked(aPattern, aText, from);
        if (!match.hasMatch())
            break;
        AddMask(aMasks, match.capturedStart(aGroup), match.capturedEnd(aGroup));
        // What was taken for the credentials may be a header of its own ("Authorization:
        // Authorization: Bearer ..."): the next search starts inside it.
        from = std::max(match.capturedStart(aGroup), match.capturedStart(0) + 1);
    }
}

// The credentials of an HTTP authorisation header (its scheme stays), the user name and password of
// an address (scheme://user:password@host), and a cookie header's value.
void MaskUrlUserInfoAndAuthorization(QStringView aText, TMasks& aMasks) {
    static const QRegularExpression authorization(
        QStringLiteral("\\b(?:Proxy-)?Authorization\\s*[:=]\\s*(?:(?:Bearer|Basic|Digest|Negotiate|NTLM|"
                       "Token|OAuth)\\s+)?([^\\s,;\"]+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression userInfo(QStringLiteral("\\b[A-Za-z][A-Za-z0-9+.-]*://([^/\\s@\"]+)@"));
    // A cookie header's value is all session: every cookie and attribute to the end of the line.
    static const QRegularExpression cookie(QStringLiteral("\\b(?:Set-)?Cookie2?\\s*:\\s*([^\\r\\n\"]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    MaskCaptures(aText, authorization, 1, aMasks);
    MaskCaptures(aText, userInfo, 1, aMasks);
    for (qsizetype from = 0;;) {
        const QRegularExpressionMatch match = MatchChecked(cookie, aText, from);
        if (!match.hasMatch())
            break;
        const qsizetype start = match.capturedStart(1);
        const qsizetype end = match.capturedEnd(1);
        AddMask(aMasks, start, end);
        // The value is masked to the end of its line (or a quote), and so would be the value of a
        // header found inside it, so the search goes on after it: searched into again, a line of many
        // cookie headers cost the square of its length. Only a header name at the very end of the
        // value ("...; Cookie:" and the line's end) has its value beyond, on the next line.
        from = end;
        const QStringView value = aText.sliced(start, end - start);
        if (value.trimmed().endsWith(QLatin1Char(':'))) {
            const qsizetype last = value.lastIndexOf(QLatin1String("cookie"), -1, Qt::CaseInsensitive);
            if (last >= 0)
                from = start + last;
        }
    }
}

// The end of a value in plain text that starts at aStart: after its closing quote or brace (a doubled
// one stays inside), the end of the text when it is never closed, else the next blank, line end, ";"
// or double quote.
qsizetype EndOfPlainValue(QStringView aText, qsizetype aStart) {
    const qsizetype size = aText.size();
    if (aStart >= size)
        return size;
    const QChar first = aText[aStart];
    if (first == QLatin1Char('"') || first == QLatin1Char('\'') || first == QLatin1Char('{')) {
        const QChar close = first == QLatin1Char('{') ? QLatin1Char('}') : first;
        for (qsizetype i = aStart + 1; i < size; ++i) {
            if (aText[i] != close)
                continue;
            if (i + 1 < size && aText[i + 1] == close) {
                ++i;
                continue;
            }
            return i + 1;
        }
        return size;
    }
    qsizetype i = aStart;
    while (i < size && aText[i] != QLatin1Char(' ') && aText[i] != QLatin1Char('\r') &&
           aText[i] != QLatin1Char('\n') && aText[i] != QLatin1Char(';') && aText[i] != QLatin1Char('"'))
        ++i;
    return i;
}

// "Name": value, as in a JSON text that did not parse (cut short, or with stray characters).
void MaskJsonPairs(QStringView aText, TMasks& aMasks) {
    static const QRegularExpression jsonPair(QStringLiteral("\"([A-Za-z0-9_]+)\"\\s*:\\s*"));
    const qsizetype size = aText.size();
    qsizetype from = 0;
    while (true) {
        const QRegularExpressionMatch match = MatchChecked(jsonPair, aText, from);
        if (!match.hasMatch())
            break;
        const QString name = match.captured(1);
        const qsizetype valueStart = match.capturedEnd(0);
        if (!IsSecretMemberName(name) && !IsSecretContainerName(name)) {
            from = valueStart;
            continue;
        }
        // In a text with a quote or a value missing, a value may be followed by a colon: then it was a
        // name after all ("Key": "Password":"x"), and what follows the colon is masked too.
        qsizetype valueEnd = valueStart;
        for (qsizetype at = valueStart;;) {
            if (at < size && aText[at] == QLatin1Char('"')) {
                // A string keeps its quotes, so the text around it reads as before.
                const qsizetype close = ClosingQuote(aText, at);
                AddMask(aMasks, at + 1, close < 0 ? size : close);
                valueEnd = close < 0 ? size : close + 1;
            } else {
                valueEnd = EndOfValue(aText, at);
                AddMask(aMasks, at, valueEnd, kQuotedMask);
            }
            qsizetype next = valueEnd;
            while (next < size && aText[next].isSpace())
                ++next;
            if (next >= size || aText[next] != QLatin1Char(':'))
                break;
            at = next + 1;
            while (at < size && aText[at].isSpace())
                ++at;
        }
        // The value is read again for names: in a text with a quote missing, what looked like this
        // value may hold the start of "Name": of the next pair, or its closing quote open it.
        from = valueStart;
    }
}

// name=value as in command lines, forms, addresses and connection strings, and name: value as in
// messages, with or without blanks (or a line break) around the sign. A value quoted with " or ', or
// braced as ODBC does, goes whole (doubled quotes and braces inside it included); any other runs to the
// next blank, ";" or quote, so a password holding a tab, ",", "&" or "=" loses its tail too. Only a
// secret's value is looked at that far: the pairs after a readable one ("a=1&code=...") are still found.
void MaskPlainPairs(QStringView aText, TMasks& aMasks) {
    static const QRegularExpression plainName(QStringLiteral("\\b([A-Za-z0-9_]+)\\s*([=:])\\s*"));
    qsizetype from = 0;
    while (true) {
        const QRegularExpressionMatch match = MatchChecked(plainName, aText, from);
        if (!match.hasMatch())
            break;
        const QString name = match.captured(1);
        const qsizetype valueStart = match.capturedEnd(0);
        from = valueStart;
        // The header form keeps the scheme readable and masks what follows it.
        if (name.compare(QLatin1String("Authorization"), Qt::CaseInsensitive) == 0)
            continue;
        // An authorisation code travels as "code=..." in forms and addresses, always so spelt; "Code="
        // and "code: 404" in the program's own lines are statuses.
        const bool secret = name.compare(QLatin1String("code"), Qt::CaseInsensitive) == 0
                                ? name == QLatin1String("code") && match.captured(2) == QLatin1String("=")
                                : IsSecretMemberName(name) || IsSecretContainerName(name);
        const qsizetype valueEnd = EndOfPlainValue(aText, valueStart);
        if (!secret || valueEnd == valueStart)
            continue;
        // A value that runs on may hold the next pair ("token = token = ...").
        AddMask(aMasks, valueStart, valueEnd);
    }
}

// aText itself when it is valid UTF-16; otherwise a copy with every lone surrogate replaced by U+FFFD.
// The copy has the same length, so what a pass finds in it lies at the same place in aText. A regular
// expression finds nothing at all in a text that is not valid UTF-16, so a lone surrogate anywhere in a
// line would otherwise keep every secret of it.
QStringView ValidUtf16(QStringView aText, QString& aCopy) {
    const qsizetype size = aText.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = aText[i];
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < size && aText[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (aCopy.isNull())
            aCopy = aText.toString();
        aCopy[i] = QChar::ReplacementCharacter;
    }
    return aCopy.isNull() ? aText : QStringView(aCopy);
}

void CollectPlainTextMasks(QStringView aText, TMasks& aMasks) {
    // Every form has a colon or an equals sign; most strings of a large answer have neither.
    if (!aText.contains(QLatin1Char(':')) && !aText.contains(QLatin1Char('=')))
        return;
    // Checked once for every pass, not at every match.
    QString copy;
    const QStringView text = ValidUtf16(aText, copy);
    for (const TTextRange& range : ConnectionStringPasswordRanges(text))
        AddMask(aMasks, range.Start, range.End, QLatin1String(kMaskedConnectionStringPassword));
    MaskJsonPairs(text, aMasks);
    MaskPlainPairs(text, aMasks);
    MaskUrlUserInfoAndAuthorization(text, aMasks);
}

// Where a character of a text with its JSON escapes undone was written in the text as it was given.
struct TSource {
    qsizetype Start = 0;
    qsizetype End = 0;
};

// aText with one level of JSON escapes undone (an escape that is not one stays as written), and where
// each of its characters came from; aSources says that for aText itself (empty: aText is the text as
// written).
std::pair<QString, std::vector<TSource>> UndoJsonEscapes(const QString& aText,
                                                         const std::vector<TSource>& aSources) {
    const auto source = [&](qsizetype aFrom, qsizetype aTo) {
        return aSources.empty() ? TSource{aFrom, aTo}
                                : TSource{aSources[static_cast<size_t>(aFrom)].Start,
                                          aSources[static_cast<size_t>(aTo - 1)].End};
    };
    QString text;
    std::vector<TSource> sources;
    text.reserve(aText.size());
    sources.reserve(static_cast<size_t>(aText.size()));
    const qsizetype size = aText.size();
    for (qsizetype i = 0; i < size; ++i) {
        QChar c = aText[i];
        qsizetype length = 1;
        if (c == QLatin1Char('\\') && i + 1 < size) {
            const char16_t next = aText[i + 1].unicode();
            length = 2;
            switch (next) {
            case u'"':
            case u'\\':
            case u'/':
                c = QChar(next);
                break;
            case u'b':
                c = QChar(u'\b');
                break;
            case u'f':
                c = QChar(u'\f');
                break;
            case u'n':
                c = QChar(u'\n');
                break;
            case u'r':
                c = QChar(u'\r');
                break;
            case u't':
                c = QChar(u'\t');
                break;
            case u'u': {
                // Exactly four hexadecimal digits.
                bool ok = i + 6 <= size;
                char16_t unit = 0;
                for (qsizetype k = i + 2; ok && k < i + 6; ++k) {
                    const int digit = HexDigitValue(aText[k].unicode());
                    ok = digit >= 0;
                    unit = static_cast<char16_t>((unit << 4) | digit);
                }
                if (ok) {
                    c = QChar(unit);
                    length = 6;
                } else {
                    length = 1;
                }
                break;
            }
            default:
                length = 1;
                break;
            }
        }
        text += c;
        sources.push_back(source(i, i + length));
        i += length - 1;
    }
    return {text, sources};
}

// How many levels of escapes are undone: a JSON text in a string of a JSON text in a log line is two.
constexpr int kEscapeLevels = 4;

// aText with every secret that a pass finds in it masked, also those that only show once JSON escapes
// are undone ("...failed\nAuthorization: Bearer ...", "{\"Password\":\"...\"}").
QString MaskPlainText(const QString& aText) {
    TMasks masks;
    CollectPlainTextMasks(aText, masks);
    QString level = aText;
    std::vector<TSource> sources;
    for (int depth = 0; depth < kEscapeLevels && level.contains(QLatin1Char('\\')); ++depth) {
        auto [unescaped, unescapedSources] = UndoJsonEscapes(level, sources);
        if (unescaped.size() == level.size())
            break;
        TMasks found;
        CollectPlainTextMasks(unescaped, found);
        for (const TMask& mask : found)
            masks.push_back({unescapedSources[static_cast<size_t>(mask.Start)].Start,
                             unescapedSources[static_cast<size_t>(mask.End - 1)].End, mask.Replacement});
        level = std::move(unescaped);
        sources = std::move(unescapedSources);
    }
    if (masks.empty())
        return aText;
    std::sort(masks.begin(), masks.end(),
              [](const TMask& aLeft, const TMask& aRight) { return aLeft.Start < aRight.Start; });
    QString result;
    result.reserve(aText.size());
    qsizetype last = 0;
    for (size_t i = 0; i < masks.size();) {
        // Overlapping and touching masks become one.
        const TMask& first = masks[i];
        qsizetype end = first.End;
        for (++i; i < masks.size() && masks[i].Start <= end; ++i)
            end = std::max(end, masks[i].End);
        result += QStringView(aText).mid(last, first.Start - last);
        result += first.Replacement;
        last = end;
    }
    result += QStringView(aText).mid(last);
    return result;
}

// A string that is not itself a secret: it may carry a JSON text (the local service's progress
// messages do), a header, an address or name: value pairs.
void MaskSecretsInText(TJsonValue& aString) {
    const QString& text = aString.text();
    qsizetype first = 0;
    while (first < text.size() && text[first].isSpace())
        ++first;
    if (first < text.size() && (text[first] == QLatin1Char('{') || text[first] == QLatin1Char('['))) {
        if (auto inner = ParseJson(text); inner && (inner->isObject() || inner->isArray())) {
            RedactSecretsInJson(*inner);
            aString = TJsonValue::String(inner->toText());
            return;
        }
    }
    QString masked = MaskPlainText(text);
    if (masked != text)
        aString = TJsonValue::String(std::move(masked));
}

// The settings of the program's own forms that are secrets by what they hold, not by their names: an
// application token (webCRM), a link key (SnelStart), an account code (Infolinq).
const char* const kSecretSettingNames[] = {"AuthorizationCode", "KoppelingSleutel", "XCode"};

// True when aName ends with aWord (letter case ignored) and the word stands apart: the whole name, or
// after "_", "-", a digit or a small letter (a camel-case boundary).
bool EndsWithWord(const QString& aName, QLatin1String aWord) {
    if (!aName.endsWith(aWord, Qt::CaseInsensitive))
        return false;
    const qsizetype start = aName.size() - aWord.size();
    if (start == 0)
        return true;
    const QChar before = aName[start - 1];
    return before == QLatin1Char('_') || before == QLatin1Char('-') || before.isDigit() ||
           (before.isLower() && aName[start].isUpper());
}

} // namespace

bool IsSecretMemberName(const QString& aName) {
    const QString lower = aName.toLower();
    // Names that only describe a secret (its kind, its lifetime, where to fetch it) stay readable.
    for (const char* suffix :
         {"encryption", "time", "expiration", "expiresin", "url", "type", "virtualkey", "hotkey"})
        if (lower.endsWith(QLatin1String(suffix)))
            return false;
    for (const char* part : {"password", "passwd", "passphrase", "secret", "token", "credential", "signature",
                             "sessionid", "session_id", "cookie"})
        if (lower.contains(QLatin1String(part)))
            return true;
    // Settings that the program's own forms mask although their names speak of no secret (the forms'
    // test holds every masked setting to this rule).
    for (const char* name : kSecretSettingNames)
        if (aName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    // The OAuth authorisation code, as the relay and the vendors name it.
    if (lower == QLatin1String("code") || lower == QLatin1String("authcode") ||
        lower == QLatin1String("auth_code"))
        return true;
    // Pin and Auth as a word of their own at the end: UserPin, user_pin, BasicAuth; not Spin or OAuth.
    for (const char* word : {"pin", "auth"})
        if (EndsWithWord(aName, QLatin1String(word)))
            return true;
    // ApiKey, apiKey, userkey, private_key; not KeyStrokes or XmlSkipKeys.
    if (lower.endsWith(QLatin1String("key")) || lower.endsWith(QLatin1String("pwd")))
        return true;
    return lower == QLatin1String("pass") || lower == QLatin1String("extrapass") ||
           lower == QLatin1String("authorization") || lower == QLatin1String("proxy-authorization");
}

void RedactSecretsInJson(TJsonValue& aValue) {
    // A string stands for itself wherever it is: a member's value, an element of an array (an answer's
    // list of errors) or the whole document.
    if (aValue.isString()) {
        MaskSecretsInText(aValue);
        return;
    }
    if (aValue.isArray()) {
        for (int i = 0; i < aValue.size(); ++i)
            RedactSecretsInJson(aValue.at(i));
        return;
    }
    if (!aValue.isObject())
        return;
    // A settings record {"Identifier": "ApiKey", "Value": ...} names its secret in a value.
    const TJsonValue* identifier = aValue.member(u"Identifier");
    const bool secretRecord = identifier && identifier->isString() && IsSecretMemberName(identifier->text());
    for (int i = 0; i < aValue.size(); ++i) {
        const QString& name = aValue.nameAt(i);
        if (secretRecord && name == QLatin1String("Value"))
            MaskMember(QStringLiteral("Password"), aValue.at(i));
        else
            MaskMember(name, aValue.at(i));
    }
}

QString RedactSecrets(const QString& aText) {
    if (aText.isEmpty())
        return aText;
    if (auto whole = ParseJson(aText)) {
        RedactSecretsInJson(*whole);
        return whole->toText();
    }
    // A prefix and then one JSON document to the end of the line.
    int tries = 0;
    for (qsizetype i = 0; i < aText.size() && tries < 8; ++i) {
        const QChar c = aText[i];
        if (c != QLatin1Char('{') && c != QLatin1Char('['))
            continue;
        ++tries;
        if (auto tail = ParseJson(QStringView(aText).mid(i))) {
            RedactSecretsInJson(*tail);
            return MaskPlainText(aText.left(i)) + tail->toText();
        }
    }
    return MaskPlainText(aText);
}

QString RedactSecretsWithin(const QString& aText, qsizetype aLimit) {
    if (aText.size() <= aLimit)
        return RedactSecrets(aText);
    qsizetype cut = std::max<qsizetype>(aLimit, 0);
    // A character of two halves stays whole or goes whole.
    if (cut > 0 && aText[cut - 1].isHighSurrogate())
        --cut;
    // What is cut off is never looked at; what is kept is redacted as a cut line (a secret whose value
    // the cut ends is masked to the end).
    return RedactSecrets(aText.left(cut)) +
           QStringLiteral("\u2026 (%1 characters left out)").arg(aText.size() - cut);
}
