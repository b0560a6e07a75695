/*
 * Keeps the path of a local delimited text file for the wizard's settings and test read. A file
 * chosen in the dialog clears the data source and is accepted through the base's AcceptLocalPath,
 * and if a path remains, CommandNext is called at once. Restored settings bring back the path
 * along with the separator and delimiter, which GetDatasourceSettings returns only when they are
 * non-empty.
 */
#include "Unit_WizardStepDataSourceSettingsTextFileFrame.h"

#include "records/Unit_IdentifierValueRecord.h"

#include <QLabel>
#include <QPushButton>

namespace {
// Reads the setting aKey as text, passing an empty QString as the default for GetIdentifierValue.
QString TextOf(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings, const char* aKey) {
    return VariantValueToText(GetIdentifierValue(aSettings, QString::fromLatin1(aKey), QString()));
}
} // namespace

TWizardStepDataSourceSettingsTextFileFrame::TWizardStepDataSourceSettingsTextFileFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsLocalFileFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader,
                                                  TChosen::eFile) {
    // The base frame creates the choose button and the path label; these two public fields only
    // point at them.
    Button_ChooseFile = mChooseButton;
    Label_FileName = mChosenLabel;
}

void TWizardStepDataSourceSettingsTextFileFrame::ApplyStaticLanguage() {
    ShowPageHeader(Translate(QStringLiteral("Choose the import file containing the contact information")));
    ShowChooseTexts();
}

bool TWizardStepDataSourceSettingsTextFileFrame::GetReadyToProceed() const {
    return !mFileName.isEmpty();
}

void TWizardStepDataSourceSettingsTextFileFrame::RequestTestData() {
    TWizardStepDataSourceSettingsFrame::RequestTestData();
    ShowStateAt(Translate(QStringLiteral("Checking file")), true, QPoint(12, 75));
}

QString TWizardStepDataSourceSettingsTextFileFrame::GetSuccessText() {
    return Translate(QStringLiteral("File read successfully"));
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsTextFileFrame::GetDatasourceSettings() const {
    // The file name is always the first entry. For example, with separator ";" and no delimiter,
    // the array holds filename and FieldSeparator only.
    TVoxidra2014CommunicationIdentifierValueRecordArray settings{{QStringLiteral("filename"), mFileName}};
    if (!mXMLFieldSeparator.isEmpty())
        settings.push_back({QStringLiteral("FieldSeparator"), mXMLFieldSeparator});
    if (!mXMLTextDelimiter.isEmpty())
        settings.push_back({QStringLiteral("TextDelimiter"), mXMLTextDelimiter});
    return settings;
}

void TWizardStepDataSourceSettingsTextFileFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    mFileName = TextOf(aSettings, "filename");
    ShowChosenPath(mFileName);
    // Readiness depends only on a non-empty path, so the state is re-evaluated once the path is
    // restored.
    StateChanged();
    // Taken as they are: a blank separator is a separator.
    mXMLFieldSeparator = TextOf(aSettings, "FieldSeparator");
    mXMLTextDelimiter = TextOf(aSettings, "TextDelimiter");
}

void TWizardStepDataSourceSettingsTextFileFrame::Button_ChooseFileClick() {
    const QString chosen = ChooseOpenFileName(QString::fromLatin1(kFileFilter));
    // An empty result from the dialog leaves the current file and data source untouched.
    if (chosen.isEmpty())
        return;
    DoDatasourceClear();
    // AcceptLocalPath may return empty; the page then stays not ready and CommandNext is skipped
    // below.
    mFileName = AcceptLocalPath(chosen, QPoint(12, 77), QPoint(12, 77));
    ShowChosenPath(mFileName);
    StateChanged();
    if (!mFileName.isEmpty())
        CommandNext(false);
}
