// ODBC connection strings as the Data Link dialog, users and the Windows version write them: what the
// reader finds is written back and read again to the same pairs, and the masked text, read again,
// holds the mask where the reader found a password.
#include "FuzzSupport.h"

#include "odbc/Unit_OdbcConnectionString.h"

#include <QStringList>

namespace {

// The password keys the drivers and OLE DB providers the Data Link dialog offers are known to use,
// written out here rather than asked of the reader, so that a reader that stops knowing one is found.
bool IsKnownPasswordKey(const QString& aKey) {
    static const QStringList kKeys = {
        QStringLiteral("PWD"),
        QStringLiteral("Password"),
        QStringLiteral("SSLPassword"),
        QStringLiteral("Database Password"),
        QStringLiteral("Jet OLEDB:Database Password"),
        QStringLiteral("Jet OLEDB:New Database Password"),
    };
    return kKeys.contains(aKey.trimmed(), Qt::CaseInsensitive);
}

bool SamePairs(const TConnectionStringPairs& aLeft, const TConnectionStringPairs& aRight) {
    if (aLeft.size() != aRight.size())
        return false;
    for (size_t i = 0; i < aLeft.size(); ++i)
        if (aLeft[i].Key != aRight[i].Key || aLeft[i].Value != aRight[i].Value)
            return false;
    return true;
}

// Every password of aPairs under a known key, nested ones included, is gone from aMasked: read again,
// it has the same keys, the mask (or nothing, for an empty password) where such a password was, and
// values that hold a nested string of several pairs hold it masked.
bool MaskedAsRead(const TConnectionStringPairs& aPairs, const TConnectionStringPairs& aMasked) {
    if (aPairs.size() != aMasked.size())
        return false;
    for (size_t i = 0; i < aPairs.size(); ++i) {
        if (aPairs[i].Key != aMasked[i].Key)
            return false;
        const QString& value = aPairs[i].Value;
        if (IsKnownPasswordKey(aPairs[i].Key)) {
            if (aMasked[i].Value !=
                (value.isEmpty() ? QString() : QString::fromLatin1(kMaskedConnectionStringPassword)))
                return false;
        } else if (aMasked[i].Value == QLatin1String(kMaskedConnectionStringPassword)) {
            // Providers name their passwords freely; masking a value that was none costs only its
            // readability in a log.
            continue;
        } else if (const auto nested =
                       value.contains(QLatin1Char(';')) ? ParseConnectionString(value) : std::nullopt) {
            // A value holding ";" was quoted, and a quoted value is read as a nested string (OLE DB's
            // Extended Properties); an unquoted "a=b" is a plain value, whatever it looks like.
            const auto maskedNested = ParseConnectionString(aMasked[i].Value);
            if (maskedNested ? !MaskedAsRead(*nested, *maskedNested) : aMasked[i].Value != value)
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    const QString text = FuzzText(aData, aSize);
    const QString masked = MaskConnectionStringPasswords(text);
    const auto pairs = ParseConnectionString(text);
    if (!pairs)
        return 0;
    const QString written = SerializeConnectionString(*pairs);
    const auto again = ParseConnectionString(written);
    if (!again || !SamePairs(*pairs, *again))
        FuzzFinding("the pairs read back otherwise", text + QStringLiteral(" -> ") + written);
    const auto maskedPairs = ParseConnectionString(masked);
    if (!maskedPairs || !MaskedAsRead(*pairs, *maskedPairs))
        FuzzFinding("a password survives the mask", text + QStringLiteral(" -> ") + masked);
    return 0;
}
