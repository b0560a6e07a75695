/*
 * Cleans phone numbers and classifies them relative to a home country and area, then builds their
 * international form. SetCountryCode loads the home country's access codes and service prefixes
 * from the country table. InternationalFormatEx runs CleanNumber, then AnalyseNumber, then picks
 * the output by the number's class. CleanNumber sets mFillAreaCode and the formatting step reads
 * it, so both must run on the same object in that order. The free functions at the end share one
 * static analyser that they reload with the process defaults.
 */
#include "Unit_NumberWizard2013.h"

#include "phone/Unit_CountryDialRecord.h"
#include "phone/Unit_TelephonyLocationSources.h"

#include <QStringDecoder>

namespace {

// Service prefixes for the calling codes listed here; any other code gets none, so IsServiceNumber
// is always false for it.
QStringList ServiceNumberCodes(uint32_t aCallingCode) {
    switch (aCallingCode) {
    case 31:
        return {"0800", "0900", "0906", "0909", "116"};
    case 353:
        return {"0800", "0700", "0707", "1512", "1513", "1514", "1515", "1516", "1517", "1518",
                "1520", "1530", "1540", "1550", "1560", "1570", "1580", "1590", "1598", "1599"};
    default:
        return {};
    }
}

bool IsHexDigit(QChar aChar) {
    return (aChar >= u'0' && aChar <= u'9') || (aChar >= u'a' && aChar <= u'f') ||
           (aChar >= u'A' && aChar <= u'F');
}

bool IsDigit(QChar aChar) {
    return aChar >= u'0' && aChar <= u'9';
}

// Requires at least one "%" followed by two hex digits; the loop stops when fewer than two
// characters follow a "%", so "50%" gives false.
bool HasPercentEscape(const QString& aText) {
    for (qsizetype i = aText.indexOf(u'%'); i >= 0 && i + 2 < aText.size(); i = aText.indexOf(u'%', i + 1)) {
        if (IsHexDigit(aText[i + 1]) && IsHexDigit(aText[i + 2]))
            return true;
    }
    return false;
}

// Numbers arrive from URLs (call links) percent-encoded. A text that does not decode cleanly, a stray
// "%" or bytes that are no UTF-8, is used as it was.
QString PercentDecoded(const QString& aText) {
    if (!HasPercentEscape(aText))
        return aText;
    // Every "%" must start a full escape. In "100%25%" the last "%" has nothing after it, so the
    // whole text comes back unchanged.
    for (qsizetype i = aText.indexOf(u'%'); i >= 0; i = aText.indexOf(u'%', i + 1)) {
        if (i + 2 >= aText.size() || !IsHexDigit(aText[i + 1]) || !IsHexDigit(aText[i + 2]))
            return aText;
    }
    const QByteArray bytes = QByteArray::fromPercentEncoding(aText.toUtf8());
    // A stateless decoder makes hasError reflect only this buffer; a result such as "%FF", which
    // is no UTF-8, falls back to the input.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    return decoder.hasError() ? aText : decoded;
}

// Bounds are inclusive; a range with low above high, such as 0 and -1, matches no length.
bool LengthIn(const QString& aNumber, int aLow, int aHigh) {
    return aNumber.size() >= aLow && aNumber.size() <= aHigh;
}

} // namespace

// Leading "+" and "0" are stripped ("+0031" and "0031" both give "31"). An empty result returns
// early and leaves the previous country's name and access codes in place. A code with no row gives
// empty access codes. SetAreaCode is rerun so the stored area code is stripped with the new
// long-distance code.
void TNumberWizard2013::SetCountryCode(const QString& aCountryCode) {
    QString code = aCountryCode;
    qsizetype start = 0;
    while (start < code.size() && (code[start] == u'+' || code[start] == u'0'))
        ++start;
    code.remove(0, start);
    mCountryCode = code;
    if (code.isEmpty())
        return;
    const TCountryDialRecord country = FindCountryOfNumber(code);
    mCountryName = country.Name;
    mInternationalAccessCode = DialRuleDigits(country.InternationalRule);
    mLongDistanceAccessCode = DialRuleDigits(country.LongDistanceRule);
    mMinimalSubscriberLength = 5;
    mServiceNumberCodeArray = ServiceNumberCodes(country.CountryCode);
    SetAreaCode(mAreaCode);
}

