// The central object's side of the programs installed beside the tool: the version check behind
// "Check for updates" and "Update now", the updater, the client program and the exporter that the
// Outlook address-book type needs on the computer where such an integration was made.

#include "Unit_VoxidraConfiguration2014.h"

#include "Unit_ConfigurationFormLogic.h"
#include "Unit_SessionRules.h"
#include "Unit_VoxidraConfiguration2014LoginForm.h"

#include "branding/Unit_BrandingConfig.h"
#include "cloudapi/Unit_CommunicationJson.h"
#include "i18n/Unit_VoxidraConfiguration2014Translator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr int kProductTimeout = 2000;
const QString kJson = QStringLiteral("application/json");

} // namespace

// An empty configured tool folder falls back to the folder of the running executable.
QString TVoxidraConfiguration2014::ToolFolder() const {
    return mEnvironment.mToolFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                              : mEnvironment.mToolFolder;
}

bool TVoxidraConfiguration2014::AskUser(QMessageBox::Icon aIcon, const QString& aText, bool aYesNo) const {
    // When the environment supplies a message-box function, that function answers and no dialog is
    // built.
    if (mEnvironment.mMessageBox)
        return mEnvironment.mMessageBox(aIcon, aText, aYesNo);
    QMessageBox box(aIcon, Brand().Application, aText,
                    aYesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    // Brand names and server texts are shown as they are, never as rich text.
    box.setTextFormat(Qt::PlainText);
    const int answer = box.exec();
    // Returns true only for Yes on a yes/no question, or for OK on a notice; No, or any other
    // closing button, gives false.
    return answer == (aYesNo ? QMessageBox::Yes : QMessageBox::Ok);
}

// ---------------------------------------------------------------------------------------------------
// Version check and updater

TVoxidraConfiguration2014::TProductVersion
TVoxidraConfiguration2014::GetProductVersion(TVoxidra2014CommunicationApplicationEnum aApplication) {
    TProductVersion result;
    // The error text is set first and cleared only on success, so every early return below reports
    // a failure.
    result.mErrorText = TranslateText(QStringLiteral("Unable to verify product version"));
    // Brand names hold blanks: every query value travels percent-encoded.
    const QString url = mSettings.mSignInApiBase + QStringLiteral("products?product=") +
                        QueryValue(Brand().Product) + QStringLiteral("&application=") +
                        QueryValue(ApplicationEnumName(aApplication));
    // From the sign-in window there is no session yet: then no Authorization header at all, rather
    // than a bearer header without a token.
    const QString& token = mSession->SignInResult().SecurityToken;
    // The same URL and timeout are used either way; only the presence of the bearer token differs.
    const THttpsWithCertCheckResponse answer =
        token.isEmpty() ? THttpsWithCertCheck::GetNoAuth(url, kJson, kProductTimeout)
                        : THttpsWithCertCheck::GetBearerAuth(url, token, kJson, kProductTimeout);
    // A transport failure or an empty body keeps the error text; the parsed fields are not checked
    // here, so callers test mCurrentVersion and mUpdateLink themselves.
    if (answer.ResponseStatus != eHttpsWithCertCheckResponseStatusSuccess || answer.ResponseBody.isEmpty())
        return result;
    TVoxidra2014CommunicationEventProductResultRecord product;
    EventProductResultFromJsonText(answer.ResponseBody, product);
    result.mCurrentVersion = product.CurrentVersion;
    result.mUpdateLink = product.CurrentVersionUpdateLink;
    result.mErrorText.clear();
    return result;
}

// Returns an empty text both when the updater file is missing (not logged) and when it is not
// root-owned (logged). Otherwise it returns the path that RootOwnedProgram gives back.
QString TVoxidraConfiguration2014::StartableUpdater() {
    const QString file = QDir(ToolFolder()).filePath(QString::fromLatin1(kUpdaterFile));
    if (!QFileInfo::exists(file))
        return QString();
    // It downloads and installs, for the tool with administrator rights: a file the user (or anybody
    // but root) could change would hand those rights to whatever was put there.
    const QString updater = RootOwnedProgram(file);
    if (updater.isEmpty())
        QueueLog(eVoxidra2014CommunicationLogTypeOther,
                 QStringLiteral("Updater not started: ") + file + QStringLiteral(" is not owned by root"));
    return updater;
}

bool TVoxidraConfiguration2014::RunUpdater(const QString& aVersion, const QString& aDownloadUrl) {
    const QString updater = StartableUpdater();
    if (updater.isEmpty())
        return false;
    // The version and the address come from the server, so both are checked before anything is
    // started elevated.
    if (aVersion.isEmpty() || !IsUpdateDownloadUrl(aDownloadUrl)) {
        QueueLog(eVoxidra2014CommunicationLogTypeOther,
                 QStringLiteral("Updater not started: the update has no version or no https address"));
        return false;
    }
    // Returns whatever the elevated start reports. A started updater does not mean a finished
    // update.
    return mShell->StartElevated(
        updater, UpdaterArguments(Brand().Application, aDownloadUrl, mTranslator->LanguageId(), aVersion));
}

void TVoxidraConfiguration2014::LoginFormCheckForUpdates() {
    // An empty installed version means nothing is installed, so no network request is made at all.
    if (mInstalledProgramVersion.isEmpty()) {
        AskUser(QMessageBox::Warning,
                TranslateText(QStringLiteral("$BrandApplication is not installed on this computer")) +
                    QLatin1Char('\n') +
                    TranslateText(QStringLiteral("You cannot update when running from a shared location")),
                false);
        return;
    }
    const TProductVersion product = GetProductVersion(eVoxidra2014CommunicationApplicationCallerLookupSetup);
    // An empty result means one side is not a version. A result below zero means the installed
    // version is the earlier one; for example, installed 2.0 against current 2.1 leads to the
    // update offer.
    const auto comparison =
        TConfigurationFormLogic::CompareVersions(mInstalledProgramVersion, product.mCurrentVersion);
    // An answer without a version or an address, or with a version that is not one, says nothing.
    if (!product.mErrorText.isEmpty() || product.mCurrentVersion.isEmpty() || product.mUpdateLink.isEmpty() ||
        !comparison) {
        AskUser(QMessageBox::Critical, TranslateText(QStringLiteral("Unable to verify product version")),
                false);
        return;
    }
    // Only a later version is offered; an older one is never "newer".
    if (*comparison < 0) {
        // Thanks to short-circuit evaluation, the failure message appears only when the user
        // answered Yes and the updater then failed. Answering No ends silently.
        if (AskUser(QMessageBox::Question,
                    TranslateText(QStringLiteral("A newer version is available")) + QLatin1Char('\n') +
                        TranslateText(QStringLiteral("Do you want to update now?")),
                    true) &&
            !RunUpdater(product.mCurrentVersion, product.mUpdateLink))
            AskUser(QMessageBox::Critical, TranslateText(QStringLiteral("Unable to update this application")),
                    false);
        return;
    }
    // Reached for equal versions and for an installed version later than the server's.
    AskUser(QMessageBox::Information, TranslateText(QStringLiteral("This application is up-to-date")), false);
}

void TVoxidraConfiguration2014::ConfigurationFormUpdateApplication() {
    // Uses the version and link stored at sign-in, without a fresh product query.
    if (!RunUpdater(mSession->SignInResult().CurrentVersion,
                    mSession->SignInResult().CurrentVersionUpdateLink))
        AskUser(QMessageBox::Critical, TranslateText(QStringLiteral("Unable to update this application")),
                false);
}

// ---------------------------------------------------------------------------------------------------
// The client program

bool TVoxidraConfiguration2014::ConfigurationFormGetClientInstalled() {
    // The client counts as installed as soon as the installed-programs list reports any non-empty
    // version for its package.
    return !mInstalledPrograms->Version(mSettings.mClientPackage).isEmpty();
}

void TVoxidraConfiguration2014::ConfigurationFormRunClient() {
    const QString path = mInstalledPrograms->Executable(mSettings.mClientPackage);
    const QFileInfo program(path);
    // The path must name an existing regular file that is executable; a folder or a non-executable
    // file gives the same message.
    if (path.isEmpty() || !program.isFile() || !program.isExecutable()) {
        AskUser(QMessageBox::Critical, TranslateText(QStringLiteral("Unable to find Client file")), false);
        return;
    }
    // Saved before the start, so the client can find the remembered sign-in data when it launches.
    SaveClientSignInData();
    mShell->StartDetached(program.absoluteFilePath(), {}, program.absolutePath());
}

// Each failed step here returns without any message: no updater, a failed or incomplete product
// answer, or an address that is not an update address.
void TVoxidraConfiguration2014::ConfigurationFormInstallClient() {
    const QString updater = StartableUpdater();
    if (updater.isEmpty())
        return;
    const TProductVersion product = GetProductVersion(eVoxidra2014CommunicationApplicationClient);
    if (!product.mErrorText.isEmpty() || product.mCurrentVersion.isEmpty() ||
        !IsUpdateDownloadUrl(product.mUpdateLink))
        return;
    SaveClientSignInData();
    // Unlike RunUpdater, this start is detached and not elevated, with the tool folder as its
    // working folder.
    mShell->StartDetached(updater,
                          ClientInstallerArguments(mSettings.mClientApplicationName, product.mUpdateLink,
                                                   mTranslator->LanguageId(), product.mCurrentVersion),
                          ToolFolder());
}

void TVoxidraConfiguration2014::SaveClientSignInData() {
    // The client signs in with what the user chose to have remembered, and with nothing otherwise.
    if (!mLoginForm->RememberMe())
        return;
    mSignInStore.SaveLegacySignInData(mLoginForm->Username(), mLoginForm->Password());
}

// ---------------------------------------------------------------------------------------------------
// The exporter

QString TVoxidraConfiguration2014::ExporterPath() const {
    // A configured exporter path wins over the default name in the tool folder. A relative
    // configured path is made absolute against the process's current directory.
    const QString path = mSettings.mExporterPath.isEmpty()
                             ? QDir(ToolFolder()).filePath(QString::fromLatin1(kExporterFile))
                             : mSettings.mExporterPath;
    return QFileInfo(path).absoluteFilePath();
}

QString TVoxidraConfiguration2014::AutostartName() const {
    // Set and Remove use this same name, so it must stay the same between runs or an old entry
    // could no longer be removed.
    return Brand().ProductHeader + QStringLiteral(" Dossiflow");
}

void TVoxidraConfiguration2014::UpdateDossiflowState() {
    // An empty identifier at the exporter's pool index means that no integration can need the
    // exporter.
    const QString type = mDatasourcePool->GetDatasourceTypeIdentifier(kDossiflowPoolIndex);
    const QString here = ComputerName();
    // Needed only when some integration of that type was created on this computer. For example,
    // two such integrations made on other computers give false, which stops the exporter and
    // removes its autostart.
    const bool needed =
        !type.isEmpty() && std::any_of(mSession->ReplicatorList().begin(), mSession->ReplicatorList().end(),
                                       [&](const auto& aRecord) {
                                           return aRecord.DatasourceType == type &&
                                                  aRecord.CreatorComputerName == here;
                                       });
    SetDossiflowRunning(needed, true);
}

void TVoxidraConfiguration2014::SetDossiflowRunning(bool aRun, bool aChangeAutostart) {
    const QString path = ExporterPath();
    const bool running = mExporterInstance->IsRunning();
    if (aRun) {
        // A missing exporter file makes the whole call do nothing, including leaving the autostart
        // untouched.
        if (!QFileInfo(path).isFile())
            return;
        // Starts the exporter only when it is not already running, so repeated calls do not launch
        // a second instance.
        if (!running)
            mShell->StartDetached(path, {}, QFileInfo(path).absolutePath());
        if (aChangeAutostart)
            SetDossiflowAutostart(path);
        return;
    }
    // Stopping is a request to quit, sent only to a running instance.
    if (running)
        mExporterInstance->RequestQuit();
    if (aChangeAutostart)
        SetDossiflowAutostart(QString());
}

void TVoxidraConfiguration2014::SetDossiflowAutostart(const QString& aPath) {
    if (aPath.isEmpty())
        mAutostart->Remove(AutostartName());
    else
        mAutostart->Set(AutostartName(), aPath);
}
