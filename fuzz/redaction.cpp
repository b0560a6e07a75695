// The redaction of log lines, on any line, and on lines that carry a password as a JSON member among
// any text: the password never survives.
#include "FuzzSupport.h"

#include "winutil/Unit_SecretRedaction.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    const QString& secret = FuzzSecret();
    FuzzedDataProvider provider(aData, aSize);
    const std::string before = provider.ConsumeRandomLengthString(aSize);
    const std::string after = provider.ConsumeRemainingBytesAsString();
    const QString head = FuzzText(before);
    const QString tail = FuzzText(after);

    // Text that spells the marker itself (also through escapes) proves nothing.
    if (head.contains(secret) || tail.contains(secret) || RedactSecrets(head + tail).contains(secret))
        return 0;
    // After a backslash the pair's first quote is escaped, and the pair is no pair at all.
    if (head.endsWith(QLatin1Char('\\')))
        return 0;
    const QString line = head + QStringLiteral("\"Password\":\"") + secret + QStringLiteral("\"") + tail;
    const QString redacted = RedactSecrets(line);
    if (redacted.contains(secret))
        FuzzFinding("a password survives redaction", line);
    return 0;
}