void TNumberWizard2013::SetAreaCode(const QString& aAreaCode) {
    mAreaCode = aAreaCode;
    // Strips once, and only with a country and a long-distance code set: with code "0", "020"
    // becomes "20" but "0020" becomes "020".
    if (!mCountryCode.isEmpty() && !mLongDistanceAccessCode.isEmpty() &&
        mAreaCode.startsWith(mLongDistanceAccessCode))
        mAreaCode.remove(0, mLongDistanceAccessCode.size());
}

bool TNumberWizard2013::IsServiceNumber(const QString& aNumber) const {
    for (const QString& code : mServiceNumberCodeArray) {
        if (aNumber.startsWith(code))
            return true;
    }
    return false;
}

// Worked example for code "31": a 9-digit "612345678" gets "0" in front and becomes "0612345678",
// after which open() is false and no "+" is added. An 11-digit "31612345678" gets "+" unless it
// starts with a service prefix. A 6- or 7-digit number only sets mFillAreaCode.
void TNumberWizard2013::ApplyLengthRules(QString& aNumber) {
    struct TLengthRule {
        int mFillLow, mFillHigh; // mark the area code as needed
        int mZeroLow, mZeroHigh; // put "0" in front
        int mPlusLow, mPlusHigh; // put "+" in front
        bool mPlusSkipsServiceNumbers;
    };
    // Each rule is checked again against the number as the previous one left it, and only while the
    // number starts with neither "+" nor "0": a rule that has already made the number national or
    // international must not rewrite it once more (a 9-digit Belgian or Irish mobile would otherwise
    // get "0" and then "+" in front).
    const auto apply = [this, &aNumber](const TLengthRule& aRule, bool aPlusAllowsZero) {
        const auto open = [&] {
            return !aNumber.startsWith(u'+') && (aPlusAllowsZero || !aNumber.startsWith(u'0'));
        };
        if (open() && LengthIn(aNumber, aRule.mFillLow, aRule.mFillHigh))
            mFillAreaCode = true;
        if (open() && LengthIn(aNumber, aRule.mZeroLow, aRule.mZeroHigh))
            aNumber.prepend(u'0');
        if (open() && LengthIn(aNumber, aRule.mPlusLow, aRule.mPlusHigh) &&
            !(aRule.mPlusSkipsServiceNumbers && IsServiceNumber(aNumber)))
            aNumber.prepend(u'+');
    };
    if (mCountryCode == u"31") {
        // The fourth field of each rule is the upper bound of the range that puts "0" in front.
        apply({6, 7, 9, 9, 11, 20, true}, false);
    } else if (mCountryCode == u"55") {
        apply({6, 9, 10, 11, 12, 20, true}, false);
    } else if (mCountryCode == u"32") {
        // Belgium applies two rules in turn: an 8-digit number passes the first untouched and gets
        // "0" from the second, making 9 digits. A 9-digit number gets its "0" from the first rule,
        // which closes the second.
        apply({6, 7, 9, 9, 11, 20, false}, false);
        apply({5, 7, 8, 9, 10, 20, false}, false);
    } else if (mCountryCode == u"1") {
        // The "0" range is empty here, and aPlusAllowsZero keeps numbers starting with 0 open, so
        // any 11-to-20-digit number gets "+".
        apply({7, 7, 0, -1, 11, 20, true}, true);
    } else if (mCountryCode == u"353") {
        apply({5, 7, 8, 9, 10, 20, false}, false);
    }
}

