#pragma once

#include "Unit_AuthBrowserDialog.h"
#include "Unit_DatasourceDialogs.h"
#include "Unit_WizardStepPresetHelpFrame.h"

#include "oauth/Unit_OAuthBrowser.h"

#include <QString>

#include <functional>
#include <memory>

// What the settings pages take from the desktop and from the build. The program composes one set and
// hands it to the pool, which gives it to every page it makes; tests hand theirs, whose dialogs,
// browsers and values answer at once.
struct TDatasourcePageServices {
    // Where the connectors' help documents are, and how one is opened.
    QString mApplicationsFolder;
    TOpenHelpDocument mOpenHelpDocument;
    TDatasourceDialogs mDialogs;
    // The in-app browser window of the vendors' OAuth sign-ins.
    TAuthBrowserDialogFactory mCreateAuthBrowserDialog;
    // The user's own browser, for the sign-ins that go through the service's relay.
    TOAuthBrowser mBrowser;
    // A value of the build ("HubSpot.ClientId", "Redtail.ApiKey", ...); empty when the build has none.
    std::function<QString(const QString& aName)> mBuildSecret;
};

// The desktop's dialogs and opener, the embedded browser, the user's browser and the build's values.
// aDocumentOpener: the program that opens a help document, the desktop's when empty.
TDatasourcePageServices DesktopDatasourcePageServices(const QString& aApplicationsFolder,
                                                      const QString& aDocumentOpener);

// The name of the first service that aServices leaves out, empty when none is: a pool is never made
// with a page that would find nothing behind a button.
QString MissingDatasourcePageService(const TDatasourcePageServices& aServices);
