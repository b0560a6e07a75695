#pragma once

// The settings pages' services as a test starts them: every dialog cancelled, every path local, no
// program started for a browser, no in-app browser window and no values of the build. A test puts in
// what it plays.

#include "Unit_DatasourcePageServices.h"

#include <QMap>

#include <optional>

inline TDatasourcePageServices QuietPageServices() {
    TDatasourcePageServices services;
    services.mOpenHelpDocument = [](const QString&) { return false; };
    services.mDialogs.mOpenFile = [](QWidget*, const QString&) { return QString(); };
    services.mDialogs.mChooseFolder = [](QWidget*) { return QString(); };
    services.mDialogs.mPromptConnectionString = [](QWidget*, const QString&,
                                                   const std::function<QString(const QString&)>&) {
        return std::optional<QString>();
    };
    services.mDialogs.mIsOnNetwork = [](const QString&) { return false; };
    services.mCreateAuthBrowserDialog = [](QWidget*, std::function<QString(const QString&)>) {
        return std::unique_ptr<IAuthBrowserDialog>();
    };
    services.mBrowser = TOAuthBrowser({}, {});
    services.mBuildSecret = [](const QString&) { return QString(); };
    return services;
}

// The build's values a test hands the pages, read when they are asked for, so that a test may change one
// between two sign-ins.
inline std::function<QString(const QString&)> BuildValuesOf(const QMap<QString, QString>& aValues) {
    return [&aValues](const QString& aName) { return aValues.value(aName); };
}

// Quiet services but for the user's browser and the build's values.
inline TDatasourcePageServices PageServicesWith(TOAuthBrowser aBrowser,
                                                const QMap<QString, QString>& aBuildValues) {
    TDatasourcePageServices services = QuietPageServices();
    services.mBrowser = std::move(aBrowser);
    services.mBuildSecret = BuildValuesOf(aBuildValues);
    return services;
}
