#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

class QComboBox;

// Act! Cloud: a user of the customer's database and the region of the vendor's cloud it lives in, or the
// address of a site of its own.
class TWizardStepDataSourceSettingsActFrame : public TWizardStepDataSourceSettingsFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsActFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                          const QString& aDatasourceHeader);

    QLabel* Label_Username = nullptr;
    QLineEdit* Edit_Username = nullptr;
    QLabel* Label_Password = nullptr;
    QLineEdit* Edit_Password = nullptr;
    QLabel* Label_Database = nullptr;
    QLineEdit* Edit_Database = nullptr;
    QLabel* Label_Region = nullptr;
    QComboBox* ComboBox_Region = nullptr;
    QLabel* Label_CustomSite = nullptr;
    QLineEdit* Edit_CustomSite = nullptr;

    // The code of the chosen region; empty while none is chosen.
    QString GetRegionCode() const;
    // Chooses the region of aCode, or none for a code it does not know, without raising the list's
    // change handler.
    void SetRegionCode(const QString& aCode);
    void ComboBox_RegionChange();

    void ApplyStaticLanguage() override;
    bool GetReadyToProceed() const override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

private:
    bool CustomSiteShown() const;
    void ShowCustomSite();
};
