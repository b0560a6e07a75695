#pragma once

#include "records/Unit_IdentifierValueRecord.h"

#include <QStringList>

// A settings bag as "Key=value;Key=value", empty values and order kept, for comparing in one line.
inline QString SettingsBagText(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    QStringList members;
    for (const auto& setting : aSettings)
        members << setting.Identifier + QLatin1Char('=') + VariantValueToText(setting.Value);
    return members.join(QLatin1Char(';'));
}
