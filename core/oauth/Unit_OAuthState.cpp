#include "Unit_OAuthState.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace {

// One uniform draw of 0 to 35: bytes of 252 and above would favour the first characters, so they are
// drawn again.
int DrawSymbol() {
    for (;;) {
        unsigned char byte = 0;
        if (RAND_bytes(&byte, 1) != 1)
            throw std::runtime_error("No random source for the OAuth state");
        if (byte < 252)
            return byte % 36;
    }
}

} // namespace

QString NewOAuthState() {
    static const char cSymbols[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QString state = QStringLiteral("client2020");
    for (int i = 0; i < 30; ++i)
        state += QLatin1Char(cSymbols[DrawSymbol()]);
    return state;
}
