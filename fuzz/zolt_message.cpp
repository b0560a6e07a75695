// A message of the local synchronisation service as the tool receives it: deciphered with the session
// key, then parsed and handled by the codec with every event assigned. Half the inputs are enciphered
// first, so that the codec sees what the service could really send; those must decipher to the text
// that was enciphered.
#include "FuzzSupport.h"

#include "winutil/Unit_DataProtection.h"
#include "zolt/Unit_ZOLTApi.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

QByteArray SessionKey() {
    const QString text = QStringLiteral("{6A1E0C2B-3333-4F00-9000-00000000D3E0}");
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// What survives the trip: the text up to a NUL (the service's texts end there), up to its last "}".
QString ExpectedPlainText(const QString& aText) {
    QString text = aText;
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    text.truncate(text.lastIndexOf(QLatin1Char('}')) + 1);
    return text;
}

void Touch(const TJsonValue* aResult) {
    if (aResult)
        (void)aResult->toText();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const QByteArray key = SessionKey();
    FuzzedDataProvider provider(aData, aSize);
    const bool enciphered = provider.ConsumeBool();
    const std::string rest = provider.ConsumeRemainingBytesAsString();
    const QString plain = QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()));

    QString received = plain;
    if (enciphered) {
        received = ProtectTextWithEntropy(plain, CRYPTPROTECT_LOCAL_MACHINE, key);
        if (received.isEmpty())
            FuzzFinding("a text could not be enciphered");
    }
    const QString text = DecipherZOLTMessage(received, key);
    if (enciphered && text != ExpectedPlainText(plain))
        FuzzFinding("an enciphered message deciphers to another text", text);
    if (text.isEmpty())
        return 0;

    // A fixed moment for what is stored: the time of the run must not reach what the fuzzer compares.
    TZOLTApi api([] { return TDateTime(45000.5); });
    api.SetOnAuthMe([](QObject*) {});
    api.SetOnSendSigninData([](QObject*) {});
    api.SetOnGetDataResponse(
        [](QObject*, const QString&, const QString&, const TJsonValue* aResult) { Touch(aResult); });
    api.SetOnGetInfoResponse(
        [](QObject*, const QString&, const QString&, const TJsonValue* aResult) { Touch(aResult); });
    api.SetOnIntegrationStateChanged(
        [&](QObject*, const QString& aGuid) { (void)api.GetZOLTIntegrationProgressInfo(aGuid); });
    api.SetOnSetLocalDatasourceSettings(
        [](QObject*, const QString& aCommaText) { (void)CommaTextToStringList(aCommaText); });
    api.SetOnShowLogs([](QObject*) {});
    api.SetOnStateChanged([&](QObject*) { (void)api.ZOLTSignedInAs(); });
    (void)api.ProcessZOLTMessage(text);
    return 0;
}
