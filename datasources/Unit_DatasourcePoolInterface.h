#pragma once

#include "records/Unit_ConfigurationTypes.h"
#include "records/Unit_IdentifierValueRecord.h"

#include <QString>

#include <functional>

class QWidget;
class TWizardStepDataSourceSettingsFrame;

// Whether a settings page can be made for a data source type.
enum class TDatasourcePageAvailability {
    // Every type of the pool has its own page.
    eAvailable,
    // No type has this identifier (empty, of a newer version, or in other letter case).
    eUnknownType,
};

// The data source types, as the central object asks about them. Types are named by their identifier,
// compared exactly. An unknown identifier is never answered with another type: the integration of a
// newer type must not be rewritten as one this version knows.
class IDatasourcePool {
public:
    virtual ~IDatasourcePool() = default;

    virtual int GetDatasourceTypeCount() const = 0;
    // Empty outside 0 to count - 1.
    virtual QString GetDatasourceTypeIdentifier(int aIndex) const = 0;
    virtual QString GetDatasourceTypeHeader(const QString& aIdentifier) const = 0;
    virtual QString GetDatasourceTypeSubheader(const QString& aIdentifier) const = 0;
    virtual bool GetDatasourceTypeBaseMethod(const QString& aIdentifier) const = 0;
    // The cloud can read the source (whether this tenant may let it is the caller's question).
    virtual bool GetDatasourceTypeCloudMethod(const QString& aIdentifier) const = 0;
    virtual bool GetDatasourceTypeCloudOnly(const QString& aIdentifier) const = 0;
    virtual bool GetDatasourceTypeHiddenMethod(const QString& aIdentifier) const = 0;
    virtual bool GetDatasourceTypeLiveSearchMethod(const QString& aIdentifier) const = 0;
    virtual TDatasourcePageAvailability
    GetDatasourceTypePageAvailability(const QString& aIdentifier) const = 0;
    // Why no settings page can be made for the type, translated; empty when one can.
    virtual QString GetDatasourceTypePageUnavailableText(const QString& aIdentifier) const = 0;
    // A new settings page parented to aOwner, or none (see GetDatasourceTypePageAvailability); the
    // caller owns it.
    virtual TWizardStepDataSourceSettingsFrame* CreateWizardStepFrame(const QString& aIdentifier,
                                                                      QWidget* aOwner) const = 0;
    virtual QString
    GetSummary(const QString& aIdentifier,
               const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) const = 0;

    // The tenant of the signed-in user, for the pages whose settings carry it.
    virtual void SetOnGetTenantGuid(std::function<QString()> aEvent) = 0;
    // A key of this installation that the type aIdentifier sends with its settings (never shown).
    virtual void SetDeveloperKey(const QString& aIdentifier, const QString& aKey) = 0;
    virtual void SetOnSendToCrmConnector(TStringToBooleanEvent aEvent) = 0;
    virtual void SetOnTranslate(TStringToStringEvent aEvent) = 0;
};
