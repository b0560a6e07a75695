// The phone-number analyser and formatter: a number from a call, a call link or a data source, for a
// country and area code from the settings. The international form of a number is digits only.
#include "FuzzSupport.h"

#include "phone/Unit_CountryDialRecord.h"
#include "phone/Unit_NumberWizard2013.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

bool IsDigits(const QString& aText) {
    for (const QChar c : aText)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString Take(FuzzedDataProvider& aProvider, size_t aMaxLength) {
    const std::string text = aProvider.ConsumeRandomLengthString(aMaxLength);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const std::vector<TCountryDialRecord>& table = CountryDialTable();
    FuzzedDataProvider provider(aData, aSize);
    TNumberWizard2013 wizard;
    // Mostly a country of the table, as the settings name one; sometimes any text.
    QString country;
    if (provider.ConsumeBool())
        country =
            QString::number(table[provider.ConsumeIntegralInRange<size_t>(0, table.size() - 1)].CountryCode);
    else
        country = Take(provider, 8);
    wizard.SetCountryCode(country);
    wizard.SetAreaCode(Take(provider, 8));
    const std::string rest = provider.ConsumeRemainingBytesAsString();
    const QString number = QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()));

    QString information;
    QString error;
    const QString cleaned = wizard.CleanNumber(number);
    (void)wizard.AnalyseNumber(cleaned, information, error);
    const QString international = wizard.InternationalFormatEx(number, information, error);
    if (!error.isEmpty() && !international.isEmpty())
        FuzzFinding("a number with an error has an international form", international);
    if (IsDigits(wizard.CountryCode()) && IsDigits(wizard.AreaCode()) && !IsDigits(international))
        FuzzFinding("an international form holds more than digits", international);
    return 0;
}
