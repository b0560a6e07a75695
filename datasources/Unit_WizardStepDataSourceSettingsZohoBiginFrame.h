#pragma once

#include "Unit_WizardStepDataSourceSettingsZohoCRMFrame.h"

// Zoho Bigin: the Zoho sign-in that learns the region, with the values of its own type.
class TWizardStepDataSourceSettingsZohoBiginFrame : public TWizardStepDataSourceSettingsZohoCRMFrame {
    Q_OBJECT
public:
    using TWizardStepDataSourceSettingsZohoCRMFrame::TWizardStepDataSourceSettingsZohoCRMFrame;
};
