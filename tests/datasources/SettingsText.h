#pragma once

#include "records/Unit_IdentifierValueRecord.h"

#include <QStringList>

// A settings bag as "Key=Value;Key=Value" in its order, empty values included, for comparing what a
// page writes in one line.
inline QString SettingsText(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    QStringList members;
    for (const auto& setting : aSettings)
        members << setting.Identifier + QLatin1Char('=') + VariantValueToText(setting.Value);
    return members.join(QLatin1Char(';'));
}