QString TNumberWizard2013::CleanNumber(const QString& aNumber) {
    // Reset on every call so a fill decision never outlives the number that caused it.
    mFillAreaCode = false;
    QString text = PercentDecoded(aNumber);

    // A call link ending in "?call" loses everything up to and including its first "+".
    // "+31201234567?call" therefore continues as bare digits, and only the length rules can
    // restore the "+".
    if (text.trimmed().endsWith(QStringLiteral("?call"))) {
        const qsizetype plus = text.indexOf(u'+');
        if (plus >= 0)
            text.remove(0, plus + 1);
    } else if (text.startsWith(QStringLiteral("+0"))) {
        text.remove(0, 1);
    }

    QString prefix;
    QString result;
    bool started = false;
    // Before the first digit or "+", a "#dd#" is captured as the prefix (a later one replaces an
    // earlier one). After that, only digits are kept, so "#31# 020-123 4567" gives prefix "#31#"
    // and result "0201234567".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (started) {
            if (IsDigit(c))
                result += c;
        } else if (c == u'#' && i + 3 < text.size() && IsDigit(text[i + 1]) && IsDigit(text[i + 2]) &&
                   text[i + 3] == u'#') {
            prefix = text.mid(i, 4);
            i += 3;
        } else if (c == u'+' || IsDigit(c)) {
            started = true;
            result += c;
        }
    }

    // An empty access code (France dials abroad without digits of its own) must not turn every
    // number into an international one.
    if (!mInternationalAccessCode.isEmpty() && result.startsWith(mInternationalAccessCode))
        result.replace(0, mInternationalAccessCode.size(), QStringLiteral("+"));
    // Drops the trunk zero written after Germany's code: "+49030..." becomes "+4930...".
    if (result.startsWith(QStringLiteral("+490")))
        result.remove(3, 1);

    ApplyLengthRules(result);
    return prefix + result;
}

// The branches run in a fixed order: a "+" number, then the Dutch "140" authority numbers of 5 or
// 6 characters. Next come numbers longer than mMinimalSubscriberLength, and everything else is
// internal, keeping the default format. A national number is tested for a service prefix first,
// and then for an unknown long-distance code.
TNumberInfoRecord TNumberWizard2013::AnalyseNumber(const QString& aCleanNumber, QString& aInformationText,
                                                   QString& aErrorText) const {
    TNumberInfoRecord info;
    QString number = aCleanNumber;
    aInformationText.clear();
    aErrorText.clear();

    if (number.startsWith(u'#')) {
        info.Prefix = number.left(4);
        number.remove(0, 4);
    }

    bool unknownCountry = false;
    if (number.startsWith(u'+')) {
        info.NumberFormat = eNumberInfoFormatInternational;
        number.remove(0, 1);
        // An unknown code leaves CountryCode "0" and removes no digits; the error below then
        // empties the result.
        const TCountryDialRecord country = FindCountryOfNumber(number);
        unknownCountry = country.CountryCode == 0;
        info.CountryCode = QString::number(country.CountryCode);
        aInformationText = QStringLiteral("international format; CountryCode=") + info.CountryCode +
                           QStringLiteral(" (") + country.Name + u')';
        if (!unknownCountry)
            number.remove(0, info.CountryCode.size());
        // The called country's own long-distance code is removed too, so "31020..." becomes
        // "20..." where that code is "0".
        info.LongDistanceAccessCode = DialRuleDigits(country.LongDistanceRule);
        if (!info.LongDistanceAccessCode.isEmpty() && number.startsWith(info.LongDistanceAccessCode))
            number.remove(0, info.LongDistanceAccessCode.size());
        info.NationalNumberPart = number;
    } else if (mCountryCode == u"31" && number.startsWith(QStringLiteral("140")) && LengthIn(number, 5, 6)) {
        info.CountryCode = mCountryCode;
        info.LongDistanceAccessCode = mLongDistanceAccessCode;
        info.NationalNumberPart = number;
        info.NumberFormat = eNumberInfoFormatNationalDialableOnly;
        aInformationText = QStringLiteral("public authority;dialable only number");
    } else if (number.size() > mMinimalSubscriberLength) {
        info.CountryCode = mCountryCode;
        info.LongDistanceAccessCode = mLongDistanceAccessCode;
        info.NationalNumberPart = number;
        aInformationText = QStringLiteral("national format; CountryCode=") + mCountryCode +
                           QStringLiteral(" (") + mCountryName + u')';
        if (IsServiceNumber(number)) {
            info.NumberFormat = eNumberInfoFormatNationalDialableOnly;
            aInformationText += QStringLiteral(";dialable only number");
        } else if (mLongDistanceAccessCode.isEmpty()) {
            info.NumberFormat = eNumberInfoFormatNationalFull;
            aInformationText += QStringLiteral(";unknown numbertype");
        } else if (!number.startsWith(mLongDistanceAccessCode)) {
            info.NumberFormat = eNumberInfoFormatNationalShort;
            aInformationText += QStringLiteral(";local number");
        } else {
            info.NumberFormat = eNumberInfoFormatNationalFull;
            aInformationText += QStringLiteral(";full number");
            info.NationalNumberPart.remove(0, mLongDistanceAccessCode.size());
        }
    } else {
        info.CountryCode = mCountryCode;
        info.LongDistanceAccessCode = mLongDistanceAccessCode;
        info.NationalNumberPart = number;
        aInformationText = QStringLiteral("internal number");
    }

    aInformationText += QStringLiteral("; BasePart=") + info.NationalNumberPart +
                        QStringLiteral("; Native international access code=") + mInternationalAccessCode +
                        QStringLiteral("; Native long distance access code=") + info.LongDistanceAccessCode;

    // A plus sign before a calling code that no country has would otherwise come out as "0" and the
    // digits, a form that looks valid and reaches nobody.
    if (info.CountryCode.isEmpty() || unknownCountry)
        aErrorText = QStringLiteral("Country code not recognized");
    else if (info.NationalNumberPart.isEmpty())
        aErrorText = QStringLiteral("Number too short");
    return info;
}

