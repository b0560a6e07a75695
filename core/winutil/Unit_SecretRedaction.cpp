#include "winutil/Unit_SecretRedaction.h"

#include "odbc/Unit_OdbcConnectionString.h"

#include <QRegularExpression>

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
    } else if (aValue.isString()) {
        MaskSecretsInText(aValue);
    } else {
        RedactSecretsInJson(aValue);
    }
}

// The value that follows a name in a broken or cut JSON text: a string, a nested object or array up to
// its end (or the end of the text), or a bare word.
qsizetype EndOfValue(const QString& aText, qsizetype aStart) {
    const qsizetype size = aText.size();
    if (aStart >= size)
        return size;
    const QChar first = aText[aStart];
    if (first == QLatin1Char('"')) {
        for (qsizetype i = aStart + 1; i < size; ++i) {
            if (aText[i] == QLatin1Char('\\'))
                ++i;
            else if (aText[i] == QLatin1Char('"'))
                return i + 1;
        }
        return size;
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

// aText with capture aGroup of every match that aMask accepts replaced by the mask.
template <typename TAccept>
QString ReplaceCaptures(const QString& aText, const QRegularExpression& aPattern, int aGroup, TAccept aMask) {
    QString result;
    qsizetype last = 0;
    auto it = aPattern.globalMatch(aText);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedStart(aGroup) < last || !aMask(match))
            continue;
        result += QStringView(aText).mid(last, match.capturedStart(aGroup) - last);
        result += Masked();
        last = match.capturedEnd(aGroup);
    }
    if (last == 0)
        return aText;
    result += QStringView(aText).mid(last);
    return result;
}

// The credentials of an HTTP authorisation header (its scheme stays), and the user name and password
// of an address (scheme://user:password@host).
QString MaskUrlUserInfoAndAuthorization(const QString& aText) {
    static const QRegularExpression authorization(
        QStringLiteral("\\b(?:Proxy-)?Authorization\\s*[:=]\\s*(?:(?:Bearer|Basic|Digest|Negotiate|NTLM|"
                       "Token|OAuth)\\s+)?([^\\s,;\"]+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression userInfo(QStringLiteral("\\b[A-Za-z][A-Za-z0-9+.-]*://([^/\\s@\"]+)@"));
    // A cookie header's value is all session: every cookie and attribute to the end of the line.
    static const QRegularExpression cookie(QStringLiteral("\\b(?:Set-)?Cookie2?\\s*:\\s*([^\\r\\n\"]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto always = [](const QRegularExpressionMatch&) { return true; };
    return ReplaceCaptures(
        ReplaceCaptures(ReplaceCaptures(aText, authorization, 1, always), userInfo, 1, always), cookie, 1,
        always);
}

// The end of a value in plain text that starts at aStart: after its closing quote or brace (a doubled
// one stays inside), the end of the text when it is never closed, else the next blank, line end, ";"
// or double quote.
qsizetype EndOfPlainValue(const QString& aText, qsizetype aStart) {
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

QString MaskPairsInPlainText(const QString& aText) {
    QString text = aText;
    // "Name": value, as in a JSON text that did not parse (cut short, or with stray characters).
    static const QRegularExpression jsonPair(QStringLiteral("\"([A-Za-z0-9_]+)\"\\s*:\\s*"));
    qsizetype from = 0;
    while (true) {
        const QRegularExpressionMatch match = jsonPair.match(text, from);
        if (!match.hasMatch())
            break;
        const QString name = match.captured(1);
        const qsizetype valueStart = match.capturedEnd(0);
        if (IsSecretMemberName(name) || IsSecretContainerName(name)) {
            const QString replacement = QLatin1Char('"') + Masked() + QLatin1Char('"');
            qsizetype valueEnd = valueStart;
            // In a text with a quote or a value missing, a value may be followed by a colon: then it
            // was a name after all ("Key": "Password":"x"), and what follows the colon is masked too.
            for (qsizetype at = valueStart;;) {
                text.replace(at, EndOfValue(text, at) - at, replacement);
                valueEnd = at + replacement.size();
                qsizetype next = valueEnd;
                while (next < text.size() && text[next].isSpace())
                    ++next;
                if (next >= text.size() || text[next] != QLatin1Char(':'))
                    break;
                at = next + 1;
                while (at < text.size() && text[at].isSpace())
                    ++at;
            }
            // The closing quote may also open the next name: in a text with a quote missing, what
            // looked like the end of this value is the start of "Name": of the next pair.
            from = valueEnd - 1;
        } else {
            from = valueStart;
        }
    }
    // name=value as in command lines, forms, addresses and connection strings, and name: value as in
    // messages. A value quoted with " or ', or braced as ODBC does, goes whole (doubled quotes and
    // braces inside it included); any other runs to the next blank, ";" or quote, so a password
    // holding a tab, ",", "&" or "=" loses its tail too. Only a secret's value is looked at that far:
    // the pairs after a readable one ("a=1&code=...") are still found.
    static const QRegularExpression plainName(QStringLiteral("\\b([A-Za-z0-9_]+)(=|\\s*:\\s*)"));
    from = 0;
    while (true) {
        const QRegularExpressionMatch match = plainName.match(text, from);
        if (!match.hasMatch())
            break;
        const QString name = match.captured(1);
        const qsizetype valueStart = match.capturedEnd(0);
        from = valueStart;
        // The header form below keeps the scheme readable and masks what follows it.
        if (name.compare(QLatin1String("Authorization"), Qt::CaseInsensitive) == 0)
            continue;
        // An authorisation code travels as "code=..." in forms and addresses, always so spelt; "Code="
        // and "code: 404" in the program's own lines are statuses.
        const bool secret = name.compare(QLatin1String("code"), Qt::CaseInsensitive) == 0
                                ? name == QLatin1String("code") && match.captured(2) == QLatin1String("=")
                                : IsSecretMemberName(name) || IsSecretContainerName(name);
        const qsizetype valueEnd = EndOfPlainValue(text, valueStart);
        if (!secret || valueEnd == valueStart)
            continue;
        text.replace(valueStart, valueEnd - valueStart, Masked());
        from = valueStart + Masked().size();
    }
    return MaskUrlUserInfoAndAuthorization(text);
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
    // Every form below has a colon or an equals sign; most strings of a large answer have neither.
    if (!text.contains(QLatin1Char(':')) && !text.contains(QLatin1Char('=')))
        return;
    QString masked = MaskPairsInPlainText(MaskConnectionStringPasswords(text));
    if (masked != text)
        aString = TJsonValue::String(std::move(masked));
}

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
            return MaskPairsInPlainText(MaskConnectionStringPasswords(aText.left(i))) + tail->toText();
        }
    }
    return MaskPairsInPlainText(MaskConnectionStringPasswords(aText));
}
