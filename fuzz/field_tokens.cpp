// The field tokens of a script's texts (web page, macro parameters, keystrokes, program arguments),
// which come from cloud records, filled with the values of a call: a text without a token comes out as
// it went in, and an argument pattern splits whatever it holds.
#include "FuzzSupport.h"

#include "Unit_ScreenpopExecuter2014.h"

#include <QUrl>

#include <fuzzer/FuzzedDataProvider.h>

namespace {

QString Take(FuzzedDataProvider& aProvider, size_t aMaxLength) {
    const std::string text = aProvider.ConsumeRandomLengthString(aMaxLength);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

TVoxidra2014CommunicationIdentifierValueRecordArray TakeBag(FuzzedDataProvider& aProvider) {
    TVoxidra2014CommunicationIdentifierValueRecordArray bag;
    for (int count = aProvider.ConsumeIntegralInRange<int>(0, 4); count > 0; --count) {
        const QString identifier = Take(aProvider, 24);
        bag.push_back({identifier, Take(aProvider, 64)});
    }
    return bag;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    FuzzedDataProvider provider(aData, aSize);
    const TVoxidra2014CommunicationIdentifierValueRecordArray recognition = TakeBag(provider);
    const TVoxidra2014CommunicationIdentifierValueRecordArray call = TakeBag(provider);
    const std::string rest = provider.ConsumeRemainingBytesAsString();
    const QString text = QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()));

    const QString filled = FillFieldTokens(text, recognition, call);
    if (!ContainsFieldTokens(text) && filled != text)
        FuzzFinding("a text without field tokens was changed", filled);
    (void)FillFieldTokens(text, recognition, call,
                          [](const QString& aIdentifier, const QString& aValue, bool) {
                              return QStringLiteral("%1=%2").arg(
                                  aIdentifier, QString::fromLatin1(QUrl::toPercentEncoding(aValue)));
                          });
    (void)SplitArgumentTemplate(text);
    return 0;
}
