/*
 * Builds the environment the central object is made from. Each field is a factory lambda that the
 * central object calls when it needs that part, so nothing is created here. Settings are read now
 * and captured by value (OpenID host, applications folder, document opener, package database), so
 * a later change to aSettings does not reach the factories. The wizard factory copies the script
 * wizard factory and the scripts folder as they stand when it is assigned, so those fields must be
 * set before it.
 */
#include "Unit_ProgramEnvironment.h"

#include "Unit_ApplicationPresets.h"
#include "Unit_CloudSession.h"
#include "Unit_DeferredConfigurationView.h"
#include "Unit_IntegrationDialogs.h"
#include "Unit_PaintShownWindow.h"
#include "Unit_PelmoraLoginForm.h"
#include "Unit_ScreenpopPorts.h"
#include "Unit_ScriptManager.h"
#include "Unit_ServiceControl.h"
#include "Unit_SiblingPrograms.h"
#include "Unit_VoxidraConfiguration2014ConfigurationForm.h"
#include "Unit_VoxidraConfiguration2014DatasourcePool.h"
#include "Unit_VoxidraConfiguration2014WizardForm.h"
#include "Unit_WizardSteps.h"

#include "oauth/Unit_OAuthBrowser.h"
#include "pipes/Unit_PipePartnerPolicy.h"

TVoxidraConfiguration2014Environment ProgramEnvironment(const TProgramSettings& aSettings) {
    TVoxidraConfiguration2014Environment environment;
    // The window itself is made once the sign-in window is on the screen (Start), or when first needed.
    environment.mCreateConfigurationView =
        [](const IConfigurationModel& aModel, IConfigurationCommands& aCommands,
           IServiceControl& aServiceControl) -> std::unique_ptr<IConfigurationView> {
        // The inner lambda holds the model, commands and service control by reference, so all
        // three must outlive the deferred view for as long as it may still build the form.
        return std::make_unique<TDeferredConfigurationView>([&aModel, &aCommands, &aServiceControl] {
            auto form = std::make_unique<TVoxidraConfiguration2014ConfigurationForm>(aModel, aCommands,
                                                                                     aServiceControl);
            PrepareHiddenWindow(form.get());
            return std::unique_ptr<IConfigurationView>(std::move(form));
        });
    };
    // The translation lambda holds aCentral by reference, so the dialogs must not outlive the
    // central object; the QObject argument is ignored.
    environment.mCreateIntegrationDialogs = [](TVoxidraConfiguration2014& aCentral) {
        return std::make_unique<TIntegrationDialogs>(
            [&aCentral](QObject*, const QString& aText) { return aCentral.TranslateText(aText); });
    };
    environment.mCreateServiceControl = [] { return std::make_unique<TSystemdServiceControl>(); };
    environment.mCreatePartnerSignInWindow = [openIdHost =
                                                  aSettings.mOpenIdHost]() -> std::unique_ptr<QWidget> {
        // Each window gets its own browser opener, held by value inside the lambda; its result
        // tells the form whether a browser came up, and false makes the sign-in fail at once.
        auto window = std::make_unique<TPelmoraLoginForm>(
            [browser = TOAuthBrowser()](const QString& aUrl) { return browser.OpenInDefaultBrowser(aUrl); });
        // The form reads the host only when a sign-in starts, so setting it after construction is
        // enough.
        window->SetOpenIdHost(openIdHost);
        return window;
    };
    // An empty folder in the settings means the default one: "" gives DefaultApplicationsFolder(),
    // any other path is used as it is.
    const QString folder =
        aSettings.mApplicationsFolder.isEmpty() ? DefaultApplicationsFolder() : aSettings.mApplicationsFolder;
    // The settings pages open their connectors' help documents from the same folder as the wizard.
    environment.mCreateDatasourcePool = [folder, opener = aSettings.mDocumentOpener] {
        return std::make_unique<TVoxidraConfiguration2014DatasourcePool>(
            DesktopDatasourcePageServices(folder, opener));
    };

    // The screen-pop part: the script catalogue, script tests on this desktop, and one script wizard
    // for the configuration window and the recognition wizard's scripts step.
    environment.mCreateScriptCatalogue = [] { return std::make_unique<TScriptManager>(); };
    environment.mCreateScreenpopExecuter = [] { return std::make_unique<TScreenpopExecuterPort>(); };
    environment.mCreateCallFieldValuesDialog = [] { return std::make_unique<TCallFieldValuesDialogPort>(); };
    // Assigned before mCreateWizard because that lambda copies this factory when it is created;
    // assigning it later would leave the wizard with an empty one.
    environment.mCreateScriptWizard = CreateScriptWizardForm;

    environment.mCreateWizard =
        [folder, opener = aSettings.mDocumentOpener, createScriptWizard = environment.mCreateScriptWizard,
         scriptsFolder = environment.mScriptsFolder](
            const IDatasourceTypeList& aDatasourceTypes,
            const IScriptCatalogue& aScripts) -> std::unique_ptr<IRecognitionWizardView> {
        return std::make_unique<TVoxidraConfiguration2014WizardForm>(
            nullptr,
            std::make_unique<TWizardSteps>(folder, DesktopHelpDocumentOpener(opener), aDatasourceTypes,
                                           aScripts, createScriptWizard, scriptsFolder),
            folder);
    };

    environment.mCreateShell = [] { return std::make_unique<TSystemShell>(); };
    // The package database path is copied now, so each installed-programs object reads the one the
    // settings named at startup.
    environment.mCreateInstalledPrograms = [database = aSettings.mPackageDatabase] {
        return std::make_unique<TDpkgInstalledPrograms>(database);
    };
    environment.mCreateExporterInstance = [] {
        // The exporter instance is reached through a socket path derived from the exporter's
        // window class name.
        return std::make_unique<TSocketSiblingInstance>(
            TSocketSiblingInstance::SocketPathFor(QString::fromLatin1(kExporterWindowClass)));
    };
    environment.mCreateAutostart = [] { return std::make_unique<TXdgAutostart>(); };
    // Without names of its own it asks for the program's accepted signer names at every check: those
    // the settings name, once the program is prepared.
    environment.mPipePartnerPolicy = std::make_shared<TSignedPartnerPolicy>();
    environment.mCreateHttpsRequests = [] { return std::make_unique<TServiceHttpsRequests>(); };
    return environment;
}
