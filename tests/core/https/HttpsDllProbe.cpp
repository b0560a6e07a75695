// Makes one request through THttpsWithCertCheck and prints status name, code and body on three lines.
// The tests copy it into a folder of their own beside the library variant under test.
//
//     https_dll_probe [--abort] [URL [EXTRA_CA_FILE ACCEPTED_SIGNER]]
//
// With the last two it first sets them in the program's order: the extra CA, then the signer, then
// the check started in the background. With --abort it first names an abort callback for its thread
// that gives every request up, before anything has loaded the library.
#include "https/Unit_CodeSignature.h"
#include "https/Unit_HttpsWithCertCheck.h"

#include <cstdio>
#include <cstring>

namespace {

int AbortAlways(void*) {
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    InitHttps();
    if (argc > 1 && std::strcmp(argv[1], "--abort") == 0) {
        THttpsWithCertCheck::SetAbortCallbackOfThread(&AbortAlways, nullptr);
        --argc;
        ++argv;
    }
    const QString url = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("https://127.0.0.1:1/");
    if (argc > 3) {
        SetHttpsExtraCaFile(QString::fromLocal8Bit(argv[2]));
        SetAcceptedSignerNames({QString::fromLocal8Bit(argv[3])});
        StartHttpsDllCheck();
    }
    const THttpsWithCertCheckResponse r = THttpsWithCertCheck::GetNoAuth(url, QString(), 2000);
    std::printf("%s\n%d\n%s\n", qPrintable(HttpsWithCertCheckResponseStatusName(r.ResponseStatus)),
                r.ResponseCode, r.ResponseBody.toUtf8().constData());
    return 0;
}
