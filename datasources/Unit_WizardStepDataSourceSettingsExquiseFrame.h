#pragma once

#include "Unit_WizardStepDataSourceSettingsLocalFileFrame.h"

// The folder an Exquise exporter writes into on this computer. Choosing the folder starts the test
// read at once.
class TWizardStepDataSourceSettingsExquiseFrame : public TWizardStepDataSourceSettingsLocalFileFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsExquiseFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                              const QString& aDatasourceHeader);

    QPushButton* Button_ChooseLocation = nullptr;
    QLabel* Label_Location = nullptr;

    void ApplyStaticLanguage() override;
    bool GetReadyToProceed() const override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

    void Button_ChooseLocationClick();

protected:
    void ChooseClick() override { Button_ChooseLocationClick(); }

private:
    QString mExquiseFolder;
};
