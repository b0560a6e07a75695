#pragma once

#include "Unit_WizardStepDataSourceSettingsLocalFileFrame.h"

// A delimited text export on this computer. Choosing the file starts the test read at once. Field
// separator and text delimiter have no controls: they come with the settings (a preset or a stored
// integration) and go back unchanged.
class TWizardStepDataSourceSettingsTextFileFrame : public TWizardStepDataSourceSettingsLocalFileFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsTextFileFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                               const QString& aDatasourceHeader);

    QPushButton* Button_ChooseFile = nullptr;
    QLabel* Label_FileName = nullptr;

    static constexpr auto kFileFilter = "Export files|*.csv;*.txt|All files|*.*";

    void ApplyStaticLanguage() override;
    bool GetReadyToProceed() const override;
    void RequestTestData() override;
    QString GetSuccessText() override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

    void Button_ChooseFileClick();

protected:
    void ChooseClick() override { Button_ChooseFileClick(); }

private:
    QString mFileName;
    QString mXMLFieldSeparator;
    QString mXMLTextDelimiter;
};
