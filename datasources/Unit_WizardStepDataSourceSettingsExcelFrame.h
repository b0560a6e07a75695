#pragma once

#include "Unit_WizardStepDataSourceSettingsLocalFileFrame.h"

#include <QStringList>

class QComboBox;

// One sheet of an Excel workbook on this computer. The local service lists the sheets; worksheets come
// back with a trailing "$" ("Contacts$"), named ranges without, and the list shows them without it.
class TWizardStepDataSourceSettingsExcelFrame : public TWizardStepDataSourceSettingsLocalFileFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsExcelFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                            const QString& aDatasourceHeader);

    QPushButton* Button_ChooseFile = nullptr;
    QLabel* Label_FileName = nullptr;
    QLabel* Label_Sheets = nullptr;
    QComboBox* ComboBox_Sheets = nullptr;

    static constexpr auto kFileFilter = "Excel files|*.xls;*.xlsx|All files|*.*";

    void ApplyStaticLanguage() override;
    bool GetReadyToProceed() const override;
    void DatasourceRequestInfoResponse(const QString& aFailReason, const TJsonValue* aInfoResult) override;
    void RequestTestData() override;
    void RequestDatasourceInfo(const QString& aInfo) override;
    QString GetDefaultHelpPdf() const override { return QStringLiteral("Excel.pdf"); }
    QString GetSuccessText() override;
    int GetStateLabelTop() const override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

    void Button_ChooseFileClick();
    void ComboBox_SheetsChange();

    // The index of the sheet a stored name means: the same raw name, else the same raw name in other
    // letter case, else the shown name without its "$"; -1 when none is.
    static int FindSheet(const QStringList& aSheetNames, const QString& aStored);

protected:
    void ChooseClick() override { Button_ChooseFileClick(); }

private:
    void ShowFileName();
    void SetSheetControlsVisible(bool aVisible);
    void ClearSheets();

    QString mFileName;
    QString mCurrentSettingSheet;
    // The sheet names of the last answer exactly as they came, at the index of their item.
    QStringList mSheetNames;
};
