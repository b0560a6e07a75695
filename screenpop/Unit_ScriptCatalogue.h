#pragma once

// What the central object asks of the script catalogue; TScriptManager is the real one.

#include "records/Unit_ConfigurationTypes.h"

#include <QString>

#include <cstdint>

class IScriptCatalogue {
public:
    virtual ~IScriptCatalogue() = default;
    // Reads the catalogue of script files in aFolder, with texts in the given language.
    virtual void ReadScripts(const QString& aFolder, uint16_t aLanguageId) = 0;
    // What the wizards list of it; an empty catalogue until one is read.
    virtual int32_t ScriptCount() const { return 0; }
    virtual QString ScriptFilename(int32_t) const { return QString(); }
    virtual TScriptAvailabilityRecord ScriptAvailabilityRecord(const QString&) const {
        TScriptAvailabilityRecord record;
        InitScriptAvailabilityRecord(record);
        return record;
    }
};
