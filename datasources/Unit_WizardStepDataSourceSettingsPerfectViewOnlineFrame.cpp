/*
 * Lets the user pick a PerfectView Online XML credentials file and takes the API key, database,
 * user and two addresses from it. Choosing a file and receiving stored settings both end in
 * ReadCredentialsFile, which empties the values and refills them only from a file that exists, is
 * within kMaximumFileSize and parses; GetReadyToProceed then looks at three of those values alone.
 */
#include "Unit_WizardStepDataSourceSettingsPerfectViewOnlineFrame.h"

#include "Unit_PerfectViewOnlineCredentials.h"

#include "records/Unit_IdentifierValueRecord.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
TWizardStepDataSourceSettingsPerfectViewOnlineFrame::TWizardStepDataSourceSettingsPerfectViewOnlineFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsLocalFileFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader,
                                                  TChosen::eFile) {
    Button_ChooseFile = mChooseButton;
    Label_FileName = mChosenLabel;
    SetCheckingTop(75);
}

void TWizardStepDataSourceSettingsPerfectViewOnlineFrame::ApplyStaticLanguage() {
    ShowPageHeader(Translate(QStringLiteral("Choose the import file containing the contact information")));
    ShowChooseTexts();
}

// The path and the two addresses are not checked: a parsed file without key, database or user
// still keeps the wizard from going on.
bool TWizardStepDataSourceSettingsPerfectViewOnlineFrame::GetReadyToProceed() const {
    return !mApiKey.isEmpty() && !mDatabaseId.isEmpty() && !mUserId.isEmpty();
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsPerfectViewOnlineFrame::GetDatasourceSettings() const {
    return {{QStringLiteral("filename"), mFileName},
            {QStringLiteral("apikey"), mApiKey},
            {QStringLiteral("databaseid"), mDatabaseId},
            {QStringLiteral("userid"), mUserId},
            {QStringLiteral("ApplicationUrl"), mApplicationUrl},
            {QStringLiteral("ApiUrl"), mApiUrl}};
}

void TWizardStepDataSourceSettingsPerfectViewOnlineFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    // Only the path is taken from the stored settings; a missing "filename" gives an empty path,
    // which ReadCredentialsFile turns into all-empty values.
    mFileName = VariantValueToText(GetIdentifierValue(aSettings, QStringLiteral("filename"), QString()));
    ShowChosenPath(mFileName);
    // The stored values are not used: the file as it is now decides.
    ReadCredentialsFile();
    StateChanged();
}

void TWizardStepDataSourceSettingsPerfectViewOnlineFrame::ReadCredentialsFile() {
    // Every value goes first, so that nothing of an earlier file stays beside the path of this one.
    for (QString* value : {&mApiKey, &mDatabaseId, &mUserId, &mApplicationUrl, &mApiUrl})
        value->clear();
    QFile file(mFileName);
    if (mFileName.isEmpty() || !QFileInfo(file).isFile() || file.size() > kMaximumFileSize ||
        !file.open(QIODevice::ReadOnly))
        return;
    // Reading at most one byte past the limit catches a file that grew after the size check:
    // 1048577 bytes read means too large, so it is rejected instead of cut to part of its text.
    const QByteArray bytes = file.read(kMaximumFileSize + 1);
    if (bytes.size() > kMaximumFileSize)
        return;
    // A file that does not parse leaves all five values empty, as the loop above cleared them.
    if (const auto values = ReadPerfectViewOnlineCredentials(bytes)) {
        mApiKey = values->ApiKey;
        mDatabaseId = values->DatabaseId;
        mUserId = values->UserId;
        mApplicationUrl = values->ApplicationUrl;
        mApiUrl = values->ApiUrl;
    }
}

void TWizardStepDataSourceSettingsPerfectViewOnlineFrame::Button_ChooseFileClick() {
    const QString chosen = ChooseOpenFileName(QString::fromLatin1(kFileFilter));
    // An empty result (the dialog cancelled) leaves the earlier file and its values as they were.
    if (chosen.isEmpty())
        return;
    DoDatasourceClear();
    mFileName = chosen;
    ShowChosenPath(mFileName);
    ReadCredentialsFile();
    // A readable file moves the wizard on at once; otherwise an existing file is called invalid
    // and a missing one not found, both at (12, 75), the top given to SetCheckingTop.
    if (GetReadyToProceed())
        CommandNext(false);
    else if (QFileInfo::exists(mFileName))
        ShowStateAt(Translate(QStringLiteral("Selected file is not a valid PerfectView Online xml file")),
                    false, QPoint(12, 75));
    else
        ShowStateAt(Translate(QStringLiteral("Unable to find the selected file")), false, QPoint(12, 75));
    StateChanged();
}
