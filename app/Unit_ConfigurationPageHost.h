#pragma once

#include "records/Unit_ConfigurationTypes.h"

#include <QString>

#include <cstdint>

// What the configuration window's pages and status line ask of the window around them: only what is
// the window's own, its selection, its clock and its confirmation box. What they show comes from the
// window's IConfigurationModel and what they change goes out through its IConfigurationCommands.
class IConfigurationPageHost {
public:
    virtual ~IConfigurationPageHost() = default;

    virtual QString SelectedReplicatorId() const = 0;
    virtual int SelectedScriptIndex() const = 0;
    virtual TDateTime NowUtc() const = 0;
    virtual TDateTime NowLocal() const = 0;
    virtual uint64_t TickMs() const = 0;
    // A Yes/No warning with No as the default; true for Yes.
    virtual bool Confirm(const QString& aText) = 0;
};
