// The redactor over JSON lines as they reach the logs: a secret in a member of a secret name, or in a
// string in one of the plain-text forms (a header, name=value, a connection string), that string a
// member's value, an element of an array or the whole document; the document among fuzzed members,
// escaped into the string of another document once or twice, behind a prefix and cut anywhere after
// the secret, as a writer that gives up or a message cut for the log leaves it. The secret never
// survives.
#include "FuzzSupport.h"

#include "winutil/Unit_SecretRedaction.h"
#include "json/Unit_JsonValue.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const char* const kSecretNames[] = {"Password", "AccessToken", "RefreshToken", "ClientSecret",
                                               "ApiKey",   "Token",       "PassWord",     "client_secret"};
    // A blank stands on each side of the form in its string, so the form is one of its own.
    static const char* const kForms[] = {"Authorization: Bearer %1",
                                         "password=%1",
                                         "client_secret = %1",
                                         "token = %1",
                                         "DSN=crm;PWD=%1",
                                         "PWD=\r\n%1",
                                         "https://ann:%1@crm.example/api"};
    static const char* const kPrefixes[] = {"", "[PIPE RX] ", "Empty decoded pipe message. OriginalMessage=",
                                            "TZOLTAPI.ProcessZOLTMessage() failed. Message could not be "
                                            "deserialized. Message="};
    FuzzedDataProvider provider(aData, aSize);
    // One read per statement, so that a kept input means the same whatever compiler replays it.
    const size_t form = provider.ConsumeIntegralInRange<size_t>(0, std::size(kForms));
    const size_t secretName = provider.ConsumeIntegralInRange<size_t>(0, std::size(kSecretNames) - 1);
    const int place = provider.ConsumeIntegralInRange<int>(0, 3);
    const int escapes = provider.ConsumeIntegralInRange<int>(0, 2);
    const size_t prefix = provider.ConsumeIntegralInRange<size_t>(0, std::size(kPrefixes) - 1);
    const size_t cut = provider.ConsumeIntegral<size_t>();
    const QString name = FuzzText(provider.ConsumeRandomLengthString(16));
    const QString before = FuzzText(provider.ConsumeRandomLengthString(64));
    const QString after = FuzzText(provider.ConsumeRandomLengthString(64));
    const QString others = FuzzText(provider.ConsumeRemainingBytesAsString());
    if (name.contains(FuzzSecret()) || before.contains(FuzzSecret()) || after.contains(FuzzSecret()) ||
        others.contains(FuzzSecret()))
        return 0;

    // The fuzzed members come first; JSON that is not an object comes as one member.
    TJsonValue document = TJsonValue::Object();
    if (auto parsed = ParseJson(others); parsed && parsed->isObject()) {
        if (parsed->toText().contains(FuzzSecret()))
            return 0;
        document = std::move(*parsed);
    } else if (!others.isEmpty()) {
        document.add(QStringLiteral("Other"), TJsonValue::String(others));
    }
    if (form == std::size(kForms)) {
        // A member of a secret name, whatever its string holds.
        document.add(QString::fromLatin1(kSecretNames[secretName]),
                     TJsonValue::String(before + FuzzSecret() + after));
    } else {
        const TJsonValue carrier = TJsonValue::String(before + QLatin1Char(' ') +
                                                      QString::fromLatin1(kForms[form]).arg(FuzzSecret()) +
                                                      QLatin1Char(' ') + after);
        switch (place) {
        case 0:
            document.add(name, carrier);
            break;
        case 1:
            document.add(name, TJsonValue::Array()).append(carrier);
            break;
        case 2:
            document.add(name, TJsonValue::Array()).append(TJsonValue::Array()).append(carrier);
            break;
        default:
            document = carrier;
            break;
        }
    }
    for (int i = 0; i < escapes; ++i) {
        TJsonValue outer = TJsonValue::Object();
        outer.add(QStringLiteral("Message"), TJsonValue::String(document.toText()));
        document = std::move(outer);
    }
    const QString whole = document.toText();
    if (whole.count(FuzzSecret()) != 1)
        return 0;
    // An address cut before its "@" holds a host and port as far as anyone can tell.
    const bool address = form < std::size(kForms) && QLatin1String(kForms[form]).contains(QLatin1Char('@'));
    const qsizetype secretEnd = whole.indexOf(FuzzSecret()) + FuzzSecret().size() + (address ? 1 : 0);
    const qsizetype kept =
        secretEnd + static_cast<qsizetype>(cut % static_cast<size_t>(whole.size() - secretEnd + 1));
    const QString line = QString::fromLatin1(kPrefixes[prefix]) + whole.left(kept);
    if (RedactSecrets(line).contains(FuzzSecret()))
        FuzzFinding("a secret survives redaction of a JSON line", line);
    return 0;
}
