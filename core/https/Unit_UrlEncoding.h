#pragma once

// The encoders of addresses and form bodies that the sign-in pages share. Each value is encoded exactly
// once, where it is put into the address or the body.

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

// Keeps A-Z, a-z, 0-9, "-", ".", "_" and "~"; every other byte of the UTF-8 form becomes "%" and two
// upper-case hexadecimal digits.
QString PercentEncode(const QString& aText);
// "%XX" becomes that byte and the bytes are read as UTF-8; a "%" without two hexadecimal digits after it
// stays as it is. "+" stays "+".
QString PercentDecode(const QString& aText);

using TFormFields = std::vector<std::pair<QString, QString>>;
// application/x-www-form-urlencoded: name=value pairs joined by "&", names and values percent-encoded.
QByteArray FormEncode(const TFormFields& aFields);

// The value after "?" + aName + "=" in aUrl, or else after "&" + aName + "=", up to the next "&" or the
// end; empty when neither is there. Case-sensitive; the value is taken as it stands (not decoded).
QString ExtractUrlQueryParameter(const QString& aUrl, const QString& aName);

// Where in a query QueryParameterValue looks for a parameter.
enum class TQueryParameterPlace {
    // The first parameter of that name, wherever it stands.
    eAnywhere,
    // Only when it is the query's first parameter (right after the "?").
    eFirstOnly,
};

// The value of the query parameter aName (case-sensitive) of aUrl, percent-decoded, or an empty text.
// The raw query is split at "&" and "=" before any value is decoded, so an encoded "&" or "=" stays in
// its value.
QString QueryParameterValue(const QString& aUrl, const QString& aName,
                            TQueryParameterPlace aPlace = TQueryParameterPlace::eAnywhere);
