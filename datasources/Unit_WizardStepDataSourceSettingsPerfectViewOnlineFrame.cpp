#include "Unit_WizardStepDataSourceSettingsPerfectViewOnlineFrame.h"

#include "Unit_DatasourceDialogs.h"

#include "records/Unit_IdentifierValueRecord.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QXmlStreamReader>

#include <array>

namespace {

// The values of the direct children of the document element Credentials, names matched exactly; none
// when the file is not well-formed XML or has another document element.
std::optional<std::array<QString, 5>> ReadCredentials(const QByteArray& aBytes) {
    static const std::array<QString, 5> kNames = {QStringLiteral("ApiKey"), QStringLiteral("DatabaseId"),
                                                  QStringLiteral("UserId"), QStringLiteral("ApplicationUrl"),
                                                  QStringLiteral("ApiUrl")};
    // QXmlStreamReader fetches no external entity and limits the expansion of internal ones.
    QXmlStreamReader reader(aBytes);
    std::array<QString, 5> values;
    std::array<bool, 5> seen{};
    bool credentials = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() != u"Credentials")
            return std::nullopt;
        credentials = true;
        while (reader.readNextStartElement()) {
            const auto at = std::find(kNames.begin(), kNames.end(), reader.name());
            const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            // The first of a name counts, as a lookup by name would find it.
            if (at != kNames.end() && !seen[at - kNames.begin()]) {
                seen[at - kNames.begin()] = true;
                values[at - kNames.begin()] = text;
            }
        }
        // Whatever follows the document element must still be well-formed.
        while (!reader.atEnd())
            reader.readNext();
    }
    if (reader.hasError() || !credentials)
        return std::nullopt;
    return values;
}

} // namespace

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
    const QByteArray bytes = file.read(kMaximumFileSize + 1);
    if (bytes.size() > kMaximumFileSize)
        return;
    if (const auto values = ReadCredentials(bytes)) {
        mApiKey = (*values)[0];
        mDatabaseId = (*values)[1];
        mUserId = (*values)[2];
        mApplicationUrl = (*values)[3];
        mApiUrl = (*values)[4];
    }
}

void TWizardStepDataSourceSettingsPerfectViewOnlineFrame::Button_ChooseFileClick() {
    const QString chosen = ChooseOpenFileName(this, QString::fromLatin1(kFileFilter));
    if (chosen.isEmpty())
        return;
    DoDatasourceClear();
    mFileName = chosen;
    ShowChosenPath(mFileName);
    ReadCredentialsFile();
    if (GetReadyToProceed())
        CommandNext(false);
    else if (QFileInfo::exists(mFileName))
        ShowStateAt(Translate(QStringLiteral("Selected file is not a valid PerfectView Online xml file")),
                    false, QPoint(12, 75));
    else
        ShowStateAt(Translate(QStringLiteral("Unable to find the selected file")), false, QPoint(12, 75));
    StateChanged();
}
