#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

enum TNumberFormatEnum : uint8_t {
    eNumberInfoFormatInternal,             // a short internal extension
    eNumberInfoFormatInternational,        // written with a plus sign
    eNumberInfoFormatNationalDialableOnly, // a service or authority number that exists only nationally
    eNumberInfoFormatNationalFull,         // with the long-distance code
    eNumberInfoFormatNationalShort         // a local number without area code
};

struct TNumberInfoRecord {
    QString CountryCode;
    QString LongDistanceAccessCode;
    QString NationalNumberPart;
    TNumberFormatEnum NumberFormat = eNumberInfoFormatInternal;
    QString Prefix;

    bool operator==(const TNumberInfoRecord&) const = default;
};

// Cleans a number typed or stored in any common notation and gives its international form (digits
// only, no plus sign) for the analyser's own country and area.
class TNumberWizard2013 {
public:
    TNumberWizard2013() = default;

    const QString& CountryCode() const { return mCountryCode; }
    void SetCountryCode(const QString& aCountryCode);
    const QString& AreaCode() const { return mAreaCode; }
    // Stored without the country's long-distance code in front (020 becomes 20 in the Netherlands).
    void SetAreaCode(const QString& aAreaCode);
    const QString& CountryName() const { return mCountryName; }
    const QString& InternationalAccessCode() const { return mInternationalAccessCode; }
    const QString& LongDistanceAccessCode() const { return mLongDistanceAccessCode; }

    // The first step of every format: the number as the analyser reads it, with a "#nn#" prefix kept.
    QString CleanNumber(const QString& aNumber);
    // Analyses a cleaned number.
    TNumberInfoRecord AnalyseNumber(const QString& aCleanNumber, QString& aInformationText,
                                    QString& aErrorText) const;

    QString InternationalFormat(const QString& aNumber);
    QString InternationalFormatEx(const QString& aNumber, QString& aInformationText, QString& aErrorText);

private:
    bool IsServiceNumber(const QString& aNumber) const;
    void ApplyLengthRules(QString& aNumber);

    // Set by the last CleanNumber when a local number needs the area code.
    bool mFillAreaCode = false;
    QString mCountryCode;
    QString mAreaCode;
    QString mCountryName;
    QString mInternationalAccessCode;
    QString mLongDistanceAccessCode;
    QStringList mServiceNumberCodeArray;
    int32_t mMinimalSubscriberLength = 5;
};

// The international form of a number for the default country and area code (one shared analyser,
// main thread only), or the empty text.
QString InternationalNumberFormat(const QString& aNumber);
QString InternationalNumberFormatEx(const QString& aNumber, QString& aInformationText, QString& aErrorText);
