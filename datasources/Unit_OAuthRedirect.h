#pragma once

// Reading the redirect that ends an OAuth sign-in: whether an address is it (the values its query
// carries: QueryParameterValue, https/Unit_UrlEncoding.h). Addresses come from the vendor's pages, so
// nothing here trusts their form.

#include <QString>

// Whether aUrl is the redirect address aRedirectAddress, with or without a query: the same scheme,
// host, port and path. A longer path, another port or a host that merely begins alike is not.
bool IsRedirectAddress(const QString& aUrl, const QString& aRedirectAddress);
