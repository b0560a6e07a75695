#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// ODBC connection strings ("DSN=Contacts;UID=jan;PWD={a;b}"). Values holding ;, {, }, = or outer
// blanks travel braced, with } doubled, as the common drivers expect. Strings made by the Windows
// version may use OLE DB quoting ("..." or '...' with the quote doubled) instead; both read back.
// Keys are looked up without regard to letter case.

struct TConnectionStringPair {
    QString Key;
    QString Value;
};
using TConnectionStringPairs = std::vector<TConnectionStringPair>;

// The pairs in order, keys and unquoted values without their outer blanks; none when the text is not a
// connection string (a part without "=", an unclosed brace or quote, text after a closing one).
std::optional<TConnectionStringPairs> ParseConnectionString(QStringView aText);

// The ODBC form of the pairs, joined by ";"; values are braced where they must be.
QString SerializeConnectionString(const TConnectionStringPairs& aPairs);
QString QuoteConnectionStringValue(const QString& aValue);

// The value of the first pair with this key (letter case ignored); empty when there is none.
QString ConnectionStringValue(const TConnectionStringPairs& aPairs, QStringView aKey);
bool HasConnectionStringKey(const TConnectionStringPairs& aPairs, QStringView aKey);

// True for the keys whose value is a password: PWD and every key ending in "Password" ("Jet
// OLEDB:Database Password", "SSLPassword"), in any letter case.
bool IsConnectionStringPasswordKey(QStringView aKey);

// aText with the value of every password key replaced by "****", also inside a nested string such
// as Extended Properties="DSN=x;PWD=y"; the rest of the text stays as it was written. A text that does
// not parse has everything after such a key up to the next ";" masked (to its end for an open quote or
// brace).
QString MaskConnectionStringPasswords(const QString& aText);

// Where those passwords stand in aText: [Start, End) ranges in the order of the text, each the span
// that MaskConnectionStringPasswords replaces.
struct TTextRange {
    qsizetype Start = 0;
    qsizetype End = 0;
};
std::vector<TTextRange> ConnectionStringPasswordRanges(QStringView aText);

inline constexpr auto kMaskedConnectionStringPassword = "****";
