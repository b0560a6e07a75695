/*
 * Lets the user pick an Excel workbook and one sheet or named range from it. After a file is
 * chosen or loaded, the frame asks the service for the "Sheets" info. The answer fills the combo
 * with names shown without their trailing "$", while mSheetNames keeps the raw names at the same
 * indexes. The sheet controls stay hidden until an answer with a list arrives. The stored sheet
 * name is matched against the new list through FindSheet. GetDatasourceSettings writes the raw
 * name of the selected item, and readiness needs both a file and a selected sheet.
 */
#include "Unit_WizardStepDataSourceSettingsExcelFrame.h"

#include "records/Unit_IdentifierValueRecord.h"
#include "json/Unit_JsonValue.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// The info name sent with RequestDatasourceInfo and compared with WaitingForInfo, so only the
// answer to this request touches the sheet list.
const QString kSheets = QStringLiteral("Sheets");

// Drops one trailing "$" only: "Contacts$" gives "Contacts", "Contacts" stays "Contacts", and "$"
// gives an empty text.
QString Shown(const QString& aSheetName) {
    return aSheetName.endsWith(QLatin1Char('$')) ? aSheetName.chopped(1) : aSheetName;
}

} // namespace

TWizardStepDataSourceSettingsExcelFrame::TWizardStepDataSourceSettingsExcelFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsLocalFileFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader,
                                                  TChosen::eFile) {
    // The base class builds the choose button and the path label; these public names point at the
    // same widgets.
    Button_ChooseFile = mChooseButton;
    Label_FileName = mChosenLabel;
    Label_Sheets = new QLabel(QStringLiteral("Choose the sheet containing the recognition info"), this);
    Label_Sheets->setObjectName(QStringLiteral("Label_Sheets"));
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(11);
    Label_Sheets->setFont(font);
    Label_Sheets->setGeometry(12, 82, 400, 16);
    // Hidden until an answer brings a sheet list; GetStateLabelTop and GetDatasourceSettings both
    // read this visibility.
    Label_Sheets->hide();
    ComboBox_Sheets = new QComboBox(this);
    ComboBox_Sheets->setObjectName(QStringLiteral("ComboBox_Sheets"));
    ComboBox_Sheets->setGeometry(12, 100, 301, 21);
    ComboBox_Sheets->hide();
    // Filling or clearing the combo would also raise this signal, so those places hold a
    // QSignalBlocker and call StateChanged themselves once they are done.
    connect(ComboBox_Sheets, &QComboBox::currentIndexChanged, this, [this] { ComboBox_SheetsChange(); });
}

void TWizardStepDataSourceSettingsExcelFrame::ApplyStaticLanguage() {
    ShowPageHeader(Translate(QStringLiteral("Choose the excel file containing the contact information")));
    ShowChooseTexts();
}

