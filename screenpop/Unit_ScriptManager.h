#pragma once

// The catalogue of predefined scripts: the script files in a folder, each with its caption in the
// user's language and the conditions under which it may be offered. The full script is read from its
// file later, when the user chooses it.

#include "Unit_ScriptCatalogue.h"

#include "records/Unit_ConfigurationTypes.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class TScriptManager : public IScriptCatalogue {
public:
    // Replaces the whole catalogue with the "*.xml" files in aBaseFolder now (letter case of the ending
    // ignored, hidden files included, sub-folders not), in the order of their names. A file that cannot
    // be read, is malformed or has no script element is left out without a message.
    void ReadScripts(const QString& aBaseFolder, uint16_t aLanguageId) override;
    void ClearScripts();

    int32_t ScriptCount() const override { return static_cast<int32_t>(mScripts.size()); }
    // The key (the file name without ".xml") at that position; empty outside the catalogue.
    QString GetScriptFilename(int32_t aIndex) const;
    // A copy of the entry whose key equals aFilename ignoring letter case; the default record when none.
    TScriptAvailabilityRecord GetScriptAvailabilityRecord(const QString& aFilename) const;

    // "1", "yes", "true" or "active" in any letter case.
    static bool IsScriptTrueText(const QString& aText);

    QString ScriptFilename(int32_t aIndex) const override { return GetScriptFilename(aIndex); }
    TScriptAvailabilityRecord ScriptAvailabilityRecord(const QString& aFilename) const override {
        return GetScriptAvailabilityRecord(aFilename);
    }

private:
    std::vector<std::pair<QString, TScriptAvailabilityRecord>> mScripts;
};
