#pragma once

#include "records/Unit_ConfigurationTypes.h"

#include <QString>

#include <optional>

class QWidget;

// The three small integration dialogs as the central object asks them: each shows the values it is
// given and answers the user's values, or nothing on Cancel. Tests answer through a fake.
class IIntegrationDialogs {
public:
    struct TLocationAnswer {
        QString AreaCode;
        QString CountryCode;
    };
    struct TSynchronizationAnswer {
        QString Synchronization;
        bool CloudSync = false;
    };
    virtual ~IIntegrationDialogs() = default;
    virtual std::optional<TLocationAnswer> AskLocationInfo(QWidget* aParent, const QString& aAreaCode,
                                                           const QString& aCountryCode) = 0;
    virtual std::optional<QString> AskReplicatorName(QWidget* aParent, const QString& aName) = 0;
    virtual std::optional<TSynchronizationAnswer> AskSynchronizationInfo(QWidget* aParent,
                                                                         bool aCloudSynchronizationAvailable,
                                                                         const QString& aSynchronization,
                                                                         bool aCloudSync) = 0;
};

// The real dialogs, each created for one use, shown modally and freed afterwards.
class TIntegrationDialogs : public IIntegrationDialogs {
public:
    explicit TIntegrationDialogs(TStringToStringEvent aTranslate = {})
        : mTranslate(std::move(aTranslate)) {}

    std::optional<TLocationAnswer> AskLocationInfo(QWidget* aParent, const QString& aAreaCode,
                                                   const QString& aCountryCode) override;
    std::optional<QString> AskReplicatorName(QWidget* aParent, const QString& aName) override;
    std::optional<TSynchronizationAnswer> AskSynchronizationInfo(QWidget* aParent,
                                                                 bool aCloudSynchronizationAvailable,
                                                                 const QString& aSynchronization,
                                                                 bool aCloudSync) override;

private:
    TStringToStringEvent mTranslate;
};
