#pragma once

#include <QString>

// The state value of a new OAuth sign-in: "client2020" and 30 characters of 0-9 and A-Z, drawn from the
// system's cryptographic random source without bias. The state is all that protects the code at the
// relay, so it must not be guessable. The relay and the Windows version expect this form.
QString NewOAuthState();
