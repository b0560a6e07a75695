#pragma once
// The answer of a vendor's OAuth token endpoint. Its tokens go into the test read, the stored
// integration and, at the service, into HTTP headers, so a token is taken only in the form a header can
// carry: 1 to kMaxOAuthTokenLength characters of visible ASCII (blank to tilde). An answer holding any
// other value as a token yields no token at all.

#include <QString>
#include <QStringView>

inline constexpr qsizetype kMaxOAuthTokenLength = 16 * 1024;

// Whether aToken can be kept as a token.
bool IsUsableOAuthToken(QStringView aToken);

struct TVendorTokens {
    QString mAccessToken;
    QString mRefreshToken;
};

// The string members access_token and refresh_token of aBody, a token endpoint's JSON answer; a member
// that is missing, empty or not a string gives an empty token. False, and both tokens empty, when aBody
// is not a JSON object or either member is a string that is not a usable token.
bool ReadVendorTokenAnswer(const QString& aBody, TVendorTokens& aTokens);

// What a vendor says when it refuses (its "error" and "error_description", "invalid_client: Client
// authentication failed") as the user may read it: each as plain text cut at its first line break and
// without control characters, together at most kMaxOutsideTextLength characters, as any text from
// outside (OutsideTextInWords).
QString VendorErrorInWords(const QString& aError, const QString& aDescription);

// The refusal a vendor's sign-in page sent back to the redirect address instead of a code (an error
// redirect, RFC 6749 section 4.1.2.1: "error", "error_description" and the sign-in's state), in words;
// empty when aRedirectUrl carries no error or not aState: a refusal of another sign-in says nothing about
// this one.
QString VendorRefusalInRedirect(const QString& aRedirectUrl, const QString& aState);
