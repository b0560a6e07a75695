/*
 * Builds the hidden window that owns the central object, and prepares the process for it. The
 * constructor first runs PrepareProgram, which loads the brand and passes the loaded settings to
 * the process-wide setters: HTTPS CA file, OAuth relay host, vendor hosts and the product of
 * protected texts. It then creates the central object from those same settings and an environment
 * built from them, and starts it with the command-line arguments. All of these settings are in
 * place before the central object is created and started. The destructor stops the central object
 * before freeing it, and ActivateApplication forwards only while one is held.
 */
#include "Unit_VoxidraConfiguration2014MainForm.h"

#include "Unit_ProgramEnvironment.h"
#include "Unit_VoxidraConfiguration2014LoginForm.h"

#include "branding/Unit_BrandingConfig.h"
#include "https/Unit_CodeSignature.h"
#include "https/Unit_HttpsWithCertCheck.h"
#include "https/Unit_VendorHttpClient.h"
#include "logging/Unit_LogCategories.h"
#include "oauth/Unit_OAuthEndpoints.h"
#include "winutil/Unit_DataProtection.h"

#include <QDebug>

TProgramSettings PrepareProgram(const QStringList& aArguments) {
    try {
        LoadBrandingConfig();
    } catch (const EBrandingConfigError& aError) {
        qCDebug(lcVoxApp).noquote() << "branding.config not used:" << aError.message();
    }
    // The brand gives no application display name to Qt: Qt would append it to every window's
    // title, and the dialogs' captions would be cut in the title bar.

    // Decoded while the rest of the program is prepared and the sign-in window is built.
    TVoxidraConfiguration2014LoginForm::PrefetchPictures();
    SetDataProtectionProduct(Brand().Product);
    const TProgramSettings settings = LoadProgramSettings(Brand().Product, aArguments);
    // These four setters always run, even with empty values, so an empty setting replaces whatever
    // was in force before.
    SetHttpsExtraCaFile(settings.mHttpsCaFile);
    SetOAuthRelayHost(settings.mOAuthRelayHost);
    SetVendorHostOverrides(settings.mVendorHosts);
    SetVendorHttpConnectTo(settings.mVendorConnectTo);
    // An empty CA file or an empty signer-name list skips its setter, so the value already in
    // force stays.
    if (!settings.mCodeSigningCaFile.isEmpty())
        SetCodeSigningCaFile(settings.mCodeSigningCaFile);
    if (!settings.mAcceptedSignerNames.isEmpty())
        SetAcceptedSignerNames(settings.mAcceptedSignerNames);
    return settings;
}

TVoxidraConfiguration2014MainForm::TVoxidraConfiguration2014MainForm(const QStringList& aArguments,
                                                                     QWidget* aParent)
    : QWidget(aParent, Qt::Tool) {
    setObjectName(QString::fromLatin1(kInstanceName));
    setWindowTitle(QString::fromLatin1(kCaption));
    // The settings are loaded once here and used twice: for the central object itself and for
    // ProgramEnvironment.
    const TProgramSettings settings = PrepareProgram(aArguments);
    mVoxidraConfiguration2014 =
        std::make_unique<TVoxidraConfiguration2014>(settings, ProgramEnvironment(settings));
    mVoxidraConfiguration2014->Start(aArguments);
}

TVoxidraConfiguration2014MainForm::~TVoxidraConfiguration2014MainForm() {
    if (mVoxidraConfiguration2014) {
        mVoxidraConfiguration2014->Stop();
        mVoxidraConfiguration2014.reset();
    }
}

// Does nothing when no central object is held.
void TVoxidraConfiguration2014MainForm::ActivateApplication() {
    if (mVoxidraConfiguration2014)
        mVoxidraConfiguration2014->ActivateApplication();
}
