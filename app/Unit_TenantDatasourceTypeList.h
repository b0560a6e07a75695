#pragma once

#include "Unit_DatasourcePoolInterface.h"
#include "Unit_DatasourceTypeList.h"

#include <functional>

// The pool's types as the signed-in tenant may use them: the one place where the tenant's cloud rule
// is applied to a type's cloud method (a type the cloud can read is offered as such only to a tenant
// whose product includes the cloud integration).
class TTenantDatasourceTypeList : public IDatasourceTypeList {
public:
    // aTenantAllowsCloud is asked at each question, so the list follows a new sign-in.
    TTenantDatasourceTypeList(const IDatasourcePool& aPool, std::function<bool()> aTenantAllowsCloud);

    int GetDatasourceTypeCount() const override;
    QString GetDatasourceTypeIdentifier(int aIndex) const override;
    QString GetDatasourceTypeHeader(const QString& aIdentifier) const override;
    QString GetDatasourceTypeSubheader(const QString& aIdentifier) const override;
    bool GetDatasourceTypeBaseMethod(const QString& aIdentifier) const override;
    bool IsCloudMethodAllowed(const QString& aIdentifier) const override;
    bool GetDatasourceTypeCloudOnly(const QString& aIdentifier) const override;
    bool GetDatasourceTypeHiddenMethod(const QString& aIdentifier) const override;
    bool GetDatasourceTypeLiveSearchMethod(const QString& aIdentifier) const override;
    TWizardStepDataSourceSettingsFrame* CreateWizardStepFrame(const QString& aIdentifier,
                                                              QWidget* aOwner) const override;

private:
    const IDatasourcePool& mPool;
    std::function<bool()> mTenantAllowsCloud;
};
