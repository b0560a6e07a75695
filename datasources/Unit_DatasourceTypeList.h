#pragma once

#include <QString>

class QWidget;
class TWizardStepDataSourceSettingsFrame;

// The data source types as the wizard and its steps read them: a read-only list, handed down by whoever
// makes the wizard, in place of a question forwarded event by event through every level. Types are
// named by their identifier, compared exactly; an unknown one has no header and no flags.
class IDatasourceTypeList {
public:
    virtual ~IDatasourceTypeList() = default;

    virtual int GetDatasourceTypeCount() const = 0;
    // Empty outside 0 to count - 1.
    virtual QString GetDatasourceTypeIdentifier(int aIndex) const = 0;
    virtual QString GetDatasourceTypeHeader(const QString& aIdentifier) const = 0;
    virtual QString GetDatasourceTypeSubheader(const QString& aIdentifier) const = 0;
    virtual bool GetDatasourceTypeBaseMethod(const QString& aIdentifier) const = 0;
    // The cloud may read the source for the signed-in tenant: the type's cloud method (the pool's
    // GetDatasourceTypeCloudMethod) with the tenant's rule.
    virtual bool IsCloudMethodAllowed(const QString& aIdentifier) const = 0;
    // Only the cloud reads the source: an integration of the type always synchronises in the cloud.
    virtual bool GetDatasourceTypeCloudOnly(const QString& aIdentifier) const = 0;
    virtual bool GetDatasourceTypeHiddenMethod(const QString& aIdentifier) const = 0;
    virtual bool GetDatasourceTypeLiveSearchMethod(const QString& aIdentifier) const = 0;
    // A new settings page of the type parented to aOwner, or none for an unknown type; the caller owns it.
    virtual TWizardStepDataSourceSettingsFrame* CreateWizardStepFrame(const QString& aIdentifier,
                                                                      QWidget* aOwner) const = 0;
};