int TWizardStepDataSourceSettingsExcelFrame::FindSheet(const QStringList& aSheetNames,
                                                       const QString& aStored) {
    // An empty stored name matches nothing, so no item gets selected and the page is not ready
    // until the user picks one.
    if (aStored.isEmpty())
        return -1;
    // A sheet "Contacts$" and a named range "Contacts" can sit in one workbook: the raw name decides
    // first, so that a stored range does not silently become the sheet.
    if (const qsizetype exact = aSheetNames.indexOf(aStored); exact >= 0)
        return static_cast<int>(exact);
    // Example: with names {"Contacts$", "Contacts"}, the stored "Contacts" gives 1 on the exact
    // pass, and a stored "CONTACTS$" gives 0 on this pass.
    for (qsizetype i = 0; i < aSheetNames.size(); ++i)
        if (aSheetNames[i].compare(aStored, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    // Example: a stored "Contacts" in a list that holds only "Contacts$" matches here, because
    // both show as "Contacts".
    const QString shown = Shown(aStored);
    for (qsizetype i = 0; i < aSheetNames.size(); ++i)
        if (Shown(aSheetNames[i]).compare(shown, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

bool TWizardStepDataSourceSettingsExcelFrame::GetReadyToProceed() const {
    const int index = ComboBox_Sheets->currentIndex();
    // mSheetNames is compared as well as the combo, because the index means nothing unless it
    // points at a raw name.
    return !mFileName.isEmpty() && index >= 0 && index < mSheetNames.size();
}

int TWizardStepDataSourceSettingsExcelFrame::GetStateLabelTop() const {
    // The state label sits 4 pixels under the lowest visible control; for example, the combo at y
    // 100 with height 21 puts it at 125.
    if (!ComboBox_Sheets->isHidden())
        return ComboBox_Sheets->y() + ComboBox_Sheets->height() + 4;
    return Button_ChooseFile->y() + Button_ChooseFile->height() + 4;
}

QString TWizardStepDataSourceSettingsExcelFrame::GetSuccessText() {
    return Translate(QStringLiteral("File read successfully"));
}

void TWizardStepDataSourceSettingsExcelFrame::ShowFileName() {
    if (mFileName.isEmpty())
        ShowChooseTexts();
    else
        ShowChosenPath(mFileName);
}

void TWizardStepDataSourceSettingsExcelFrame::SetSheetControlsVisible(bool aVisible) {
    Label_Sheets->setVisible(aVisible);
    ComboBox_Sheets->setVisible(aVisible);
}

void TWizardStepDataSourceSettingsExcelFrame::ClearSheets() {
    // Blocks the change signal while both lists empty together, so StateChanged does not run on a
    // half-cleared state.
    const QSignalBlocker detached(ComboBox_Sheets);
    mSheetNames.clear();
    ComboBox_Sheets->clear();
}

void TWizardStepDataSourceSettingsExcelFrame::RequestDatasourceInfo(const QString& aInfo) {
    TWizardStepDataSourceSettingsFrame::RequestDatasourceInfo(aInfo);
    // The base sends the request; only the sheet request shows this waiting text, at the spot
    // where the sheet label appears.
    if (aInfo == kSheets)
        ShowStateAt(Translate(QStringLiteral("Reading Excel file sheets")), true, QPoint(12, 75));
}

void TWizardStepDataSourceSettingsExcelFrame::RequestTestData() {
    TWizardStepDataSourceSettingsFrame::RequestTestData();
    // Placed under whichever control is lowest at this moment.
    ShowStateAt(Translate(QStringLiteral("Checking file")), true, QPoint(12, GetStateLabelTop()));
}

void TWizardStepDataSourceSettingsExcelFrame::DatasourceRequestInfoResponse(const QString& aFailReason,
                                                                            const TJsonValue* aInfoResult) {
    // The base handles the answer first; answers to any request other than the sheet list stop
    // here.
    TWizardStepDataSourceSettingsFrame::DatasourceRequestInfoResponse(aFailReason, aInfoResult);
    if (WaitingForInfo() != kSheets)
        return;
    // Null when the result is missing or is not an object, and then the check below turns a
    // missing fail reason into a general error.
    const TJsonValue* sheets =
        aInfoResult && aInfoResult->isObject() ? aInfoResult->member(u"Sheets") : nullptr;
    QString failReason = aFailReason;
    // An answer without a list of sheets cannot be chosen from.
    if (failReason.isEmpty() && (!sheets || !sheets->isArray()))
        failReason = Translate(QStringLiteral("An error occurred while executing this request"));
    // Visibility is set before the state is placed, because GetStateLabelTop reads it to choose
    // between the combo and the button.
    SetSheetControlsVisible(failReason.isEmpty());
    ShowStateAt(failReason, false, QPoint(12, GetStateLabelTop()));
    {
        const QSignalBlocker detached(ComboBox_Sheets);
        mSheetNames.clear();
        ComboBox_Sheets->clear();
        if (failReason.isEmpty()) {
            // Entries that are not text are skipped, so item i of the combo always shows
            // mSheetNames[i].
            for (const TJsonValue& sheet : sheets->items()) {
                if (!sheet.isString())
                    continue;
                mSheetNames << sheet.text();
                ComboBox_Sheets->addItem(Shown(sheet.text()));
            }
        }
        // A stored sheet that is absent from the new list leaves the combo at -1. This runs under
        // the blocker, so StateChanged is called only once, after the block.
        ComboBox_Sheets->setCurrentIndex(FindSheet(mSheetNames, mCurrentSettingSheet));
    }
    StateChanged();
}

void TWizardStepDataSourceSettingsExcelFrame::ComboBox_SheetsChange() {
    StateChanged();
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsExcelFrame::GetDatasourceSettings() const {
    // The file is written on every call, even when empty.
    TVoxidra2014CommunicationIdentifierValueRecordArray settings{{QStringLiteral("File"), mFileName}};
    const int index = ComboBox_Sheets->currentIndex();
    // The sheet is written only while the list shows, an item is selected and both lists have the
    // same size. For example, right after a new file is chosen, only "File" is written.
    if (!ComboBox_Sheets->isHidden() && index >= 0 && ComboBox_Sheets->count() == mSheetNames.size())
        settings.push_back({QStringLiteral("Sheet"), mSheetNames[index]});
    return settings;
}

void TWizardStepDataSourceSettingsExcelFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    // Absent keys give empty texts.
    mFileName = VariantValueToText(GetIdentifierValue(aSettings, QStringLiteral("File"), QString()));
    ShowChosenPath(mFileName);
    mCurrentSettingSheet =
        VariantValueToText(GetIdentifierValue(aSettings, QStringLiteral("Sheet"), QString()));
    // The stored sheet is applied when the answer to this request arrives, through FindSheet.
    if (!mFileName.isEmpty())
        RequestDatasourceInfo(kSheets);
    StateChanged();
}

void TWizardStepDataSourceSettingsExcelFrame::Button_ChooseFileClick() {
    const QString chosen = ChooseOpenFileName(QString::fromLatin1(kFileFilter));
    if (chosen.isEmpty())
        return;
    DoDatasourceClear();
    // The sheets of the earlier file go at once; the controls come back with the new file's answer.
    ClearSheets();
    SetSheetControlsVisible(false);
    // The accepted path may come back empty, and then no sheet list is requested.
    // mCurrentSettingSheet is kept, so a sheet of the same name in the new file gets selected.
    mFileName = AcceptLocalPath(chosen, QPoint(12, 82), QPoint(12, GetStateLabelTop()));
    ShowFileName();
    if (!mFileName.isEmpty())
        RequestDatasourceInfo(kSheets);
    StateChanged();
}
