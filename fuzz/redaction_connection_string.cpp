// The redactor over connection strings: a password that the connection-string reader finds, whatever
// it holds and whichever key names it, never survives the redactor, whether the string is a line of its
// own, a member of a JSON message, the settings of an information request, or nested in OLE DB's
// Extended Properties.
#include "FuzzSupport.h"

#include "odbc/Unit_OdbcConnectionString.h"
#include "winutil/Unit_SecretRedaction.h"
#include "json/Unit_JsonValue.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

// True when the reader finds aPassword as the value of aKey in aText, at the top or nested one deep.
bool ReaderFinds(const QString& aText, const QString& aKey, const QString& aPassword) {
    const auto pairs = ParseConnectionString(aText);
    if (!pairs)
        return false;
    for (const TConnectionStringPair& pair : *pairs) {
        if (pair.Key.compare(aKey.trimmed(), Qt::CaseInsensitive) == 0 && pair.Value == aPassword)
            return true;
        if (!IsConnectionStringPasswordKey(pair.Key) && ReaderFinds(pair.Value, aKey, aPassword))
            return true;
    }
    return false;
}

void Check(const QString& aLine, const QString& aConnection) {
    if (RedactSecrets(aLine).contains(FuzzSecret()))
        FuzzFinding("a connection string's password survives redaction",
                    aConnection + QStringLiteral(" in ") + aLine);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const char* const kKeys[] = {"PWD", "Password", "pwd", "Jet OLEDB:Database Password",
                                        "SSLPassword"};
    FuzzedDataProvider provider(aData, aSize);
    const QString key =
        QString::fromLatin1(kKeys[provider.ConsumeIntegralInRange<size_t>(0, std::size(kKeys) - 1)]);
    const bool nested = provider.ConsumeBool();
    // One statement per read: the order in which the operands of one expression are evaluated is the
    // compiler's choice, and a kept input must mean the same whatever compiler replays it.
    const QString before = FuzzText(provider.ConsumeRandomLengthString(64));
    const QString passwordHead = FuzzText(provider.ConsumeRandomLengthString(64));
    const QString passwordTail = FuzzText(provider.ConsumeRandomLengthString(64));
    const QString password = passwordHead + FuzzSecret() + passwordTail;
    const QString after = FuzzText(provider.ConsumeRemainingBytesAsString());
    if (before.contains(FuzzSecret()) || after.contains(FuzzSecret()) || password.count(FuzzSecret()) != 1)
        return 0;

    QString connection = before + QLatin1Char(';') + key + QLatin1Char('=') +
                         QuoteConnectionStringValue(password) + QLatin1Char(';') + after;
    if (nested)
        connection = QStringLiteral("Provider=MSDASQL.1;Extended Properties=\"") +
                     QString(connection).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    // Only what the reader takes for this password is checked; fuzzed text around it may make it
    // another pair, or no connection string at all.
    if (!ReaderFinds(connection, key, password))
        return 0;

    Check(connection, connection);
    Check(QStringLiteral("Connecting with ") + connection, connection);
    TJsonValue message = TJsonValue::Object();
    message.add(QStringLiteral("Command"), TJsonValue::String(QStringLiteral("WizardGetInfo")));
    TJsonValue& params = message.add(QStringLiteral("Params"), TJsonValue::Object());
    params.add(QStringLiteral("Error"), TJsonValue::String(connection));
    TJsonValue& request = params.add(QStringLiteral("Request"), TJsonValue::Object());
    request.add(QStringLiteral("connectionstring"), TJsonValue::String(connection));
    request.add(QStringLiteral("Resource"), TJsonValue::String(QStringLiteral("tables")));
    Check(QStringLiteral("[PIPE TX] ") + message.toText(), connection);
    return 0;
}
