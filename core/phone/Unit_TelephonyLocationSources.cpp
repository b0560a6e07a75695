/*
 * Works out the number analyser's home country and area code from a per-user INI file and the
 * locale, and keeps them in a process-wide pair. The inputs are gathered in a struct so every
 * function can be fed given values. The overloads without arguments use
 * SystemTelephonyLocationSources. Until ReadTelephonyLocationDefaults runs, DefaultCountryCode and
 * DefaultAreaCode return empty texts.
 */
#include "Unit_TelephonyLocationSources.h"

#include "branding/Unit_BrandingConfig.h"
#include "phone/Unit_CountryDialRecord.h"

#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>

#include <langinfo.h>

namespace {

struct TTelephonyDefaults {
    QString mCountryCode;
    QString mAreaCode;
};

TTelephonyDefaults& Defaults() {
    static TTelephonyDefaults defaults;
    return defaults;
}

// A missing name or file gives the empty text at once. Otherwise the key is read from the group
// "Telephony", with surrounding blanks trimmed.
QString StoredValue(const TTelephonyLocationSources& aSources, const char* aName) {
    if (aSources.mSettingsFileName.isEmpty() || !QFileInfo::exists(aSources.mSettingsFileName))
        return QString();
    QSettings settings(aSources.mSettingsFileName, QSettings::IniFormat);
    return settings.value(QStringLiteral("Telephony/") + QLatin1String(aName)).toString().trimmed();
}

// Gives the whole text or nothing; an empty text passes as empty.
QString OnlyDigits(const QString& aText) {
    for (const QChar c : aText) {
        if (c < u'0' || c > u'9')
            return QString();
    }
    return aText;
}

} // namespace

QString TelephonySettingsFileName() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + Brand().Product +
           QStringLiteral("/Caller Lookup Setup.conf");
}

TTelephonyLocationSources SystemTelephonyLocationSources() {
    TTelephonyLocationSources sources;
    sources.mSettingsFileName = TelephonySettingsFileName();
    // QCoreApplication has set the locale from the environment; the C locale gives an empty prefix.
    const char* prefix = nl_langinfo(_NL_TELEPHONE_INT_PREFIX);
    sources.mLocaleTelephonePrefix = prefix ? QString::fromLocal8Bit(prefix) : QString();
    sources.mLocaleRegion = QLocale::territoryToCode(QLocale::system().territory());
    return sources;
}

// Blanks and any number of leading "+" go, and the rest must be all digits: "+31" gives "31",
// while "00 31" fails on its blank and falls back to the territory's row. A row that is not found
// gives the empty text.
QString GetUserCountryCallingCode(const TTelephonyLocationSources& aSources) {
    QString prefix = aSources.mLocaleTelephonePrefix.trimmed();
    while (prefix.startsWith(u'+'))
        prefix.remove(0, 1);
    prefix = OnlyDigits(prefix);
    if (!prefix.isEmpty())
        return prefix;
    const TCountryDialRecord record = FindCountryByRegion(aSources.mLocaleRegion);
    return record.CountryCode != 0 ? QString::number(record.CountryCode) : QString();
}

QString GetUserCountryCallingCode() {
    return GetUserCountryCallingCode(SystemTelephonyLocationSources());
}

// Leading zeros are removed here ("020" gives "20"); the defaults below keep the stored form,
// which SetAreaCode strips by the long-distance code instead.
QString GetTelephonyAreaCode(const TTelephonyLocationSources& aSources) {
    QString areaCode = StoredValue(aSources, "AreaCode");
    while (areaCode.startsWith(u'0'))
        areaCode.remove(0, 1);
    return areaCode;
}

QString GetTelephonyAreaCode() {
    return GetTelephonyAreaCode(SystemTelephonyLocationSources());
}

// Filled into a local and assigned whole, so both defaults change together. A stored country code
// wins over the locale and is not checked here; SetCountryCode later strips its "+" and zeros.
void ReadTelephonyLocationDefaults(const TTelephonyLocationSources& aSources) {
    TTelephonyDefaults defaults;
    defaults.mCountryCode = StoredValue(aSources, "CountryCode");
    defaults.mAreaCode = StoredValue(aSources, "AreaCode");
    if (defaults.mCountryCode.isEmpty())
        defaults.mCountryCode = GetUserCountryCallingCode(aSources);
    Defaults() = defaults;
}

void ReadTelephonyLocationDefaults() {
    ReadTelephonyLocationDefaults(SystemTelephonyLocationSources());
}

QString DefaultCountryCode() {
    return Defaults().mCountryCode;
}

QString DefaultAreaCode() {
    return Defaults().mAreaCode;
}
