#pragma once

// A script catalogue for the wizards' tests, in place of a folder of script files: it lists only the
// files it was given.

#include "Unit_ScriptCatalogue.h"

#include <QString>
#include <QStringList>

#include <functional>

class TFakeScriptCatalogue : public IScriptCatalogue {
public:
    QStringList mFilenames;
    // The availability of a listed file; the default record when unassigned.
    std::function<TScriptAvailabilityRecord(const QString& aFilename)> mAvailability;

    void ReadScripts(const QString&, uint16_t) override {}
    int32_t ScriptCount() const override { return static_cast<int32_t>(mFilenames.size()); }
    QString ScriptFilename(int32_t aIndex) const override { return mFilenames.value(aIndex); }
    TScriptAvailabilityRecord ScriptAvailabilityRecord(const QString& aFilename) const override {
        if (mAvailability && mFilenames.contains(aFilename))
            return mAvailability(aFilename);
        return IScriptCatalogue::ScriptAvailabilityRecord(aFilename);
    }
};
