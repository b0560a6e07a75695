#pragma once

#include <QString>

// Where the number analyser's default country and area come from. This platform has no telephony
// locations, so the tool keeps its own: the values CountryCode (a calling code) and AreaCode in the
// group "Telephony" of its per-user settings file. Without them the locale decides.
struct TTelephonyLocationSources {
    QString mSettingsFileName;      // the per-user settings file; empty: none
    QString mLocaleTelephonePrefix; // the locale's international telephone prefix (LC_TELEPHONE)
    QString mLocaleRegion;          // the locale's territory as an ISO 3166 code
};

// The sources of this process: the settings file of the brand's product and the system locale.
TTelephonyLocationSources SystemTelephonyLocationSources();
// $XDG_CONFIG_HOME/<Product>/Caller Lookup Setup.conf
QString TelephonySettingsFileName();

// The calling code the locale implies: its telephone prefix, else the calling code of its territory.
QString GetUserCountryCallingCode(const TTelephonyLocationSources& aSources);
QString GetUserCountryCallingCode();
// The stored area code with its leading zeros removed; empty when none is stored.
QString GetTelephonyAreaCode(const TTelephonyLocationSources& aSources);
QString GetTelephonyAreaCode();

// Fills the process-wide defaults; run once at start-up on the main thread.
void ReadTelephonyLocationDefaults(const TTelephonyLocationSources& aSources);
void ReadTelephonyLocationDefaults();

QString DefaultCountryCode();
QString DefaultAreaCode();
