#pragma once

// Reading the redirect that ends an OAuth sign-in: whether an address is it, and the values its query
// carries. Addresses come from the vendor's pages, so nothing here trusts their form.

#include <QString>

// Whether aUrl is the redirect address aRedirectAddress, with or without a query: the same scheme,
// host, port and path. A longer path, another port or a host that merely begins alike is not.
bool IsRedirectAddress(const QString& aUrl, const QString& aRedirectAddress);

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