// Any error text yields the empty result. Dialable-only numbers give the empty text with no error.
// With home country "31", area "20" and long-distance code "0", "1234567" sets the fill flag, is
// classed as short and comes out as "31201234567".
QString TNumberWizard2013::InternationalFormatEx(const QString& aNumber, QString& aInformationText,
                                                 QString& aErrorText) {
    const QString cleaned = CleanNumber(aNumber);
    const TNumberInfoRecord info = AnalyseNumber(cleaned, aInformationText, aErrorText);
    if (!aErrorText.isEmpty())
        return QString();
    switch (info.NumberFormat) {
    case eNumberInfoFormatInternal:
        return info.NationalNumberPart;
    case eNumberInfoFormatInternational:
    case eNumberInfoFormatNationalFull:
        return info.CountryCode + info.NationalNumberPart;
    case eNumberInfoFormatNationalDialableOnly:
        return QString();
    case eNumberInfoFormatNationalShort:
        return info.CountryCode + (mFillAreaCode ? mAreaCode : QString()) + info.NationalNumberPart;
    }
    return QString();
}

QString TNumberWizard2013::InternationalFormat(const QString& aNumber) {
    QString information;
    QString error;
    return InternationalFormatEx(aNumber, information, error);
}

QString InternationalNumberFormatEx(const QString& aNumber, QString& aInformationText, QString& aErrorText) {
    // Reloaded on every call so changed defaults take effect; the country comes first because
    // SetAreaCode strips with that country's long-distance code. The static state is shared
    // between calls.
    static TNumberWizard2013 wizard;
    wizard.SetCountryCode(DefaultCountryCode());
    wizard.SetAreaCode(DefaultAreaCode());
    return wizard.InternationalFormatEx(aNumber, aInformationText, aErrorText);
}

QString InternationalNumberFormat(const QString& aNumber) {
    QString information;
    QString error;
    return InternationalNumberFormatEx(aNumber, information, error);
}
