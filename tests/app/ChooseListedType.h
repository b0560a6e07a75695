#pragma once

#include "Unit_WizardStepDataSourceTypeFrame.h"

#include <QListWidget>
#include <QString>

// Chooses the application-specific type listed as aHeader on the type step, as a click on it does;
// false when no such type is listed.
inline bool ChooseListedType(TWizardStepDataSourceTypeFrame& aTypes, const QString& aHeader) {
    const auto found = aTypes.ListBox_ApplicationSpecific->findItems(aHeader, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    aTypes.ListBox_ApplicationSpecific->setCurrentItem(found.first());
    aTypes.ListBox_ApplicationSpecificClick();
    return true;
}
