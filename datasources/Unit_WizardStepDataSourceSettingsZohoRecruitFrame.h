#pragma once

#include "Unit_WizardStepDataSourceSettingsZohoCRMFrame.h"

// Zoho Recruit: the Zoho sign-in that learns the region, with the values of its own type.
class TWizardStepDataSourceSettingsZohoRecruitFrame : public TWizardStepDataSourceSettingsZohoCRMFrame {
    Q_OBJECT
public:
    using TWizardStepDataSourceSettingsZohoCRMFrame::TWizardStepDataSourceSettingsZohoCRMFrame;
};
