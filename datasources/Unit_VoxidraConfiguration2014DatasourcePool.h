#pragma once

#include "Unit_DatasourcePageServices.h"
#include "Unit_DatasourcePoolInterface.h"
#include "Unit_VoxidraConfiguration2014Datasource.h"

#include <QHash>

#include <array>
#include <memory>

// The identifier of the Outlook address-book type, whose configuration starts the exporter program.
inline const QString kDossiflowDatasourceIdentifier = QStringLiteral("dossiflow");

// What a settings page may need of the session, asked when it is needed, and of the desktop.
struct TDatasourcePageContext {
    std::shared_ptr<const TDatasourcePageServices> mServices;
    std::function<QString()> mTenantGuid;
    // Keys of this installation that a type sends with its settings, by the type's identifier.
    QHash<QString, QString> mDeveloperKeys;
};

// Makes the settings page of a type: parent, the type's identifier and its header.
using TDatasourcePageFactory =
    TWizardStepDataSourceSettingsFrame* (*)(QWidget* aOwner, const QString& aIdentifier,
                                            const QString& aHeader, const TDatasourcePageContext& aContext);

// One row of the type table.
struct TDatasourceTypeRow {
    enum : unsigned {
        kBase = 1,
        // The cloud cannot read the source: local files, address books, on-premise servers.
        kLocalOnly = 2,
        kCloudOnly = 4,
        kHidden = 8,
        kLiveSearch = 16,
        // The header follows the user-interface language.
        kTranslatedHeader = 32,
    };
    int mIndex;
    const char* mIdentifier;
    const char* mHeader;
    unsigned mFlags;
    // None while this version has no page for the type.
    TDatasourcePageFactory mPage = nullptr;
};

// Every data source type this version knows, one object each, in the fixed order the type list shows.
class TVoxidraConfiguration2014DatasourcePool : public IDatasourcePool {
public:
    static constexpr int kDatasourceTypeCount = 125;

    // Every page made gets aServices; throws std::invalid_argument naming a service left out.
    explicit TVoxidraConfiguration2014DatasourcePool(TDatasourcePageServices aServices);
    ~TVoxidraConfiguration2014DatasourcePool() override;

    // The type with exactly this identifier, or none.
    const TVoxidraConfiguration2014Datasource* FindDatasourceType(const QString& aIdentifier) const;
    const TVoxidraConfiguration2014Datasource* DatasourceAt(int aIndex) const;
    static const std::array<TDatasourceTypeRow, kDatasourceTypeCount>& Rows();

    int GetDatasourceTypeCount() const override { return kDatasourceTypeCount; }
    QString GetDatasourceTypeIdentifier(int aIndex) const override;
    QString GetDatasourceTypeHeader(const QString& aIdentifier) const override;
    QString GetDatasourceTypeSubheader(const QString& aIdentifier) const override;
    bool GetDatasourceTypeBaseMethod(const QString& aIdentifier) const override;
    bool GetDatasourceTypeCloudMethod(const QString& aIdentifier) const override;
    bool GetDatasourceTypeCloudOnly(const QString& aIdentifier) const override;
    bool GetDatasourceTypeHiddenMethod(const QString& aIdentifier) const override;
    bool GetDatasourceTypeLiveSearchMethod(const QString& aIdentifier) const override;
    TDatasourcePageAvailability GetDatasourceTypePageAvailability(const QString& aIdentifier) const override;
    QString GetDatasourceTypePageUnavailableText(const QString& aIdentifier) const override;
    TWizardStepDataSourceSettingsFrame* CreateWizardStepFrame(const QString& aIdentifier,
                                                              QWidget* aOwner) const override;
    QString GetSummary(const QString& aIdentifier,
                       const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) const override;

    void SetOnSendToCrmConnector(TStringToBooleanEvent aEvent) override {
        mSendToCrmConnectorEvent = std::move(aEvent);
    }
    void SetOnTranslate(TStringToStringEvent aEvent) override { mTranslateEvent = std::move(aEvent); }
    void SetOnGetTenantGuid(std::function<QString()> aEvent) override {
        mContext.mTenantGuid = std::move(aEvent);
    }
    void SetDeveloperKey(const QString& aIdentifier, const QString& aKey) override {
        mContext.mDeveloperKeys.insert(aIdentifier, aKey);
    }

private:
    bool DatasourceSendToCrmConnector(const QString& aText) const;
    QString DatasourceTranslate(const QString& aText) const;
    // Header, summary and refusal of an identifier no type has.
    QString UnknownTypeText(const QString& aIdentifier) const;

    std::array<std::unique_ptr<TVoxidraConfiguration2014Datasource>, kDatasourceTypeCount> mDatasources;
    TStringToBooleanEvent mSendToCrmConnectorEvent;
    TStringToStringEvent mTranslateEvent;
    TDatasourcePageContext mContext;
};
