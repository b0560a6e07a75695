/*
 * Composes the desktop's set of page services, and names the first service a set leaves
 * unassigned, so that a pool can refuse the set before any page calls an empty function.
 */
#include "Unit_DatasourcePageServices.h"

#include "oauth/Unit_OAuthEndpoints.h"

TDatasourcePageServices DesktopDatasourcePageServices(const QString& aApplicationsFolder,
                                                      const QString& aDocumentOpener) {
    TDatasourcePageServices services;
    services.mApplicationsFolder = aApplicationsFolder;
    services.mOpenHelpDocument = DesktopHelpDocumentOpener(aDocumentOpener);
    services.mDialogs = DesktopDatasourceDialogs();
    services.mCreateAuthBrowserDialog = &CreateAuthBrowserDialog;
    services.mBrowser = TOAuthBrowser();
    services.mBuildSecret = &BuildSecret;
    return services;
}

QString MissingDatasourcePageService(const TDatasourcePageServices& aServices) {
    // The services are checked in this order, so a set that lacks both the file dialog and the
    // in-app browser is reported as "file dialog". mApplicationsFolder and mBrowser are not
    // checked: an empty folder or a default browser still counts as complete.
    const std::pair<bool, const char*> parts[] = {
        {static_cast<bool>(aServices.mOpenHelpDocument), "help document opener"},
        {static_cast<bool>(aServices.mDialogs.mOpenFile), "file dialog"},
        {static_cast<bool>(aServices.mDialogs.mChooseFolder), "folder dialog"},
        {static_cast<bool>(aServices.mDialogs.mPromptConnectionString), "connection dialog"},
        {static_cast<bool>(aServices.mDialogs.mIsOnNetwork), "network path check"},
        {static_cast<bool>(aServices.mCreateAuthBrowserDialog), "in-app browser"},
        {static_cast<bool>(aServices.mBuildSecret), "build values"},
    };
    for (const auto& [present, name] : parts)
        if (!present)
            return QString::fromLatin1(name);
    return QString();
}
