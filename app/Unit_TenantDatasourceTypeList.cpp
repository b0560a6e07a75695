/*
 * Passes every question about data source types straight to the pool, except the cloud method
 * question. That one also needs the stored tenant callback to return true, and the callback is
 * called on each such question. The pool is held by reference, so it must outlive this list.
 */
#include "Unit_TenantDatasourceTypeList.h"

// The pool is not copied, only referenced. An empty callback is accepted here and is treated as
// refusing the cloud.
TTenantDatasourceTypeList::TTenantDatasourceTypeList(const IDatasourcePool& aPool,
                                                     std::function<bool()> aTenantAllowsCloud)
    : mPool(aPool)
    , mTenantAllowsCloud(std::move(aTenantAllowsCloud)) {}

int TTenantDatasourceTypeList::GetDatasourceTypeCount() const {
    return mPool.GetDatasourceTypeCount();
}

QString TTenantDatasourceTypeList::GetDatasourceTypeIdentifier(int aIndex) const {
    return mPool.GetDatasourceTypeIdentifier(aIndex);
}

QString TTenantDatasourceTypeList::GetDatasourceTypeHeader(const QString& aIdentifier) const {
    return mPool.GetDatasourceTypeHeader(aIdentifier);
}

QString TTenantDatasourceTypeList::GetDatasourceTypeSubheader(const QString& aIdentifier) const {
    return mPool.GetDatasourceTypeSubheader(aIdentifier);
}

bool TTenantDatasourceTypeList::GetDatasourceTypeBaseMethod(const QString& aIdentifier) const {
    return mPool.GetDatasourceTypeBaseMethod(aIdentifier);
}

// An empty callback or a false answer returns false without asking the pool. Example: the tenant
// allows the cloud but the pool's cloud method is false, so the result is false.
bool TTenantDatasourceTypeList::IsCloudMethodAllowed(const QString& aIdentifier) const {
    return mTenantAllowsCloud && mTenantAllowsCloud() && mPool.GetDatasourceTypeCloudMethod(aIdentifier);
}

// Cloud-only is not filtered by the tenant rule, so a type can be cloud-only while
// IsCloudMethodAllowed returns false.
bool TTenantDatasourceTypeList::GetDatasourceTypeCloudOnly(const QString& aIdentifier) const {
    return mPool.GetDatasourceTypeCloudOnly(aIdentifier);
}

bool TTenantDatasourceTypeList::GetDatasourceTypeHiddenMethod(const QString& aIdentifier) const {
    return mPool.GetDatasourceTypeHiddenMethod(aIdentifier);
}

bool TTenantDatasourceTypeList::GetDatasourceTypeLiveSearchMethod(const QString& aIdentifier) const {
    return mPool.GetDatasourceTypeLiveSearchMethod(aIdentifier);
}

TWizardStepDataSourceSettingsFrame*
TTenantDatasourceTypeList::CreateWizardStepFrame(const QString& aIdentifier, QWidget* aOwner) const {
    return mPool.CreateWizardStepFrame(aIdentifier, aOwner);
}
